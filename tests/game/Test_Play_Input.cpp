// Gestures, keys and the drop timer on the real game, on a 720 x 1280 screen: the touch area is
// x 180 to 540 and y 64 to 768 (bounds included), a step needs 29.52 px sideways, a tap ends within
// 25.2 px of its start, a drop ends 147.2 px or more below the reference.
#include <gtest/gtest.h>

#include "platform/ui/Sprite.h"
#include "support/Play_Setup.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
using P = host::Touch_Phase;

struct Step {
    P phase;
    float x, y;
};

struct Gesture_Case {
    const char* name;
    std::vector<Step> steps; // one frame each
    int pivot;               // Block_Pivot_Index afterwards (the new piece starts at 2)
    bool turned;
    bool dropped;
};

TEST(Play_Input, GesturesStepTurnAndDrop) {
    const std::vector<Gesture_Case> cases = {
        {"a tap turns", {{P::Began, 360, 400}, {P::Ended, 365, 410}}, 2, true, false},
        {"a step right, then a lift that is neither tap nor drop",
         {{P::Began, 360, 400}, {P::Moved, 390, 400}, {P::Ended, 390, 400}},
         3,
         false,
         false},
        {"each step needs a fresh distance from the new reference",
         {{P::Began, 360, 400},
          {P::Moved, 380, 400},
          {P::Moved, 395, 400},
          {P::Moved, 410, 400},
          {P::Stationary, 426, 400},
          {P::Ended, 426, 400}},
         4,
         false,
         false},
        {"two steps left",
         {{P::Began, 360, 400}, {P::Moved, 329, 400}, {P::Moved, 298, 400}},
         0,
         false,
         false},
        {"sideways and back, lifted where it began: a tap",
         {{P::Began, 360, 400}, {P::Moved, 390, 400}, {P::Moved, 360, 400}, {P::Ended, 360, 400}},
         2,
         true,
         false},
        {"a drag down far enough drops", {{P::Began, 360, 400}, {P::Ended, 360, 252}}, 2, false, true},
        {"a drag down not far enough only ends",
         {{P::Began, 360, 400}, {P::Ended, 360, 254}},
         2,
         false,
         false},
        {"below the reference by more than 1.5 % no step",
         {{P::Began, 360, 400}, {P::Moved, 400, 380}, {P::Moved, 440, 381}, {P::Moved, 440, 390}},
         3,
         false,
         false},
        {"a touch beginning on the left bound counts",
         {{P::Began, 180, 400}, {P::Ended, 180, 400}},
         2,
         true,
         false},
        {"left of it, nothing", {{P::Began, 179, 400}, {P::Ended, 179, 400}}, 2, false, false},
        {"on the right bound", {{P::Began, 540, 400}, {P::Ended, 540, 400}}, 2, true, false},
        {"right of it, nothing", {{P::Began, 541, 400}, {P::Ended, 541, 400}}, 2, false, false},
        {"on the lower bound", {{P::Began, 360, 64}, {P::Ended, 360, 64}}, 2, true, false},
        {"below it, nothing", {{P::Began, 360, 63}, {P::Ended, 360, 63}}, 2, false, false},
        {"on the upper bound", {{P::Began, 360, 768}, {P::Ended, 360, 768}}, 2, true, false},
        {"above it, nothing", {{P::Began, 360, 769}, {P::Ended, 360, 769}}, 2, false, false},
        {"an outside start does not steer", {{P::Began, 100, 400}, {P::Moved, 200, 400}}, 2, false, false},
        {"a cancelled touch does nothing", {{P::Began, 360, 400}, {P::Canceled, 360, 400}}, 2, false, false},
    };
    for (const Gesture_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        f.backend.Set_Screen(720, 1280);
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece start = play.Piece_Codes();
        for (const Step& s : c.steps) {
            f.backend.Touch(s.phase, s.x, s.y);
            f.backend.Run_Frame();
        }
        EXPECT_EQ(gm.Block_Pivot_Index, c.pivot);
        EXPECT_EQ(play.Piece_Codes() != start, c.turned);
        EXPECT_EQ(gm.m_GameState == GS::Game_Playing_BlockCheck, c.dropped);
    }
}

TEST(Play_Input, TwoFingersAreIgnoredButKeysStillAct) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    f.backend.Touch(P::Began, 360, 400, 1);
    f.backend.Touch(P::Began, 300, 400, 2);
    f.backend.Run_Frame();
    EXPECT_FALSE(gm.Touch_Check);
    f.backend.Touch(P::Moved, 400, 400, 1);
    f.backend.Touch(P::Moved, 340, 400, 2);
    f.backend.Press(host::Key::Left);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.Block_Pivot_Index, 1);
}

