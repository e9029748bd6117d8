// The stage flow and the stage result on the real scene, driven through the screens' controls: the
// banner and tutorial timelines, the result screen's controls and records, continue and retry, the last
// stage, and the pause when the window is away.
#include <gtest/gtest.h>

#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "services/Local_Services.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

std::filesystem::path Save_Path(const std::filesystem::path& dir) {
    return GeneralClass::AndroidPath(Save_Location::Desktop(dir.string()), "PlayerData.dat");
}

// A player who has closed the first tutorial before.
std::function<void(const std::filesystem::path&)> Returning(int level_max = 0) {
    return [level_max](const std::filesystem::path& dir) {
        Player_Property p;
        p.Tutorial_Idx = "Tutorial_Idx_01";
        p.Level_Max = level_max;
        std::filesystem::create_directories(Save_Path(dir).parent_path());
        ASSERT_TRUE(Write_Player_File(Save_Path(dir), p).ok);
    };
}

void Click(host::Node* control) {
    ASSERT_NE(control, nullptr);
    control->Get<host::Button>()->Click();
}

// Answers the question that a step asks first.
void Confirm(Game_Fixture& f) {
    ASSERT_TRUE(f.scene().ui->Confirm->Owner().Active_Self());
    Click(f.scene().ui->Confirm->Yes);
}

// Starts a new game from the lobby (confirmed, once a further stage is reached) and waits until the
// player holds the piece.
void Start_And_Play(Game_Fixture& f) {
    Click(f.scene().ui->Lobby->Game_Start_Button);
    if (f.gm().m_PlayerProperty.Level_Max > 0) Confirm(f);
    ASSERT_TRUE(f.backend.Run_Until([&] { return f.gm().m_Match.State == GS::Game_Playing_BlockSelect; }, 3));
}

// Ends the stage as the turn does: the state of the result, then the result.
// Ends the stage and waits for the result screen (a loss first shows the cells that lost it).
void Finish(Game_Fixture& f, bool win) {
    GM_ControlCenter& gm = f.gm();
    gm.m_Match.State = win ? GS::Game_Result_Win : GS::Game_Result_Lose;
    gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, win, gm.Rules_Setup()));
    ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_UI->Result->Owner().Active_Self(); }, 2));
}

TEST(Stage_Flow, ANewGameShowsTheBannerForTwoSecondsThenGivesThePiece) {
    Game_Fixture f(1, false, Returning());
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    const double t0 = f.engine.Time();
    Click(ui.Lobby->Game_Start_Button);
    EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Ingame);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause); // the lobby's state lasts through the banner
    EXPECT_TRUE(ui.Start->Owner().Active_Self());
    EXPECT_EQ(ui.Start->StartLabel->Get<host::Label>()->text, "Stage 1");
    EXPECT_EQ(ui.Ingame->Stage_Level->text, "Stage 1");
    EXPECT_TRUE(ui.Ingame->Owner().Active_Self());
    EXPECT_TRUE(ui.Lobby->Owner().Active_Self());
    EXPECT_FALSE(ui.Lobby->Game_Start_Button->Active_Self());
    EXPECT_EQ(gm.m_Match.Stage, 0);
    EXPECT_EQ(gm.m_Match.Drop_Limit,
              static_cast<float>(f.app->Data().Stage_PropertyList[0].Limit_ControlTime));

    ASSERT_TRUE(f.backend.Run_Until([&] { return !ui.Lobby->Owner().Active_Self(); }, 1));
    EXPECT_NEAR(f.engine.Time() - t0, 0.5, 0.02);
    ASSERT_TRUE(f.backend.Run_Until([&] { return gm.m_Match.State == GS::Game_Playing_BlockSelect; }, 3));
    EXPECT_NEAR(f.engine.Time() - t0, 2.0, 0.02);
    EXPECT_FALSE(ui.Start->Owner().Active_Self());
}

