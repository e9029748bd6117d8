// The clock stops while the game talks: the drop timer does not run while a first-time hint waits to be
// read (until the player's next touch, or Hint_Hold_Seconds) or while a touch holds a monster. A table of
// waits and holds on a piece of 5 s, and when the piece drops.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"
#include "support/Play_Setup.h"

namespace {

using GS = GM_ControlCenter::GameState;
using P = host::Touch_Phase;

struct Clock_Case {
    const char* name;
    bool hint;          // the two monsters' first-time hint shows as the piece comes
    double tap_at = -1; // a tap on the board at this time (it turns the piece)
    double hold_at = -1;
    double hold_for = 0; // a touch resting on a monster from hold_at for this long
    double drops_at;     // when the timer drops the piece
};

TEST(Clock_Held, TheDropTimerWaitsForAHintToBeReadAndForAHeldMonster) {
    const double limit = 5;
    const std::vector<Clock_Case> cases = {
        {"nothing said: the piece's own time", false, -1, -1, 0, limit},
        {"a hint nobody touches: its 3 s", true, -1, -1, 0, limit + GM_ControlCenter::Hint_Hold_Seconds},
        {"a hint read, then a tap at 1 s", true, 1.0, -1, 0, limit + 1.0},
        {"a tap with no hint up changes nothing", false, 1.0, -1, 0, limit},
        {"a monster held 0.9 s for its card", false, -1, 1.0, 0.9, limit + 0.9},
        {"a monster held 4 s", false, -1, 0.5, 4.0, limit + 4.0},
        {"a monster tapped to aim", false, -1, 1.0, 0.05, limit + 0.05},
        {"a hint, and a hold after it", true, -1, 4.0, 1.0,
         limit + GM_ControlCenter::Hint_Hold_Seconds + 1.0},
    };
    for (const Clock_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        GM_ControlCenter& gm = f.gm();
        if (!c.hint) gm.m_Settings.Set_Flag("hint.monster_2");
        Play_Setup play(f, {{1, 100}, {2, 100}});
        gm.m_Match.Drop_Limit = static_cast<float>(limit);
        gm.m_Match.Drop_Count = 0;
        const host::Vec3 monster =
            f.scene().ui_camera->World_To_Screen(gm.Block_Stage_GameObjectList[1]->World_Position());
        const double start = f.engine.Time();
        bool tapped = false, holding = false, held = false;
        double dropped = -1;
        while (f.engine.Time() - start < 15) {
            const double t = f.engine.Time() - start;
            if (c.tap_at >= 0 && !tapped && t >= c.tap_at) {
                f.backend.Touch(P::Began, 360, 400);
                f.backend.Run_Frame();
                f.backend.Touch(P::Ended, 360, 400);
                tapped = true;
            } else if (c.hold_at >= 0 && !held && t >= c.hold_at) {
                const bool lift = holding && t >= c.hold_at + c.hold_for;
                f.backend.Touch(!holding ? P::Began : lift ? P::Ended : P::Stationary, monster.x, monster.y);
                holding = true;
                held = lift;
            }
            f.backend.Run_Frame();
            if (gm.m_Match.State != GS::Game_Playing_BlockSelect) {
                dropped = f.engine.Time() - start;
                break;
            }
        }
        // Within three frames of when it is due (the step that drops comes after the one that fills the
        // count, and a frame holds at most two steps).
        EXPECT_NEAR(dropped, c.drops_at, 3.0 / 60) << "dropped at " << dropped;
        EXPECT_EQ(gm.m_Match.Drop_Count, 0) << "the drop sets the count back";
    }
}

// While the clock waits, the bar waits with it: it neither drains nor jumps.
TEST(Clock_Held, TheBarStandsStillWhileTheClockIsHeld) {
    Game_Fixture f;
    Play_Setup play(f, {{1, 100}, {2, 100}});
    GM_ControlCenter& gm = f.gm();
    gm.m_Match.Drop_Limit = 5;
    gm.m_Match.Drop_Count = 0;
    const host::Progress_Bar& bar = *f.scene().ui->Ingame->Timer_Bar->Get<host::Progress_Bar>();
    f.backend.Run_Frames(3);
    ASSERT_TRUE(gm.m_UI->Ingame->Hint->Active_Self());
    const float shown = bar.value;
    for (int frame = 0; frame < 120; ++frame) {
        f.backend.Run_Frame();
        EXPECT_EQ(bar.value, shown);
    }
}

} // namespace
