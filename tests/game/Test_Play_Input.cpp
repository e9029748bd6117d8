// Gestures, keys and the drop timer on the real game, on a 720 x 1280 screen: the touch area is
// x 180 to 540 and y 64 to 768 (bounds included), a step needs 29.52 px sideways, a tap ends within
// 25.2 px of its start, a drop ends 147.2 px or more below the reference.
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Sprite.h"
#include "support/Play_Setup.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
using P = host::Touch_Phase;

// One touch report in screen pixels. y grows upwards, so a drag down the screen lowers it.
struct Step {
    P phase;
    float x, y;
};

struct Gesture_Case {
    const char* name;
    std::vector<Step> steps; // one frame each
    int pivot;               // m_Match.Pivot afterwards (the new piece starts at 2)
    bool turned;
    bool dropped;
};

TEST(Play_Input, GesturesStepTurnAndDrop) {
    // The distances lie close to the limits. A move from 360 to 390 is 30 px and steps; a lift 148
    // px down drops, one 146 px down does not. In the case of the fresh distances, 380 is too
    // near, 395 steps and becomes the reference, 410 is 15 px from it, and 426 is 31 px away and
    // steps although the phase is Stationary. The lift there is no tap, since a tap is measured
    // from the start at 360 and not from the reference.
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
        // The pixel distances in the table hold for this size, so it is set before the first
        // touch.
        f.backend.Set_Screen(720, 1280);
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece start = play.Piece_Codes();
        for (const Step& s : c.steps) {
            // Each report gets a frame of its own, so no two phases of a gesture meet in one
            // frame. A frame gives one step at most: in the 1.5 % case (19.2 px of 1280) the move
            // to 440 is 80 px sideways and 19 px down, and still counts once.
            f.backend.Touch(s.phase, s.x, s.y);
            f.backend.Run_Frame();
        }
        EXPECT_EQ(gm.m_Match.Pivot, c.pivot);
        // A step moves the pivot and leaves the codes alone, while a turn of the new L changes
        // them. The drop cases expect no change, so the piece must still hold its cells when it is
        // read here.
        EXPECT_EQ(play.Piece_Codes() != start, c.turned);
        // The state leaves the player's turn for the check as soon as a piece is dropped, so it
        // serves as the sign of a drop.
        EXPECT_EQ(gm.m_Match.State == GS::Game_Playing_BlockCheck, c.dropped);
    }
}