TEST(Stage_Flow, TheFirstGameShowsTheTutorialAndItsCloseControlSavesTheMark) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    const GM_UI& ui = *f.scene().ui;
    Click(ui.Lobby->Game_Start_Button);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_TRUE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_FALSE(ui.Start->Owner().Active_Self());
    ASSERT_EQ(gm.BackSpace_List.size(), 1u);
    f.backend.Run_Seconds(3);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause) << "the tutorial waits for the player";

    Click(f.scene().tutorial.close);
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
    EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
    EXPECT_TRUE(gm.BackSpace_List.empty());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect); // already during the banner
    EXPECT_TRUE(ui.Start->Owner().Active_Self());
    f.Written(3);
    std::optional<Player_Property> saved = Read_Player_File(Save_Path(f.dir.Path()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Tutorial_Idx, "Tutorial_Idx_01");
}

TEST(Stage_Flow, TheBackKeyClosesTheTutorialWithoutBannerOrMark) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    Click(f.scene().ui->Lobby->Game_Start_Button);
    f.backend.Press(host::Key::Escape);
    f.backend.Run_Frame();
    EXPECT_FALSE(f.scene().ui->Ingame->Tutorial->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_FALSE(f.scene().ui->Start->Owner().Active_Self());
    EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_00");
}

