// The monster slots. Until the slots' own operations are here, only the damage step: the target takes
// the turn's damage (its own shape counted double) and dies when that reaches its life.
#include "game/GM_ControlCenter.h"
#include "game/rules/Damage.h"

bool GM_ControlCenter::Stage_Tile_Check() {
    Stage_Block_Property& s = Block_Stage[static_cast<std::size_t>(Tile_Pivot_Index)];
    Rules::Shape_Damage account{m_Block_Type.Circle, m_Block_Type.Triangle, m_Block_Type.Square};
    const Rules::Target_Hit hit = Rules::Hit_Target(s.Type, s.Life, account);
    Stage_Score += hit.Damage;
    s.Life = hit.Life;
    if (!hit.Alive && s.Block_GameObject) s.Block_GameObject->Set_Active(false);
    m_Block_Type.Circle = m_Block_Type.Triangle = m_Block_Type.Square = 0;
    return hit.Alive;
}
