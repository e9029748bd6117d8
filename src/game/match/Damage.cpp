// Damage from the runs to the targeted monster.
//
// Each run credits its damage (3, 4 or 5 by length) to the shape of its first cell and leaves a combo
// entry at that cell for the text shown when it clears. When the turn has no more runs, the number of
// its runs becomes a bonus (2 runs 2, 3 or more 4) that is added to every shape that dealt damage, and
// the whole moves into m_Block_Type, which the monster check deals out. The arrival of a cleared cell at
// the monster is shown 0.7 s after the clear, before the damage step of the turn (at least 1.0 s later).
#include "game/rules/Damage.h"
#include "game/GM_ControlCenter.h"
#include "platform/Routine.h"

namespace {

Rules::Shape_Damage Shapes(const GM_ControlCenter::Block_Type_Property& p) {
    return {p.Circle, p.Triangle, p.Square};
}

void Store(const Rules::Shape_Damage& d, GM_ControlCenter::Block_Type_Property& p) {
    p.Circle = d.Circle;
    p.Triangle = d.Triangle;
    p.Square = d.Square;
}

constexpr double Arrival_Delay = 0.7;

} // namespace

void GM_ControlCenter::BlockDamage_Calculate(const Block_Property& m_block_property, int damage) {
    Rules::Shape_Damage d = Shapes(m_Block_Type_Calculate);
    Rules::Credit_Damage(d, m_block_property.Block_Type, damage);
    Store(d, m_Block_Type_Calculate);
    Combo_ScoreList.emplace_back(Check_Combo, m_block_property.Block_GameObject->local_position);
}

void GM_ControlCenter::BlockDamage_Calculate_Combo() {
    Check_Combo = Rules::Combo_Bonus(Check_Combo);
    Rules::Shape_Damage account = Shapes(m_Block_Type);
    Rules::Add_Turn_Damage(Shapes(m_Block_Type_Calculate), Check_Combo, account);
    Store(account, m_Block_Type);
}

host::Routine GM_ControlCenter::Invoke_Effect_Stock_Jelly(std::string name, int option, host::Vec3 targetPos,
                                                          bool sound) {
    co_await host::Wait_Seconds(Arrival_Delay);
    Effect_Play(name, option, targetPos, {0, 0, 0}, sound);
}