TEST(Stage_Flow, AWinUpdatesTheRecordsReportsTheMilestoneAndLeadsToTheNextStage) {
    Game_Fixture f(1, true, Returning(9));
    GM_ControlCenter& gm = f.gm();
    f.backend.Run_Frames(2); // the sign-in answer
    ASSERT_TRUE(gm.googleLogin);
    Click(f.scene().ui->Lobby->Game_Continue_Button);
    EXPECT_EQ(gm.AD_Name, "Continue");
    ASSERT_EQ(gm.m_Match.Stage, 9);
    gm.m_Match.Stage_Score = 12;
    gm.m_Match.Total_Score = 30;
    Finish(f, true);

    const Controller_Result& r = *f.scene().ui->Result;
    EXPECT_TRUE(r.Owner().Active_Self());
    EXPECT_EQ(r.Result_Label->text, "Clear");
    EXPECT_EQ(r.Stage_Number->text, "10");
    EXPECT_EQ(r.Score_Number->text, "42");
    EXPECT_TRUE(r.Clear->Active_Self());
    EXPECT_FALSE(r.Fail->Active_Self());
    EXPECT_FALSE(r.Fail_Retry_Button->Active_Self());
    EXPECT_FALSE(r.Fail_Continue_Button->Active_Self());
    // A further stage and a better stage score: both are new bests, and the next trophy is named.
    EXPECT_TRUE(r.new_Stage_Number->Active_Self());
    EXPECT_TRUE(r.new_Score_Number->Active_Self());
    EXPECT_EQ(r.Best_Note->text, "New best! Next milestone: stage 20");
    EXPECT_EQ(gm.m_Match.Stage, 10);
    EXPECT_EQ(gm.m_PlayerProperty.Level_Max, 10);
    EXPECT_EQ(gm.m_PlayerProperty.Level_Continued_Current, 10);
    EXPECT_EQ(gm.m_PlayerProperty.Score_Max, 12);
    f.Written(3);
    const Local_Games_State& games = f.app->Games()->State();
    EXPECT_EQ(games.achievements.count(gm.m_GamesIds.achievement_10_stage_clear), 1u);
    ASSERT_EQ(games.leaderboards.count(gm.m_GamesIds.leaderboard_ranking), 1u);
    EXPECT_EQ(games.leaderboards.at(gm.m_GamesIds.leaderboard_ranking).best, 10);
    std::optional<Player_Property> saved = Read_Player_File(Save_Path(f.dir.Path()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Level_Max, 10);

    // A lower stage score later keeps the best.
    gm.m_Match.Stage_Score = 3;
    Finish(f, true);
    EXPECT_EQ(gm.m_PlayerProperty.Score_Max, 12);

    Click(r.Clear);
    EXPECT_FALSE(r.Owner().Active_Self());
    EXPECT_EQ(gm.m_Match.Stage, 11);
    EXPECT_EQ(f.scene().ui->Ingame->Stage_Level->text, "Stage 12");
    EXPECT_EQ(gm.m_Match.Stage_Score, 0);
}

TEST(Stage_Flow, LossesOfferContinueOnceAndRetryRenewsMonstersAndTheOffer) {
    Game_Fixture f(1, false, Returning(4));
    GM_ControlCenter& gm = f.gm();
    Start_And_Play(f);
    const Controller_Result& r = *f.scene().ui->Result;
    auto& slot = gm.m_Match.Monsters[0];
    slot.Life = 1; // a hurt monster
    slot.CoolTime = 2;
    gm.m_Match.Stage_Score = 7;
    Finish(f, false);
    EXPECT_EQ(r.Result_Label->text, "Fail");
    EXPECT_EQ(r.Score_Number->text, "7");
    EXPECT_FALSE(r.Clear->Active_Self());
    EXPECT_TRUE(r.Fail->Active_Self());
    EXPECT_TRUE(r.Fail_Retry_Button->Active_Self());
    EXPECT_TRUE(r.Fail_Continue_Button->Active_Self());
    EXPECT_EQ(r.Fail->local_position, host::Vec3(-128, -132, 0));
    EXPECT_EQ(r.Fail_Continue_Button->local_position, host::Vec3(0, -132, 0));
    EXPECT_EQ(r.Fail_Retry_Button->local_position, host::Vec3(128, -132, 0));
    EXPECT_FALSE(gm.m_Match.Continue_Offer);
    EXPECT_EQ(gm.m_PlayerProperty.Level_Max, 4); // a loss changes no record
    EXPECT_EQ(gm.m_PlayerProperty.Score_Max, 0);

    // Continue: the monsters as they were, a fresh board, the stage score from 0.
    Click(r.Fail_Continue_Button);
    EXPECT_EQ(gm.AD_Name, "Retry_Continue");
    EXPECT_FALSE(r.Owner().Active_Self());
    EXPECT_EQ(slot.Life, 1);
    EXPECT_EQ(slot.CoolTime, 2);
    EXPECT_EQ(gm.m_Match.Stage_Score, 0);
    EXPECT_EQ(gm.m_Match.Stage, 0);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(gm.m_Match.Board[static_cast<std::size_t>(i)], 0) << "the dead zone starts empty";

    // A second loss: back and retry only.
    Finish(f, false);
    EXPECT_FALSE(r.Fail_Continue_Button->Active_Self());
    EXPECT_EQ(r.Fail->local_position, host::Vec3(-64, -132, 0));
    EXPECT_EQ(r.Fail_Retry_Button->local_position, host::Vec3(64, -132, 0));
    EXPECT_EQ(gm.m_Match.Total_Score, 7);

    // Retry: new monsters and the continue offer again.
    gm.m_Match.Account = {3, 5, 4}; // circle, triangle, square
    Click(r.Fail_Retry_Button);
    EXPECT_EQ(gm.AD_Name, "ReStart");
    EXPECT_TRUE(gm.m_Match.Continue_Offer);
    EXPECT_EQ(slot.Life, slot.Life_Max);
    EXPECT_GE(slot.Life, f.app->Data().Stage_PropertyList[0].StageTile_BasicLife);
    EXPECT_EQ(slot.CoolTime, 0);
    EXPECT_EQ(gm.m_Match.Account.Circle + gm.m_Match.Account.Square + gm.m_Match.Account.Triangle, 0);
    Finish(f, false);
    EXPECT_TRUE(r.Fail_Continue_Button->Active_Self());

    // Back to stage 1 from the result screen.
    gm.m_Match.Stage = 3;
    Click(r.Fail);
    Confirm(f);
    EXPECT_FALSE(r.Owner().Active_Self());
    EXPECT_EQ(gm.m_Match.Stage, 0);
    EXPECT_EQ(gm.m_Match.Total_Score, 7); // the continued and retried stages scored nothing
}

TEST(Stage_Flow, WinningTheLastStageReplaysItAndShowsOnlyTheBackControl) {
    Game_Fixture f(1, false, Returning());
    GM_ControlCenter& gm = f.gm();
    Start_And_Play(f);
    const int last = static_cast<int>(f.app->Data().Stage_PropertyList.size()) - 1;
    gm.Stage_Prepare(last, GM_ControlCenter::Stage_Monsters::Fresh);
    gm.m_PlayerProperty.Level_Max = last;
    Finish(f, true);
    const Controller_Result& r = *f.scene().ui->Result;
    EXPECT_EQ(r.Result_Label->text, "Clear all Stage");
    EXPECT_FALSE(r.Clear->Active_Self());
    EXPECT_TRUE(r.Fail->Active_Self());
    EXPECT_EQ(r.Fail->local_position, host::Vec3(0, -132, 0));
    EXPECT_EQ(gm.m_Match.Stage, last);
    EXPECT_EQ(gm.m_PlayerProperty.Level_Max, last);
    EXPECT_EQ(gm.m_PlayerProperty.Level_Continued_Current, last);
    gm.Game_Stage_Next();
    EXPECT_EQ(gm.m_Match.Stage, last);
}

TEST(Stage_Flow, ChoicesAndStartingPoints) {
    Game_Fixture f(1, false, Returning());
    GM_ControlCenter& gm = f.gm();
    gm.Select_RewardAD("Something_Else");
    EXPECT_EQ(gm.AD_Name, "Something_Else");
    EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Menu);

    gm.Release_Version_Game = false;
    gm.test_Stage = 2;
    Click(f.scene().ui->Lobby->Game_Start_Button);
    EXPECT_EQ(gm.m_Match.Stage, 2);
    // A stage beyond the table (a save from a longer build) plays the last one.
    EXPECT_EQ(gm.Stage_Prepare(100000, GM_ControlCenter::Stage_Monsters::Fresh),
              static_cast<int>(f.app->Data().Stage_PropertyList.size()) - 1);
}

