// One turn's resolution, a stepped routine started by a landing or by a monster skill.
//
// The road: find runs; while there are any, burst them, wait 0.6 s, clear and collapse, wait 0.5 s if a
// shape was cleared, and look again (a collapse may form new runs: a chain, still this turn). Then the
// combo bonus joins the damage, and after 0.5 s (when anything was cleared) the dead line is tested: a
// cell left in rows 0 to 2 loses the stage before any damage is dealt. Otherwise the target takes the
// damage; 0.45 s later a dead target hands the mark to the living monster of lowest slot (which takes
// nothing this turn), and when none lives the stage is won after another 0.5 s. A landing's turn then
// brings the next piece and starts the monsters' turn, which gives the player the state back; a skill's
// turn stops after the damage, so that the skill can go on. Every turn ends one frame after its last step.
#include "game/GM_ControlCenter.h"
#include "platform/ui/Sprite.h"
#include "util/GeneralClass.h"
#include "views/GM_UI.h"

namespace {

constexpr double Burst_Wait = 0.6;
constexpr double Collapse_Wait = 0.5;
constexpr double Test_Wait = 0.5;
constexpr double Damage_Wait = 0.45;
constexpr double Win_Wait = 0.5;

} // namespace

host::Routine GM_ControlCenter::Turn_Pass(bool Advance_Add_Score, bool Monsterskill_Check_Pass) {
    Check_Combo = 0;
    if (!Advance_Add_Score) {
        m_Block_Type_Calculate.Circle = 0;
        m_Block_Type_Calculate.Square = 0;
        m_Block_Type_Calculate.Triangle = 0;
    }
    bool cleared = false;

    while (!Block_Check()) {
        Block_Shake();
        co_await host::Wait_Seconds(Burst_Wait);
        cleared = Block_LeftMove();
        if (cleared) co_await host::Wait_Seconds(Collapse_Wait);
    }

    BlockDamage_Calculate_Combo();
    if (cleared) co_await host::Wait_Seconds(Test_Wait);

    bool lost = false;
    for (int i = 0; i < Width_AllBlock_Count * DeadLine; ++i)
        if (Block_All[static_cast<std::size_t>(i)].Block_Type != 0) lost = true;

    bool won = false;
    if (lost) {
        m_GameState = GameState::Game_Result_Lose;
    } else {
        for (;;) {
            const bool alive = Stage_Tile_Check();
            co_await host::Wait_Seconds(Damage_Wait);
            if (alive) break;
            int next = -1;
            for (int k = 0; k < m_Stage_Property.Tile_Monster_Number && next < 0; ++k)
                if (Block_Stage[static_cast<std::size_t>(k)].Life > 0) next = k;
            if (next < 0) {
                won = true;
                break;
            }
            Tile_Pivot_Index = next;
            Controller_Ingame& ingame = *m_UI->Ingame;
            if (auto* marker = ingame.Monster_PosList[static_cast<std::size_t>(next)]->Get<host::Sprite>())
                marker->color = GeneralClass::HexToColor("8700FFFF");
            ingame.Monster_PosEffectList[static_cast<std::size_t>(next)]->Set_Active(true);
        }
        if (won) {
            m_GameState = GameState::Game_Result_Win;
        } else if (!Monsterskill_Check_Pass) {
            Block_Make();
            Monster_Skill_Check();
        }
    }

    if (lost) {
        Game_Result(false);
    } else if (won) {
        co_await host::Wait_Seconds(Win_Wait);
        Game_Result(true);
    }
    co_await host::Next_Frame();
}