// Quick gestures whose finger events all arrive within one frame (a flick of 40 ms or less spans two
// or three frames at most), as the desktop backend's touch tracker turns them into touches.
TEST(Play_Input, AGestureWithinOneFrameIsSeenFromWhereItTouchedDown) {
    // x and y stay 0 for a '|' entry, which has no position.
    struct Event {
        char kind; // 'd' down, 'm' move, 'u' up, '|' a frame runs
        float x = 0, y = 0;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int pivot;
        bool turned;
        bool dropped;
    };
    // What counts is the place of the touch down, even if the finger has moved on before a frame
    // sees it. In the second case the finger goes from 400 to 250 and lifts at 200: that is 200 px
    // from the start and drops, but would be only 50 px from the first place seen by a frame. In
    // the last case the start at y 900 is above the area, so the later points inside it begin
    // nothing. A second frame at the end leaves room for a phase that arrives one frame late.
    const std::vector<Case> cases = {
        {"down, move, up in one frame: a flick drops",
         {{'d', 360, 400}, {'m', 360, 300}, {'u', 360, 200}, {'|'}, {'|'}},
         2,
         false,
         true},
        {"down and move in one frame, up in the next: drops",
         {{'d', 360, 400}, {'m', 360, 250}, {'|'}, {'u', 360, 200}, {'|'}},
         2,
         false,
         true},
        {"down and a step sideways in one frame: the step comes",
         {{'d', 360, 400}, {'m', 400, 400}, {'|'}, {'|'}},
         3,
         false,
         false},
        {"down and up in place in one frame: a tap turns",
         {{'d', 360, 400}, {'u', 361, 400}, {'|'}, {'|'}},
         2,
         true,
         false},
        {"down outside the area and into it in one frame: no gesture",
         {{'d', 360, 900}, {'m', 360, 700}, {'u', 360, 500}, {'|'}, {'|'}},
         2,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        f.backend.Set_Screen(720, 1280);
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece start = play.Piece_Codes();
        for (const Event& e : c.events) {
            // The events go in as raw finger calls, not through Touch as above, so the step from
            // fingers to touch phases is tested as well.
            if (e.kind == 'd') f.backend.Finger_Down(e.x, e.y);
            if (e.kind == 'm') f.backend.Finger_Move(e.x, e.y);
            if (e.kind == 'u') f.backend.Finger_Up(e.x, e.y);
            if (e.kind == '|') f.backend.Run_Frame();
        }
        EXPECT_EQ(gm.m_Match.Pivot, c.pivot);
        EXPECT_EQ(play.Piece_Codes() != start, c.turned);
        EXPECT_EQ(gm.m_Match.State == GS::Game_Playing_BlockCheck, c.dropped);
    }
}

TEST(Play_Input, TwoFingersAreIgnoredButKeysStillAct) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    // Both fingers begin inside the touch area, so it is their number and not their place that
    // keeps a gesture from starting.
    f.backend.Touch(P::Began, 360, 400, 1);
    f.backend.Touch(P::Began, 300, 400, 2);
    f.backend.Run_Frame();
    EXPECT_FALSE(gm.Touch_Check);
    // Both fingers move 40 px to the right, enough for a step on a screen 720 px wide. Pivot 1
    // then shows that the key took its step left from 2 and that the fingers added nothing.
    f.backend.Touch(P::Moved, 400, 400, 1);
    f.backend.Touch(P::Moved, 340, 400, 2);
    f.backend.Press(host::Key::Left);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.Pivot, 1);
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
    // The order of precedence shown is right, left, down, then the turning keys. Where two keys
    // are pressed, most cases list the weaker one first, so that acting in the order of the
    // presses would give a wrong result: Left then Right must end at pivot 3, not at 1.
    const std::vector<Key_Case> cases = {
        {"right", {K::Right}, 3, false, false},
        {"left", {K::Left}, 1, false, false},
        {"right and left: right only", {K::Left, K::Right}, 3, false, false},
        {"left and down: left only", {K::Left, K::Down}, 1, false, false},
        {"down drops", {K::Down}, 2, false, true},
        {"left shift turns", {K::Left_Shift}, 2, true, false},
        {"down before shift", {K::Left_Shift, K::Down}, 2, false, true},
        {"up turns", {K::Up}, 2, true, false},
        {"space turns", {K::Space}, 2, true, false},
        {"right before up", {K::Up, K::Right}, 3, false, false},
    };
    for (const Key_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece start = play.Piece_Codes();
        // All keys go in before the one frame that runs, so they compete within it.
        for (host::Key k : c.keys)
            f.backend.Press(k);
        f.backend.Run_Frame();
        EXPECT_EQ(gm.m_Match.Pivot, c.pivot);
        EXPECT_EQ(play.Piece_Codes() != start, c.turned);
        EXPECT_EQ(gm.m_Match.State == GS::Game_Playing_BlockCheck, c.dropped);
    }
}

// A held arrow: one step with the press, then after the delay a step every interval, so the piece
// crosses the board in about 0.3 s; letting go stops it.
TEST(Play_Input, AHeldArrowRepeatsAfterADelayAtASteadyRate) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    const float dt = f.backend.Frame_Length();
    // Press gives the single key stroke and Hold the state of being held; a held arrow needs both.
    // The extra frame after the release lets the game see the key up before the next call.
    auto hold = [&](host::Key k, double seconds) {
        f.backend.Press(k);
        f.backend.Hold(k, true);
        f.backend.Run_Seconds(seconds);
        f.backend.Hold(k, false);
        f.backend.Run_Frame();
    };
    hold(host::Key::Right, 0.1);
    EXPECT_EQ(gm.m_Match.Pivot, 3) << "within the delay: the press's step only";

    // To the left edge, then time the way to the right edge.
    hold(host::Key::Left, 1.0);
    // The new piece fills grid columns 1 and 2, so its left edge is pivot -1 and the way to pivot
    // 4 takes five steps.
    const int left_edge = gm.m_Match.Pivot;
    EXPECT_LE(left_edge, 0);
    f.backend.Press(host::Key::Right);
    f.backend.Hold(host::Key::Right, true);
    int right_edge = left_edge;
    double crossed = 0;
    // Runs on for a full second, past the arrival. At the edge the pivot no longer changes, so
    // crossed keeps the end time of the frame with the last step.
    for (double t = 0; t < 1.0; t += dt) {
        f.backend.Run_Frame();
        if (gm.m_Match.Pivot != right_edge) {
            right_edge = gm.m_Match.Pivot;
            crossed = t + dt;
        }
    }
    f.backend.Hold(host::Key::Right, false);
    EXPECT_GE(right_edge - left_edge, 5) << "the whole board";
    EXPECT_GT(crossed, 0.22);
    EXPECT_LT(crossed, 0.34) << "about 0.3 s from edge to edge";

    // Let go: no more steps.
    hold(host::Key::Left, 0.05);
    // Read after the release has had its frame, so a later change could only be a step taken
    // without the key.
    const int stopped = gm.m_Match.Pivot;
    f.backend.Run_Seconds(0.5);
    EXPECT_EQ(gm.m_Match.Pivot, stopped);
    // If the piece had been dropped meanwhile, a pivot that stands still would prove nothing about
    // the key.
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
}