TEST(Stage_Flow, BackToStageOneFromTheOptionPage) {
    Game_Fixture f(1, false, Returning());
    GM_ControlCenter& gm = f.gm();
    Start_And_Play(f);
    gm.Stage_Prepare(3, GM_ControlCenter::Stage_Monsters::Fresh);
    Click(f.scene().ui->Ingame->Option_Button);
    ASSERT_EQ(gm.m_Match.State, GS::Game_Pause);
    Click(f.scene().option.back_stage);
    Confirm(f);
    EXPECT_FALSE(f.scene().ui->Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.Stage, 0);
    // The back stack emptied gives play back at once, during the banner.
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_TRUE(f.scene().ui->Start->Owner().Active_Self());
}

TEST(Stage_Flow, AwayFromTheGameThePageOpensAndTheSoundStops) {
    Game_Fixture f(1, false, Returning());
    GM_ControlCenter& gm = f.gm();
    Start_And_Play(f);
    const float counted = gm.m_Match.Drop_Count;
    f.backend.Set_Focus(false);
    f.backend.Run_Frames(30);
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 0.0f);
    EXPECT_FLOAT_EQ(gm.m_Match.Drop_Count, counted) << "the drop timer stands still";
    f.backend.Set_Focus(true);
    f.backend.Run_Frame();
    EXPECT_FLOAT_EQ(f.engine.Audio().Master_Volume(), 1.0f);
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self()) << "the page stays until the player closes it";

    // Away while a turn runs: the page waits for the piece.
    Click(f.scene().option.close);
    ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    gm.m_Match.State = GS::Game_Playing_BlockCheck;
    f.backend.Set_Focus(false);
    f.backend.Run_Frames(5);
    EXPECT_FALSE(f.scene().ui->Option_Page->Active_Self());
    const float before = gm.m_Match.Drop_Count;
    gm.m_Match.State = GS::Game_Playing_BlockSelect;
    f.backend.Run_Frame();
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_FLOAT_EQ(gm.m_Match.Drop_Count, before);
}

} // namespace