struct Key_Case {
    const char* name;
    std::vector<host::Key> keys; // pressed in one frame
    int pivot;
    bool turned;
    bool dropped;
};

TEST(Play_Input, KeysActFirstMatchOnly) {
    using K = host::Key;
    const std::vector<Key_Case> cases = {
        {"right", {K::Right}, 3, false, false},
        {"left", {K::Left}, 1, false, false},
        {"right and left: right only", {K::Left, K::Right}, 3, false, false},
        {"left and down: left only", {K::Left, K::Down}, 1, false, false},
        {"down drops", {K::Down}, 2, false, true},
        {"left shift turns", {K::Left_Shift}, 2, true, false},
        {"down before shift", {K::Left_Shift, K::Down}, 2, false, true},
    };
    for (const Key_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece start = play.Piece_Codes();
        for (host::Key k : c.keys)
            f.backend.Press(k);
        f.backend.Run_Frame();
        EXPECT_EQ(gm.Block_Pivot_Index, c.pivot);
        EXPECT_EQ(play.Piece_Codes() != start, c.turned);
        EXPECT_EQ(gm.m_GameState == GS::Game_Playing_BlockCheck, c.dropped);
    }
}

TEST(Play_Input, AGestureDropTakesTheFrameFromTheKeys) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    f.backend.Touch(P::Began, 360, 400);
    f.backend.Run_Frame();
    f.backend.Touch(P::Ended, 360, 200);
    f.backend.Press(host::Key::Right);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_GameState, GS::Game_Playing_BlockCheck);
    EXPECT_EQ(gm.Block_Pivot_Index, 2);
}

TEST(Play_Input, AStepShowsOnTheFrameOfTheKey) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    f.backend.Press(host::Key::Right);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_PoolManager->Block_Current_Tris->local_position, host::Vec3(0, 50, 0));
    EXPECT_EQ(gm.Arrow_GameObject.size(), 3u);
    EXPECT_EQ(Rules::Board_Column(gm.Arrow_GameObject[0].Block_Index), 4);
}

TEST(Play_Input, TheDropTimerDrainsTheBarAndDropsWhenItIsUp) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    const host::Progress_Bar& bar = *f.scene().ui->Ingame->Timer_Bar->Get<host::Progress_Bar>();
    gm.BlockDown.Timer = 0.5f;
    gm.BlockDown.Timer_Check = 0;
    float last = 2; // the first frame may still show a full bar
    std::uint64_t steps_at_start = f.engine.Fixed_Step_Count();
    while (gm.m_GameState == GS::Game_Playing_BlockSelect && f.engine.Time() < 5) {
        f.backend.Run_Frame();
        if (gm.m_GameState != GS::Game_Playing_BlockSelect) break;
        if (last <= 1) {
            EXPECT_LT(bar.value, last) << "a frame on which the bar stood still";
        }
        last = bar.value;
    }
    EXPECT_EQ(gm.m_GameState, GS::Game_Playing_BlockCheck);
    const std::uint64_t steps = f.engine.Fixed_Step_Count() - steps_at_start;
    EXPECT_GE(steps, 25u); // 0.5 s of 0.02 s steps counted, then the one that drops
    EXPECT_LE(steps, 27u);
    EXPECT_EQ(gm.BlockDown.Timer_Check, 0);

    // The timer stands still while the piece is not in the player's hands.
    ASSERT_TRUE(play.Settle());
    gm.m_GameState = GS::Game_Pause;
    gm.BlockDown.Timer_Check = 0.2f;
    f.backend.Run_Seconds(1);
    EXPECT_EQ(gm.BlockDown.Timer_Check, 0.2f);
}

TEST(Play_Input, ANoTimeLimitDropsOnTheFirstFixedStep) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    gm.BlockDown.Timer = 0;
    gm.BlockDown.Timer_Check = 0;
    f.backend.Run_Frame(); // a 1/60 s frame runs at most one fixed step
    EXPECT_EQ(gm.m_GameState, GS::Game_Playing_BlockCheck);
    ASSERT_TRUE(play.Settle());
    ASSERT_EQ(gm.m_GameState, GS::Game_Playing_BlockSelect);
    const std::uint64_t before = f.engine.Fixed_Step_Count();
    while (f.engine.Fixed_Step_Count() == before)
        f.backend.Run_Frame();
    EXPECT_EQ(gm.m_GameState, GS::Game_Playing_BlockCheck); // the next piece too
}

} // namespace
