// Where to touch, on a 720 x 1280 screen whose touch area is x 180 to 540, y 64 to 768 (bounds
// included): the area drawn over the board on the first stages and not after, and what a touch that
// goes down at each place shows: nothing inside (the gesture acts), a ring where it landed outside it and,
// the first time only, the hint of where to touch; a tap on a monster is no stray touch.
#include <gtest/gtest.h>

#include <vector>

#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Play_Setup.h"
#include "views/Controller_Touch_Area.h"
#include "views/Controller_Tutorial.h"

namespace {

using P = host::Touch_Phase;

struct Touch_Case {
    const char* name;
    float x, y;
    bool inside; // the gesture begins (a tap turns the piece); else a ring where it landed
};

const std::vector<Touch_Case> Places = {
    {"the middle of the board", 360, 400, true},
    {"on the left bound", 180, 400, true},
    {"the top right corner of the area, on its bounds", 540, 768, true},
    {"left of it", 179, 400, false},
    {"right of it", 541, 400, false},
    {"below it", 360, 63, false},
    {"above it, under the monsters", 360, 769, false},
    {"beyond the bottom left corner", 100, 30, false},
    {"beyond the bottom right corner", 650, 30, false},
    {"beyond the top left corner", 100, 790, false},
    {"beyond the top right corner", 650, 790, false},
};

void Tap_At(Game_Fixture& f, float x, float y) {
    f.backend.Touch(P::Began, x, y);
    f.backend.Run_Frames(1);
    f.backend.Touch(P::Ended, x, y);
    f.backend.Run_Frames(1);
}

TEST(Touch_Area, ItIsDrawnOverTheBoardWhereTouchesCountOnTheFirstStagesOnly) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    const Controller_Touch_Area& area = *gm.m_UI->Ingame->Touch_Area;
    for (int stage = 0; stage < 5; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage + 1));
        gm.m_Match.Stage = stage;
        f.backend.Run_Frames(1);
        const bool drawn = stage < GM_ControlCenter::Touch_Area_Stages;
        EXPECT_EQ(area.Area->Active_In_Hierarchy(), drawn);
        if (!drawn) continue;
        // Its edges are the bounds of the gestures, in the board's frame.
        EXPECT_NEAR(area.Edges[0]->local_position.x, -180, 0.01);
        EXPECT_NEAR(area.Edges[1]->local_position.x, 180, 0.01);
        EXPECT_NEAR(area.Edges[2]->local_position.y, -576, 0.01);
        EXPECT_NEAR(area.Edges[3]->local_position.y, 128, 0.01);
    }
    // Another window: the area follows the screen, not the design.
    gm.m_Match.Stage = 0;
    f.backend.Set_Screen(1280, 720);
    f.backend.Run_Frames(1);
    const host::Vec3 left = f.scene().ui_camera->World_To_Screen(area.Edges[0]->World_Position());
    EXPECT_NEAR(left.x, 320, 0.01);
    const host::Vec3 top = f.scene().ui_camera->World_To_Screen(area.Edges[3]->World_Position());
    EXPECT_NEAR(top.y, 432, 0.01);
    // Not while a result, the option page or the lesson is up.
    gm.m_Match.State = GM_ControlCenter::GameState::Game_Result_Lose;
    f.backend.Run_Frames(1);
    EXPECT_FALSE(area.Area->Active_In_Hierarchy());
}

TEST(Touch_Area, ATouchOutsideRingsWhereItLandedAndTheFirstOneSaysWhereToTouch) {
    for (const Touch_Case& c : Places) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        GM_ControlCenter& gm = f.gm();
        const Controller_Touch_Area& area = *gm.m_UI->Ingame->Touch_Area;
        const Controller_Ingame& in = *gm.m_UI->Ingame;
        const Rules::Piece before = play.Piece_Codes();
        Tap_At(f, c.x, c.y);
        EXPECT_EQ(play.Piece_Codes() != before, c.inside) << "a tap inside turns the piece";
        EXPECT_EQ(area.Ring->Active_Self(), !c.inside);
        EXPECT_EQ(in.Hint->Active_Self(), !c.inside);
        if (c.inside) continue;
        const host::Vec3 at = f.scene().ui_camera->World_To_Screen(area.Ring->World_Position());
        EXPECT_NEAR(at.x, c.x, 0.01);
        EXPECT_NEAR(at.y, c.y, 0.01);
        EXPECT_EQ(in.Hint_Text->text, GM_ControlCenter::Touch_Area_Hint);
        EXPECT_TRUE(gm.m_Settings.Flag(GM_ControlCenter::Touch_Area_Flag));
        // The ring goes by itself; the next stray touch rings again, without the hint.
        f.backend.Run_Seconds(GM_ControlCenter::Hint_Seconds + 0.1);
        EXPECT_FALSE(area.Ring->Active_Self());
        EXPECT_FALSE(in.Hint->Active_Self());
        Tap_At(f, c.x, c.y);
        EXPECT_TRUE(area.Ring->Active_Self());
        EXPECT_FALSE(in.Hint->Active_Self()) << "once only";
    }
}

TEST(Touch_Area, ATapOnAMonsterAimsAndRingsNothing) {
    Game_Fixture f;
    Play_Setup play(f, {{1, 40}, {2, 55}});
    GM_ControlCenter& gm = f.gm();
    gm.Block_Stage_GameObjectList[1]->Get<host::Button>()->on_click_functions.push_back(
        [&gm] { gm.Change_Tile_Pivot(1); });
    const host::Vec3 at =
        f.scene().ui_camera->World_To_Screen(gm.Block_Stage_GameObjectList[1]->World_Position());
    Tap_At(f, at.x, at.y);
    EXPECT_EQ(gm.m_Match.Target, 1);
    EXPECT_FALSE(gm.m_UI->Ingame->Touch_Area->Ring->Active_Self());
    EXPECT_FALSE(gm.m_Settings.Flag(GM_ControlCenter::Touch_Area_Flag));
}

// In the lesson the same places count, and the lesson's own panel says where to touch.
TEST(Touch_Area, TheLessonRingsAndSaysWhereToTouchAlike) {
    for (const Touch_Case& c : Places) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        gm.Show_Tutorial(GM_ControlCenter::Panel_Change::Open, 0);
        f.backend.Run_Frames(1);
        auto& view = *gm.m_UI->Ingame->Tutorial->Get<Controller_Tutorial>();
        // A drag of two columns from there: it moves the lesson's piece only from inside.
        f.backend.Touch(P::Began, c.x, c.y);
        f.backend.Run_Frames(1);
        for (float dx = 6; dx <= 72; dx += 6) {
            f.backend.Touch(P::Moved, c.x + (c.x > 360 ? -dx : dx), c.y);
            f.backend.Run_Frames(1);
        }
        f.backend.Touch(P::Ended, c.x + (c.x > 360 ? -72 : 72), c.y);
        f.backend.Run_Frames(1);
        EXPECT_EQ(gm.m_Lesson.Pivot() != Lesson::Drop_Pivot, c.inside);
        EXPECT_EQ(view.Area->Ring->Active_Self(), !c.inside);
        EXPECT_EQ(view.Hint->Owner().Active_Self(), !c.inside);
        if (!c.inside) {
            EXPECT_EQ(view.Hint->text, GM_ControlCenter::Touch_Area_Hint);
        }
    }
}

} // namespace