TEST(Play_Input, DigitsAimAtAMonsterAndPPausesAndResumes) {
    Game_Fixture f;
    Play_Setup play(f, {{1, 100}, {2, 100}, {3, 100}});
    GM_ControlCenter& gm = f.gm();
    const struct {
        // The key's digit counts from 1 and Target from 0. Going from 3 down to 1 means that each
        // press has to change what the one before left.
        host::Key key;
        int target;
    } aims[] = {{host::Key::Num_3, 2}, {host::Key::Num_2, 1}, {host::Key::Num_1, 0}};
    for (const auto& a : aims) {
        f.backend.Press(a.key);
        f.backend.Run_Frame();
        EXPECT_EQ(gm.m_Match.Target, a.target);
    }
    f.backend.Press(host::Key::P);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.State, GS::Game_Pause);
    EXPECT_TRUE(f.scene().ui->Option_Page->Active_Self());
    f.backend.Press(host::Key::Right); // paused: nothing moves
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.Pivot, 2);
    f.backend.Press(host::Key::P);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    EXPECT_FALSE(f.scene().ui->Option_Page->Active_Self());
}

// P while the stage plays on by itself (a chain clearing, the banner): the option page opens in the
// frame the piece is the player's again, before the drop timer has counted a frame of it; P twice takes
// the wish back, and a turn that ends the stage drops it.
TEST(Play_Input, PDuringClearsOrTheBannerPausesAsSoonAsPlayAllows) {
    struct Case {
        const char* name;
        bool banner; // P under the banner of a new game, else during a drop's chain
        int presses; // P pressed this many times while the stage plays on
        int life;    // of the one monster: the chain kills a monster of life 1
        bool paused; // the option page comes once the piece is the player's
    };
    const Case cases[] = {
        {"during clears", false, 1, 1000, true},
        {"twice during clears", false, 2, 1000, false},
        {"during a chain that wins the stage", false, 1, 1, false},
        {"during the banner", true, 1, 1000, true},
        {"twice during the banner", true, 2, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        GM_UI& ui = *f.scene().ui;
        std::optional<Play_Setup> play;
        if (c.banner) {
            gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
            gm.GameStart();
            f.backend.Run_Seconds(0.5);
            ASSERT_TRUE(ui.Start->Owner().Active_Self());
        } else {
            play.emplace(f, std::vector<Monster_Setup>{{1, c.life}});
            play->Board(Board_From_Text({"...C...", "...C..."}));
            play->Piece(Piece_From_Text({".C.", "...", "..."}));
            gm.Block_Move("Down");
            f.backend.Run_Frame();
            ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck);
        }
        for (int i = 0; i < c.presses; ++i) {
            f.backend.Press(host::Key::P);
            f.backend.Run_Frame();
            EXPECT_FALSE(ui.Option_Page->Active_Self()) << "not while the stage plays on";
        }
        ASSERT_TRUE(f.backend.Run_Until(
            [&] {
                return gm.m_Match.State != GS::Game_Playing_BlockCheck && !ui.Start->Owner().Active_Self();
            },
            10));
        f.backend.Run_Frame();
        EXPECT_EQ(ui.Option_Page->Active_Self(), c.paused);
        if (c.life == 1) {
            EXPECT_EQ(gm.m_Match.State, GS::Game_Result_Win);
            continue;
        }
        EXPECT_EQ(gm.m_Match.State, c.paused ? GS::Game_Pause : GS::Game_Playing_BlockSelect);
        if (!c.paused) continue;
        const float counted = gm.m_Match.Drop_Count;
        EXPECT_LE(counted, 0.05f) << "the page came before the timer ran on";
        f.backend.Run_Seconds(1);
        EXPECT_EQ(gm.m_Match.Drop_Count, counted) << "the timer stands while the page is open";
    }
}

