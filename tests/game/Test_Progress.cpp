// The player's progress kept and told: the questions before going back to stage 1 and before a new game
// once a further stage is reached, the way back to the lobby, the lobby's furthest stage, the result's
// new best and the notices.
#include <gtest/gtest.h>

#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "support/Game_Fixture.h"
#include "support/Play_Setup.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
using GM = GM_ControlCenter::GameMode;

// The same path serves to write a record before the game starts and to read back what the game
// saved.
std::filesystem::path Save_Path(const std::filesystem::path& dir) {
    return GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), "PlayerData.dat");
}

// A player who has reached stage 24 (index 23) and closed the first tutorial.
std::function<void(const std::filesystem::path&)> Reached_24() {
    // Returns a function that writes a player file into the directory it is given. The fixture
    // takes it as its third argument, and the lobby's "Stage 24 of 201" shows that the game has
    // loaded the record.
    return [](const std::filesystem::path& dir) {
        Player_Property p;
        p.Tutorial_Idx = "Tutorial_Idx_01";
        p.Level_Max = 23;
        // The save folder may not exist in a new directory, and the file cannot be written without
        // it.
        std::filesystem::create_directories(Save_Path(dir).parent_path());
        // A failed ASSERT leaves only this lambda, which has to return void for that; the test
        // around it runs on with the failure recorded.
        ASSERT_TRUE(Write_Player_File(Save_Path(dir), p).ok);
    };
}

void Click(host::Node* control) {
    ASSERT_NE(control, nullptr);
    // Calls the button directly, with no touch and no frame, so its effect can be checked on the
    // next line.
    control->Get<host::Button>()->Click();
}

// Continues at the furthest stage and waits until the player holds the piece.
void Continue_And_Play(Game_Fixture& f) {
    Click(f.scene().ui->Lobby->Game_Continue_Button);
    // Play does not begin with the click, as the stage's banner comes first; the wait ends as soon
    // as the piece may be moved.
    ASSERT_TRUE(f.backend.Run_Until([&] { return f.gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 3));
}

TEST(Progress, EachQuestionSaysWhatStaysAndCancelLeavesEverythingAsItWas) {
    enum class Answer { Yes, Cancel, Back_Key };
    const struct {
        const char* name;
        const char* where; // "option", "result", "lobby"
        Answer answer;
        int stage_after; // the stage index in play afterwards (-1: still in the lobby)
    } cases[] = {
        {"option page, confirmed: back to stage 1", "option", Answer::Yes, 0},
        {"option page, cancelled: the stage as it was", "option", Answer::Cancel, 23},
        {"option page, the back key cancels", "option", Answer::Back_Key, 23},
        {"result, confirmed: back to stage 1", "result", Answer::Yes, 0},
        {"result, cancelled: the result stays", "result", Answer::Cancel, 23},
        {"result, the back key cancels", "result", Answer::Back_Key, 23},
        {"lobby start, confirmed: a new game at stage 1", "lobby", Answer::Yes, 0},
        {"lobby start, cancelled: still the lobby", "lobby", Answer::Cancel, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f(1, false, Reached_24());
        GM_ControlCenter& gm = f.gm();
        const GM_UI& ui = *f.scene().ui;
        const std::string where = c.where;
        GS state_before = gm.m_Match.State;
        if (where == "lobby") {
            Click(ui.Lobby->Game_Start_Button);
            EXPECT_EQ(
                ui.Confirm->Text->text,
                "Start a new game at stage 1?\nYour furthest stage stays 24.\nContinue plays on from it.");
            EXPECT_EQ(ui.Confirm->Yes_Label->text, "Start");
        } else {
            Continue_And_Play(f);
            if (where == "option") {
                Click(ui.Ingame->Option_Button);
                state_before = gm.m_Match.State;
                Click(f.scene().option.back_stage);
                EXPECT_EQ(ui.Confirm->Text->text,
                          "Leave this stage for stage 1?\nYour furthest stage stays 24.");
            } else {
                gm.m_Match.State = GS::Game_Result_Lose;
                gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, false, gm.Rules_Setup()));
                // The result screen comes after the cells that lost are shown.
                ASSERT_TRUE(f.backend.Run_Until([&] { return ui.Result->Owner().Active_Self(); }, 2));
                state_before = gm.m_Match.State;
                Click(ui.Result->Fail);
                EXPECT_EQ(ui.Confirm->Text->text, "Back to stage 1?\nYour furthest stage stays 24.");
            }
        }
        ASSERT_TRUE(ui.Confirm->Owner().Active_Self());
        EXPECT_EQ(gm.m_Match.Stage, where == "lobby" ? 0 : 23) << "nothing happened yet";
        if (c.answer == Answer::Yes) Click(ui.Confirm->Yes);
        if (c.answer == Answer::Cancel) Click(ui.Confirm->No);
        if (c.answer == Answer::Back_Key) {
            f.backend.Press(host::Key::Escape);
            f.backend.Run_Frame();
        }
        EXPECT_FALSE(ui.Confirm->Owner().Active_Self());
        EXPECT_EQ(gm.m_PlayerProperty.Level_Max, 23) << "the furthest stage stays";
        if (c.stage_after < 0) {
            EXPECT_EQ(gm.m_GameMode, GM::Game_Menu);
            EXPECT_TRUE(ui.Lobby->Game_Start_Button->Active_Self());
            continue;
        }
        EXPECT_EQ(gm.m_Match.Stage, c.stage_after);
        if (c.answer == Answer::Yes) {
            EXPECT_FALSE(ui.Option_Page->Active_Self());
            EXPECT_FALSE(ui.Result->Owner().Active_Self());
            EXPECT_TRUE(ui.Start->Owner().Active_Self()) << "the banner of stage 1";
        } else {
            // Cancelled: the page or the result is still up, in the state it had.
            EXPECT_EQ(gm.m_Match.State, state_before);
            EXPECT_EQ(where == "option" ? ui.Option_Page->Active_Self() : ui.Result->Owner().Active_Self(),
                      true);
        }
    }
}

