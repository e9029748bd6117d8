// Clearing the runs a check found, and the collapse of the columns.
//
// In this order: the board shakes; each cell of the runs bursts, and each shape among them sends a trail
// to the targeted monster and, 0.7 s later, its arrival there; the combo numbers show over the runs'
// first cells; the obstacles beside the runs burst and go; then every column falls so that no empty cell
// stays below a filled one. What is cleared and where each cell falls is the rule of
// Rules::Clear_And_Collapse on the match's board; here the views show what it did. Only the burst of the
// list's last position carries sound (a crossing cell listed last gives no sounding burst at all). The
// cells move at once: the turn's waits around the call give the effects their time.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "rules/Collapse.h"
#include "views/Controller_Block.h"
#include "views/Controller_Shake.h"
#include "views/GM_UI.h"

namespace {

constexpr float Shake_Time = Match_Rules::Jolt_Seconds;
constexpr float Shake_Amount = 0.015f;

} // namespace

bool GM_ControlCenter::Block_LeftMove() {
    if (auto* shake = m_PoolManager->Block_Tris->Get<Controller_Shake>()) {
        // The jolts are the match's draws, made now; the shake plays them back step by step.
        std::vector<host::Vec3> jolts(
            static_cast<std::size_t>(Match_Rules::Jolt_Steps(m_Engine.Fixed_Step())));
        Match_Rules::Draw_Jolt(m_Match, static_cast<int>(jolts.size()), jolts.data());
        shake->Play_Jolts(Shake_Time, Shake_Amount, std::move(jolts));
    }
    host::Node* target = Block_Stage_GameObjectList[static_cast<std::size_t>(m_Match.Target)];
    const host::Vec3 world = target->World_Position();
    const host::Vec3 P = m_UICamera ? m_UICamera->World_To_Local(world) : world;

    Rules::Check_Result listed;
    for (int x : Block_Clear)
        listed.Clear.Push(static_cast<std::uint8_t>(x));
    for (int x : Block_Disturb_Clear)
        listed.Disturb.Push(static_cast<std::uint8_t>(x));
    Rules::Clear_Result cleared;
    const bool result = Match_Rules::Clear_Lines(m_Match, listed, cleared);

    for (const Rules::Cleared_Cell& c : cleared.Cells) {
        const host::Vec3 L = Board_Cell_Position(c.Index);
        Effect_Play(Effect_Kind::Block, c.Code, L, {0, 0, 0}, c.Sound);
        if (Rules::Is_Shape(c.Code)) {
            Effect_Play(Effect_Kind::Tail, c.Code, L, P, true);
            Invoke_Effect_Stock_Jelly(Effect_Kind::Stock, c.Code, P, c.Sound);
        }
        Show_Empty_Cell(c.Index);
    }
    Block_Clear.clear();

    for (const Combo_Text& combo : Combo_ScoreList)
        Text_Send("[b]x" + std::to_string(combo.Combo_Idx) + "[/b]", 50, combo.Combo_Pos, combo.Combo_Pos,
                  {1, 1, 1, 1}, true, Text_Alignment::Kept);

    for (const Rules::Cleared_Cell& d : cleared.Disturbs) {
        Block_All[static_cast<std::size_t>(d.Index)].Block_GameObject->Get<Controller_Block>()->SetSkin(
            "Box");
        Effect_Play(Effect_Kind::Block, 4, Board_Cell_Position(d.Index), {0, 0, 0}, d.Sound);
    }

    for (const Rules::Cell_Move& m : cleared.Moves) {
        Block_All[static_cast<std::size_t>(m.To)].Block_GameObject->Get<Controller_Block>()->SetSkin(
            Block_SpriteName(m.Code));
        Block_All[static_cast<std::size_t>(m.From)].Block_GameObject->Get<Controller_Block>()->SetSkin("Box");
    }
    return result;
}