TEST(Play_Input, AGestureDropTakesTheFrameFromTheKeys) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    // A drop of 200 px and the Right key fall into the same frame. The gesture has to be handled
    // first and end the input for that frame: with the key handled before it, the pivot would be
    // 3.
    f.backend.Touch(P::Began, 360, 400);
    f.backend.Run_Frame();
    f.backend.Touch(P::Ended, 360, 200);
    f.backend.Press(host::Key::Right);
    f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck);
    EXPECT_EQ(gm.m_Match.Pivot, 2);
}

TEST(Play_Input, AStepShowsOnTheFrameOfTheKey) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    f.backend.Press(host::Key::Right);
    f.backend.Run_Frame();
    // Pivot 3 is drawn at x 0, as (3 - 3) * 50. The first guide belongs to the square in grid
    // column 1, hence board column 3 + 1 = 4. Both are read after a single frame, so neither may
    // lag behind the key.
    EXPECT_EQ(gm.m_PoolManager->Block_Current_Tris->local_position, host::Vec3(0, 50, 0));
    EXPECT_EQ(static_cast<std::size_t>(gm.m_Match.Guides.Size()), 3u);
    EXPECT_EQ(Rules::Board_Column(gm.m_Match.Guides[static_cast<int>(0)].Index), 4);
}

TEST(Play_Input, TheDropTimerDrainsTheBarAndDropsWhenItIsUp) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    const host::Progress_Bar& bar = *f.scene().ui->Ingame->Timer_Bar->Get<host::Progress_Bar>();
    gm.m_Match.Drop_Limit = 0.5f;
    gm.m_Match.Drop_Count = 0;
    float last = 2; // the first frame may still show a full bar
    std::uint64_t steps_at_start = f.engine.Fixed_Step_Count();
    // The time limit ends the loop if the timer does not fire, so the test fails below and does
    // not hang.
    while (gm.m_Match.State == GS::Game_Playing_BlockSelect && f.engine.Time() < 5) {
        f.backend.Run_Frame();
        if (gm.m_Match.State != GS::Game_Playing_BlockSelect) break;
        // A frame (1/60 s) is shorter than a fixed step (0.02 s), so some frames bring no step.
        // The bar must sink on those too and cannot follow the counted steps alone.
        if (last <= 1) {
            EXPECT_LT(bar.value, last) << "a frame on which the bar stood still";
        }
        last = bar.value;
    }
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck);
    const std::uint64_t steps = f.engine.Fixed_Step_Count() - steps_at_start;
    EXPECT_GE(steps, 25u); // 0.5 s of 0.02 s steps counted, then the one that drops
    EXPECT_LE(steps, 27u);
    EXPECT_EQ(gm.m_Match.Drop_Count, 0);

    // The timer stands still while the piece is not in the player's hands.
    ASSERT_TRUE(play.Settle());
    // Settle has brought play back to a running game. The second that follows holds about 50 fixed
    // steps, and the count must come out exactly as it was set.
    gm.m_Match.State = GS::Game_Pause;
    gm.m_Match.Drop_Count = 0.2f;
    f.backend.Run_Seconds(1);
    EXPECT_EQ(gm.m_Match.Drop_Count, 0.2f);
}

TEST(Play_Input, ANoTimeLimitDropsOnTheFirstFixedStep) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    gm.m_Match.Drop_Limit = 0;
    gm.m_Match.Drop_Count = 0;
    f.backend.Run_Frame(); // a 1/60 s frame runs at most one fixed step
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck);
    ASSERT_TRUE(play.Settle());
    // Has to hold before the wait below; otherwise the state found after it could still come from
    // the first drop.
    ASSERT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
    const std::uint64_t before = f.engine.Fixed_Step_Count();
    // Waits for a step and not for a number of frames, because a single frame may pass without
    // one.
    while (f.engine.Fixed_Step_Count() == before)
        f.backend.Run_Frame();
    EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck); // the next piece too
}

} // namespace
