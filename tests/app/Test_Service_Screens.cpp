// The games service and analytics as the player meets them: sign-in and the lobby's nodes, the game's
// own leaderboard and achievements screens, the information pages, and the frame-time text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "services/Local_Services.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

// Runs the game in a Game_Fixture, calls GM_ControlCenter, and compares the screens, the games
// service's State and the analytics file with what the player should meet. Service answers arrive
// with later frames, so a test runs frames between a request and its checks. Read_All returns the
// analytics file as one string to search for event tokens, and a file that cannot be opened reads
// as an empty string. The last tests use fixtures of their own for the frame-time text and for
// settings saved on quitting.
std::string Read_All(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The references below are taken from f, so f has to stay the first member.
struct Services : ::testing::Test {
    Game_Fixture f{1, true};
    GM_ControlCenter& gm = f.gm();
    Local_Games_Service& games = *f.app->Games();
    const Service_Screens& screens = f.app->Service_Screens_Of();
    const Controller_Lobby& lobby = *f.scene().ui->Lobby;
    void SetUp() override { f.backend.Run_Frames(1); } // the sign-in answer
};

TEST_F(Services, TheSignInAnswerSwitchesTheLobbysNodesAndAFailureIsLoggedOnce) {
    EXPECT_TRUE(gm.googleLogin);
    // Google_LogIn holds what a signed-in player sees and Goolge_LogOut what a signed-out one
    // sees.
    EXPECT_TRUE(lobby.Google_LogIn->Active_Self());
    EXPECT_FALSE(lobby.Goolge_LogOut->Active_Self());

    // The capture starts after the successful sign-in of SetUp, so only the failed attempt is
    // counted.
    host::Log::Capture log;
    games.Set_Sign_In_Result(false);
    gm.Google_Login();
    // The second frame gives a repeated message the chance to appear, which the count of one would
    // catch.
    f.backend.Run_Frames(2);
    EXPECT_FALSE(gm.googleLogin);
    EXPECT_FALSE(lobby.Google_LogIn->Active_Self());
    EXPECT_TRUE(lobby.Goolge_LogOut->Active_Self());
    int failures = 0;
    for (const auto& line : log.Lines())
        if (line.text == "Authentication failed!") ++failures;
    EXPECT_EQ(failures, 1);
}

TEST_F(Services, TheLeaderboardScreenShowsTheBestAndTheLatestWinsAndSendsItsEvent) {
    const std::string& board = gm.m_GamesIds.leaderboard_ranking;
    gm.Google_SendMessageToGoogle("LeaderBoard", board, 12);
    // The lower stage is sent last, which separates the two views: the best stays 12 while the
    // list starts with stage 9.
    gm.Google_SendMessageToGoogle("LeaderBoard", board, 9);
    f.backend.Run_Frames(1);
    gm.Google_ShowToGoogleBoard("LeaderBoard");
    EXPECT_TRUE(screens.leaderboard->Active_Self());
    EXPECT_EQ(screens.best->text, "12");
    EXPECT_NE(screens.entries->text.find("stage 9"), std::string::npos);
    EXPECT_LT(screens.entries->text.find("stage 9"), screens.entries->text.find("stage 12")); // newest first
    EXPECT_NE(Read_All(f.app->Analytics()->File()).find(gm.m_AnalyticsTokens.leaderboard_opened),
              std::string::npos);
    f.backend.Press(host::Key::Escape); // the back key closes it
    f.backend.Run_Frames(1);
    EXPECT_FALSE(screens.leaderboard->Active_Self());
}

TEST_F(Services, TheAchievementsScreenMarksWhatIsUnlocked) {
    gm.Google_SendMessageToGoogle("Achievement", gm.m_GamesIds.achievement_20_stage_clear, 0);
    f.backend.Run_Frames(1);
    gm.Google_ShowToGoogleBoard("Achievement");
    ASSERT_TRUE(screens.achievements->Active_Self());
    EXPECT_EQ(screens.badges[1]->color, host::Palette::Accent);
    EXPECT_NE(screens.badges[0]->color, host::Palette::Accent);
    // The search also matches "unlocked", so the text of an unlocked row must avoid that word as
    // well.
    EXPECT_NE(screens.rows[0]->text.find("locked"), std::string::npos);
    EXPECT_EQ(screens.rows[1]->text.find("locked"), std::string::npos);
}

TEST_F(Services, NothingIsReportedOrShownWhileSignedOut) {
    games.Set_Sign_In_Result(false);
    gm.Google_Login();
    f.backend.Run_Frames(1);
    // Both reports are made after the failed sign-in was answered. The empty State below shows
    // that they are dropped, not kept for later.
    gm.Google_SendMessageToGoogle("LeaderBoard", gm.m_GamesIds.leaderboard_ranking, 5);
    gm.Google_SendMessageToGoogle("Achievement", gm.m_GamesIds.achievement_10_stage_clear, 0);
    f.backend.Run_Frames(1);
    gm.Google_ShowToGoogleBoard("LeaderBoard");
    EXPECT_FALSE(screens.leaderboard->Active_Self());
    EXPECT_TRUE(games.State().leaderboards.empty());
    EXPECT_TRUE(games.State().achievements.empty());
    EXPECT_EQ(Read_All(f.app->Analytics()->File()).find(gm.m_AnalyticsTokens.leaderboard_opened),
              std::string::npos);
}

TEST_F(Services, TheRunStartEventGoesOutOnceAndOnlyTheTwoPagesOpen) {
    f.backend.Run_Frames(3);
    std::string events = Read_All(f.app->Analytics()->File());
    // Equal first and last positions mean at most one event, since both are npos when there is
    // none. The next check rules that case out.
    EXPECT_EQ(events.find(gm.m_AnalyticsTokens.run_start), events.rfind(gm.m_AnalyticsTokens.run_start));
    EXPECT_NE(events.find(gm.m_AnalyticsTokens.run_start), std::string::npos);

    std::vector<std::string> opened;
    // Addresses are collected instead of opened. The lambda holds opened by reference, so it may
    // be called only while this test's body runs.
    f.engine.Services().open_address = [&](const std::string& a) {
        opened.push_back(a);
        return true;
    };
    gm.Open_Info("Service");
    gm.Open_Info("Private");
    gm.Open_Info("Elsewhere");
    // An ASSERT, because the lines below index the list. The unknown name "Elsewhere" must add
    // nothing to it.
    ASSERT_EQ(opened.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(opened[0].rfind("file://", 0), 0u);
    EXPECT_NE(opened[0].find("/docs/TermsofService.html"), std::string::npos);
    EXPECT_NE(opened[1].find("/docs/PrivacyPolicy.html"), std::string::npos);
}

TEST(Frame_Text, ShowsTheLastFrameInMillisecondsAndFramesASecond) {
    Game_Fixture f;
    // A frame of 0.02 s is 20.0 ms, and 1 / 0.02 gives 50 frames a second.
    f.engine.Frame(0.02f);
    EXPECT_EQ(f.gm().FrameCheck(), "20.0 ms (50 fps)");
    ASSERT_TRUE(f.engine.Services().frame_text);
    EXPECT_EQ(f.engine.Services().frame_text(), "20.0 ms (50 fps)");
}

} // namespace

namespace {

TEST(Quitting, SavesTheSettingJustToggledThenEndsTheGame) {
    Game_Fixture f;
    f.gm().Sound_Switch(GM_ControlCenter::Sound_Change::Toggle); // sound off
    f.gm().GameQuit();
    // The save is read back from disk below, so its write has to be finished first.
    f.Written(1);
    EXPECT_TRUE(f.engine.Quit_Requested());
    std::optional<Player_Property> saved = Read_Player_File(
        GeneralClass::AndroidPath(Save_Location::Desktop(f.dir.Path().string()), "PlayerData.dat"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->Sound_Switch);
}

} // namespace

namespace {

TEST(Quitting, ClosingTheWindowKeepsTheSettingJustToggled) {
    Game_Fixture f;
    f.gm().Sound_Switch(GM_ControlCenter::Sound_Change::Toggle);
    ASSERT_TRUE(f.engine.Services().on_close);
    f.engine.Services().on_close();
    // No frame runs and no write is waited for after on_close, so the setting must be on disk by
    // the time it returns.
    std::optional<Player_Property> saved = Read_Player_File(
        GeneralClass::AndroidPath(Save_Location::Desktop(f.dir.Path().string()), "PlayerData.dat"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->Sound_Switch);
}

} // namespace
