// The drag step that fits: a drag's frames played again at each drag step, and the advice the lesson
// gives from them, on a 720 x 1280 screen (a step of 41 thousandths is 29.52 px; 28: 20.16, 34: 24.48,
// 50: 36, 60: 43.2).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/lesson/Drag_Fit.h"
#include "persist/Player_Settings.h"

namespace {

using P = host::Touch_Phase;

// A drag from x = 300 by `reach` px (to the left when negative), `speed` px a frame, lifted where it
// stopped; the finger sinks `sink` px over the whole drag, and the last `at_lift` px arrive with the lift.
Drag_Fit::Drag Drag_Of(float reach, int intended = 2, float speed = 6, float sink = 0, float at_lift = 0) {
    Drag_Fit::Drag d;
    d.intended = intended;
    d.width = 720;
    d.height = 1280;
    const float x0 = 300, y0 = 600, side = reach < 0 ? -1.0f : 1.0f, length = side * reach;
    d.samples.push_back({P::Began, x0, y0});
    const float moved = length - at_lift;
    for (float dx = speed;; dx += speed) {
        const float x = dx < moved ? dx : moved;
        d.samples.push_back({P::Moved, x0 + side * x, y0 - sink * x / length});
        if (x >= moved) break;
    }
    d.samples.push_back({P::Ended, x0 + side * length, y0 - sink});
    return d;
}

TEST(Drag_Fit, ColumnsAreTheGameStepsOfTheDragsFrames) {
    struct Case {
        const char* name;
        Drag_Fit::Drag drag;
        int step;
        double reach;
        int columns;
    };
    const std::vector<Case> cases = {
        {"74 px at the game's step: two", Drag_Of(74), 41, 1, 2},
        {"the first step fired at 30 px: 59 px is one step", Drag_Of(59), 41, 1, 1},
        {"74 px at the longest step", Drag_Of(74), 60, 1, 1},
        {"100 px at the game's step: three", Drag_Of(100), 41, 1, 3},
        {"the same drag made longer", Drag_Of(74), 41, 1.3, 3},
        {"and shorter", Drag_Of(74), 41, 0.75, 1},
        {"the lift does not step", Drag_Of(74, 2, 40, 0, 34), 41, 1, 1},
        {"a finger that sinks more than 1.5 % of the height below the reference steps no more",
         Drag_Of(74, 2, 6, 60), 41, 1, 0},
        {"to the left", Drag_Of(-74, -2), 41, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Drag_Fit::Columns(c.drag, c.step, c.reach), c.columns);
    }
}

TEST(Drag_Fit, ItOffersTheStepThatWouldHaveHitAndOnlyThat) {
    struct Case {
        const char* name;
        std::vector<Drag_Fit::Drag> drags;
        int current;
        int miss;   // 0: no advice
        int longer; // +1 a longer step offered, -1 a shorter one, 0 none
    };
    const std::vector<Case> cases = {
        {"a drag that hits", {Drag_Of(74)}, 41, 0, 0},
        {"one column too far", {Drag_Of(100)}, 41, +1, +1},
        {"two columns too far", {Drag_Of(130)}, 41, +2, +1},
        {"one column short", {Drag_Of(50)}, 41, -1, -1},
        {"one drag of two too far", {Drag_Of(100), Drag_Of(74)}, 41, +1, +1},
        {"too far once and short once: unsteady, not off", {Drag_Of(100), Drag_Of(50)}, 41, 0, 0},
        {"too far at the longest step: no longer one", {Drag_Of(150)}, 60, 0, 0},
        {"two one-column drags for two columns: no step would do better",
         {Drag_Of(40), Drag_Of(40, 1)},
         41,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drag_Fit::Advice a = Drag_Fit::Fit(c.drags, c.current);
        EXPECT_EQ(c.longer == 0 ? 0 : a.miss, c.miss);
        EXPECT_EQ(a.step == 0 ? 0 : (a.step > c.current ? 1 : -1), c.longer);
        if (a.step == 0) continue;
        EXPECT_NE(
            std::find(std::begin(Player_Settings::Drag_Steps), std::end(Player_Settings::Drag_Steps), a.step),
            std::end(Player_Settings::Drag_Steps));
        // The offered step would have made the drags exact.
        for (const Drag_Fit::Drag& d : c.drags)
            EXPECT_EQ(Drag_Fit::Columns(d, a.step), d.intended);
    }
}

} // namespace