TEST(Progress, ANewPlayerStartsWithoutAQuestion) {
    Game_Fixture f;
    // With no saved record there is no further stage to speak of, so the game mode changes on this
    // click with no answer in between.
    Click(f.scene().ui->Lobby->Game_Start_Button);
    EXPECT_FALSE(f.scene().ui->Confirm->Owner().Active_Self());
    EXPECT_EQ(f.gm().m_GameMode, GM::Game_Ingame);
    EXPECT_EQ(f.scene().ui->Lobby->Stage_Progress->text, "Stage 1 of 201");
}

// The lobby's way on is its large control: alone, Start is; once a stage past the first is reached or a
// stage is in progress, Continue is the larger and Start beside it the smaller, still a thumb's size.
TEST(Progress, OnceThereIsAWayOnContinueIsTheLargeControlAndStartTheSmaller) {
    const struct {
        const char* what;
        int level_max;
        bool in_progress;
        bool way_on;
    } cases[] = {
        {"a new player", 0, false, false},
        {"stage 2 reached", 1, false, true},
        {"stage 1 in progress", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        const Controller_Lobby& lobby = *f.scene().ui->Lobby;
        gm.m_PlayerProperty.Level_Max = c.level_max;
        if (c.in_progress) gm.m_Resume_Match = gm.m_Match;
        gm.Lobby_Controls_Place();
        // Sizes in world units, as a thumb meets them.
        auto height = [](const host::Node* n) {
            return n->Get<host::Button>()->height * n->World_Transform().Scale_Y();
        };
        EXPECT_EQ(lobby.Game_Continue_Button->Active_Self(), c.way_on);
        EXPECT_GE(height(lobby.Game_Start_Button), 88.0f);
        if (!c.way_on) continue;
        EXPECT_GT(height(lobby.Game_Continue_Button), 1.25f * height(lobby.Game_Start_Button));
        // The places stay the game's own.
        EXPECT_EQ(lobby.Game_Continue_Button->local_position, host::Vec3(100, -50, 0));
        EXPECT_EQ(lobby.Game_Start_Button->local_position, host::Vec3(-100, -50, 0));
    }
}

TEST(Progress, TheLobbyControlReturnsToTheLobbyWithTheRecordSaved) {
    Game_Fixture f(1, false, Reached_24());
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    EXPECT_EQ(ui.Lobby->Stage_Progress->text, "Stage 24 of 201");
    Click(ui.Lobby->Game_Option_Button);
    EXPECT_FALSE(ui.Option_Page->Get<Controller_Option>()->Lobby_Button->Active_Self()) << "not in the lobby";
    // Closes the page opened from the lobby, so that Continue is clicked with nothing over it.
    f.backend.Press(host::Key::Escape);
    f.backend.Run_Frame();

    Continue_And_Play(f);
    // Changed in memory alone. The 77 read from the file further down must therefore have been
    // saved on the way to the lobby.
    gm.m_PlayerProperty.Score_Max = 77; // a record changed in play
    Click(ui.Ingame->Option_Button);
    ASSERT_TRUE(ui.Option_Page->Get<Controller_Option>()->Lobby_Button->Active_Self());
    Click(f.scene().option.lobby);
    EXPECT_EQ(gm.m_GameMode, GM::Game_Menu);
    EXPECT_FALSE(ui.Option_Page->Active_Self());
    EXPECT_FALSE(ui.Ingame->Owner().Active_Self());
    EXPECT_TRUE(ui.Lobby->Owner().Active_Self());
    EXPECT_TRUE(ui.Lobby->Game_Continue_Button->Active_Self());
    EXPECT_TRUE(ui.Lobby->Game_Option_Button->Active_Self());
    // The option page was left by its lobby button and not by the back action, so the entry it had
    // added has to be removed as well.
    EXPECT_TRUE(gm.BackSpace_List.empty());
    f.Written(2);
    std::optional<Player_Property> saved = Read_Player_File(Save_Path(f.dir.Path()));
    // Fatal, because the optional is dereferenced next; it is empty if the file could not be read.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Score_Max, 77);
    EXPECT_EQ(saved->Level_Max, 23);

    // Nothing of play acts in the lobby, and the lobby's controls lead into play again.
    f.backend.Press(host::Key::Down);
    f.backend.Run_Seconds(1);
    // The pause set by the option page stays on in the lobby, and it is what keeps the Down key
    // and the drop timer from acting there. Continue has to lift it again, which the wait inside
    // Continue_And_Play confirms.
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    Continue_And_Play(f);
    EXPECT_EQ(gm.m_Match.Stage, 23);
    EXPECT_TRUE(ui.Ingame->Owner().Active_Self());
}

TEST(Progress, BackToTheLobbyDuringTheBannerHandsNoPieceOver) {
    Game_Fixture f(1, false, Reached_24());
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    Continue_And_Play(f);
    Click(ui.Ingame->Option_Button);
    Click(f.scene().option.back_stage);
    Click(ui.Confirm->Yes); // stage 1's banner runs, and the player may act during it
    ASSERT_TRUE(ui.Start->Owner().Active_Self());
    Click(ui.Ingame->Option_Button);
    Click(f.scene().option.lobby);
    // Long enough for the banner that was running to reach its end. That end would normally hand
    // over the piece, so it has to notice that play was left.
    f.backend.Run_Seconds(2.5);
    EXPECT_EQ(gm.m_GameMode, GM::Game_Menu);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause) << "the old banner's end does not give play back";
}

