// Damage from the runs to the targeted monster.
//
// Each run credits its damage (3, 4 or 5 by length) to the shape of its first cell and leaves a combo
// entry at that cell for the text shown when it clears. When the turn has no more runs, the number of
// its runs becomes a bonus (2 runs 2, 3 or more 4) that is added to every shape that dealt damage, and
// the whole moves into the match's account, which the monster check deals out. The arrival of a cleared cell
// at the monster is shown 0.7 s after the clear, before the damage step of the turn (at least 1.0 s later).
#include "game/GM_ControlCenter.h"
#include "platform/Routine.h"
#include "rules/Damage.h"

namespace {

constexpr double Arrival_Delay = 0.7;

} // namespace

void GM_ControlCenter::BlockDamage_Calculate_Combo() {
    Match_Rules::End_Chain(m_Match);
}

host::Routine GM_ControlCenter::Invoke_Effect_Stock_Jelly(Effect_Kind kind, int option, host::Vec3 targetPos,
                                                          bool sound) {
    co_await host::Wait_Seconds(Arrival_Delay);
    Effect_Play(kind, option, targetPos, {0, 0, 0}, sound);
}
