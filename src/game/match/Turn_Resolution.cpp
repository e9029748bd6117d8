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
#include "rules/Turn.h"
#include "util/GeneralClass.h"
#include "views/GM_UI.h"

namespace {

constexpr double Burst_Wait = 0.6;
constexpr double Collapse_Wait = 0.5;
constexpr double Test_Wait = 0.5;
constexpr double Damage_Wait = 0.45;
constexpr double Win_Wait = 0.5;

} // namespace

host::Routine GM_ControlCenter::Turn_Pass(Match_Rules::Turn_Kind kind) {
    Match_Rules::Begin_Turn(m_Match);
    bool cleared = false;

    while (!Block_Check()) {
        Block_Shake();
        co_await host::Wait_Seconds(Burst_Wait);
        cleared = Block_LeftMove();
        if (cleared) Clear_Buzz();
        if (cleared) co_await host::Wait_Seconds(Collapse_Wait);
    }

    BlockDamage_Calculate_Combo();
    if (cleared) co_await host::Wait_Seconds(Test_Wait);

    const bool lost = Rules::Dead_Zone_Filled(m_Match.Board);

    bool won = false;
    if (lost) {
        m_Match.State = GameState::Game_Result_Lose;
    } else {
        for (;;) {
            const bool alive = Stage_Tile_Check();
            co_await host::Wait_Seconds(Damage_Wait);
            if (alive) break;
            const int next = Match_Rules::Next_Living(m_Match);
            if (next < 0) {
                won = true;
                break;
            }
            m_Match.Target = next;
            Controller_Ingame& ingame = *m_UI->Ingame;
            if (auto* marker = ingame.Monster_PosList[static_cast<std::size_t>(next)]->Get<host::Sprite>())
                marker->color = GeneralClass::HexToColor("8700FFFF");
            ingame.Monster_PosEffectList[static_cast<std::size_t>(next)]->Set_Active(true);
        }
        if (won) {
            m_Match.State = GameState::Game_Result_Win;
        } else if (kind == Match_Rules::Turn_Kind::Landing) {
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