TEST(Progress, ANewBestNamesTheNextMilestoneAndATrophyShowsAToast) {
    const struct {
        int stage_won;    // index of the stage won
        int level_max;    // the furthest stage before
        const char* note; // "" when no record was beaten
        const char* toast;
    } cases[] = {
        {9, 9, "New best! Next milestone: stage 20", "Trophy: Stage 10 cleared"},
        {12, 9, "New best! Next milestone: stage 20", ""},
        {4, 23, "", ""}, // an old stage again, with no better score
        {199, 199, "New best! Every milestone reached", "Trophy: Stage 200 cleared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage_won);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        const GM_UI& ui = *f.scene().ui;
        gm.m_PlayerProperty.Level_Max = c.level_max;
        gm.m_PlayerProperty.Score_Max = 100;
        gm.m_Match.Stage_Score = 10;
        gm.m_Match.Stage = c.stage_won;
        gm.m_Match.State = GS::Game_Result_Win;
        gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, true, gm.Rules_Setup()));
        const std::string note = c.note;
        EXPECT_EQ(ui.Result->Best_Note->Owner().Active_Self(), !note.empty());
        if (!note.empty()) {
            EXPECT_EQ(ui.Result->Best_Note->text, note);
        }
        EXPECT_EQ(ui.Result->new_Stage_Number->Active_Self(), !note.empty());
        const std::string toast = c.toast;
        EXPECT_EQ(ui.Toast->Active_Self(), !toast.empty());
        if (!toast.empty()) {
            EXPECT_EQ(ui.Toast_Text->text, toast);
            f.backend.Run_Seconds(GM_ControlCenter::Toast_Seconds + 0.1);
            EXPECT_FALSE(ui.Toast->Active_Self()) << "gone by itself";
        }
    }
}

