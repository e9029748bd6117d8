// A new player's path through the game with touches and keys only, as on the screen: the lobby's start
// control, the tutorial and its Play! control, the banner, steering and dropping with the keys until the
// stage ends, the result screen's control, and a relaunch that offers to continue.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

// Taps the control as a finger would: down and up on its centre, in screen pixels.
void Tap(Game_Fixture& f, const host::Node& control) {
    host::Vec3 p = f.scene().ui_camera->World_To_Screen(control.World_Position());
    f.backend.Touch(host::Touch_Phase::Began, p.x, p.y);
    f.backend.Run_Frames(1);
    f.backend.Touch(host::Touch_Phase::Ended, p.x, p.y);
    f.backend.Run_Frames(1);
}

// Drops pieces with the keys (a step sideways now and then) until the stage is decided.
GS Play_Until_Result(Game_Fixture& f) {
    const host::Key keys[] = {host::Key::Left, host::Key::Right, host::Key::Left_Shift};
    for (int turn = 0; turn < 400; ++turn) {
        GM_ControlCenter& gm = f.gm();
        if (gm.m_Match.State == GS::Game_Result_Win || gm.m_Match.State == GS::Game_Result_Lose)
            return gm.m_Match.State;
        if (gm.m_Match.State != GS::Game_Playing_BlockSelect) {
            f.backend.Run_Frames(1);
            continue;
        }
        f.backend.Press(keys[turn % 3]);
        f.backend.Run_Frames(1);
        f.backend.Press(host::Key::Down);
        f.backend.Run_Frames(1);
    }
    return f.gm().m_Match.State;
}

TEST(Player_Path, FromTheLobbyThroughTheTutorialToAResultAndBack) {
    {
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        const GM_UI& ui = *f.scene().ui;
        Tap(f, *ui.Lobby->Game_Start_Button);
        EXPECT_EQ(gm.m_GameMode, GM_ControlCenter::GameMode::Game_Ingame);
        EXPECT_TRUE(ui.Ingame->Tutorial->Active_Self()); // the very first game teaches first
        EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);

        f.backend.Run_Seconds(1);
        Tap(f, *f.scene().tutorial.skip);
        EXPECT_FALSE(ui.Ingame->Tutorial->Active_Self());
        EXPECT_EQ(gm.m_PlayerProperty.Tutorial_Idx, "Tutorial_Idx_01");
        f.backend.Run_Seconds(2.1); // the banner
        EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);

        GS end = Play_Until_Result(f);
        ASSERT_TRUE(end == GS::Game_Result_Win || end == GS::Game_Result_Lose);
        f.backend.Run_Seconds(0.5);
        EXPECT_TRUE(ui.Result->Owner().Active_Self());
        const host::Node& next =
            end == GS::Game_Result_Win ? *ui.Result->Clear : *ui.Result->Fail_Retry_Button;
        Tap(f, next);
        EXPECT_FALSE(ui.Result->Owner().Active_Self());
        f.backend.Run_Seconds(2.1);
        EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
        EXPECT_EQ(gm.m_Match.Stage, end == GS::Game_Result_Win ? 1 : 0);
        if (end == GS::Game_Result_Lose)
            GTEST_SKIP() << "the keys' plan lost stage 1; the win path was not seen";

        // A relaunch on the same data offers to continue at the furthest stage reached.
        f.gm().Writer().Flush(); // the program's end finishes every write handed over
        std::filesystem::path dir = f.dir.Path();
        Game_Fixture again(1, false, [&](const std::filesystem::path& fresh) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
                auto rel = std::filesystem::relative(e.path(), dir);
                if (e.is_directory())
                    std::filesystem::create_directories(fresh / rel);
                else
                    std::filesystem::copy_file(e.path(), fresh / rel);
            }
        });
        EXPECT_EQ(again.gm().m_PlayerProperty.Level_Max, 1);
        EXPECT_TRUE(again.scene().ui->Lobby->Game_Continue_Button->Active_Self());
        Tap(again, *again.scene().ui->Lobby->Game_Continue_Button);
        EXPECT_EQ(again.gm().m_Match.Stage, 1);
    }
}

} // namespace