TEST(Progress, ATrophysToastGoesAlsoWhenTheNextStageBeginsAtOnce) {
    // Stage 10 won by a drop: the turn shows the result and the trophy's toast; the player takes the next
    // stage before the toast is gone. Leaving the stage ends its routines, but not the toast's time.
    Game_Fixture f;
    Play_Setup play(f, {{2, 3}});
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    gm.m_PlayerProperty.Level_Max = 9;
    gm.m_Match.Stage = 9;
    play.Board(Board_From_Text({"CC....."}));
    play.Piece(Piece_From_Text({"C . .", ". . .", ". . ."}), 2);
    gm.Block_Move("Down");
    ASSERT_TRUE(f.backend.Run_Until([&] { return ui.Toast->Active_Self(); }, 10));
    EXPECT_EQ(ui.Toast_Text->text, "Trophy: Stage 10 cleared");
    gm.Game_Stage_Next();
    f.backend.Run_Seconds(GM_ControlCenter::Toast_Seconds + 0.1);
    EXPECT_FALSE(ui.Toast->Active_Self()) << "the toast stayed on the next stage";
}

TEST(Progress, AnInformationPageWithoutABrowserSaysSoOnScreen) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    gm.m_InfoAddress = "file:///usr/local/share/shapefall/docs";
    bool browser = false;
    // Stands in for the system's browser. The flag is captured by reference, so setting it to true
    // later changes the answer without replacing the function.
    f.engine.Services().open_address = [&](const std::string&) { return browser; };
    gm.Open_Info("Private");
    ASSERT_TRUE(ui.Toast->Active_Self());
    // The page asked for as "Private" is named by its file, and the front of the long path is cut
    // to three dots.
    EXPECT_EQ(ui.Toast_Text->text,
              "No web browser could open the page.\nIt is at .../share/shapefall/docs/PrivacyPolicy.html");
    // The first toast must be gone before the second call; otherwise the last check could not tell
    // an old message from a new one.
    f.backend.Run_Seconds(GM_ControlCenter::Toast_Seconds + 0.1);
    EXPECT_FALSE(ui.Toast->Active_Self());
    browser = true;
    gm.Open_Info("Service");
    EXPECT_FALSE(ui.Toast->Active_Self()) << "opened: nothing to say";
}

} // namespace
