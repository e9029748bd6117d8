// The monsters' turn: after every player turn that has not decided the stage, each living monster counts
// one turn towards the skill it prepares, in slot order, and uses it once the count has reached the
// skill's turn count. A skill runs to its end (flights, waits, falls, its own turn resolution) before the
// next monster is looked at, so at most one skill runs at a time; monsters that are not due cost no wait.
//
// The subtle point is the end. Skills 7 and 15 resolve the board themselves, and that resolution may kill
// the last monster and put the result screen up. The monsters' turn then stops and leaves the decided
// state alone: handing the piece back there would let input and the drop timer act under the result.
//
// A monster that prepares no skill (its Select_Number names -1, or lies beyond its lists, which happens
// when a kind without skills takes over a slot from one with more) counts nothing and keeps its label.
#include <string>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"

namespace {

bool Decided(GM_ControlCenter::GameState s) {
    return s == GM_ControlCenter::GameState::Game_Result_Win ||
           s == GM_ControlCenter::GameState::Game_Result_Lose;
}

void Show_Count(GM_ControlCenter::Stage_Block_Property& slot, int turns) {
    if (auto* tile = slot.Block_GameObject->Get<Controller_Tile>())
        if (tile->Character_Skill_Count) tile->Character_Skill_Count->text = std::to_string(turns);
}

} // namespace

host::Vec3 GM_ControlCenter::Monster_Position(int idx) const {
    const host::Node& node = *Block_Stage.at(static_cast<std::size_t>(idx)).Block_GameObject;
    return m_UICamera->World_To_Local(node.World_Position());
}

bool GM_ControlCenter::Monster_Skill_Ready(const Stage_Block_Property& slot) const {
    const int s = slot.Skill_Info.Select_Number;
    if (s < 0) return false;
    const auto u = static_cast<std::size_t>(s);
    return u < slot.Skill.size() && u < slot.Skill_Power.size() && u < slot.Skill_Turn.size() &&
           slot.Skill[u] != -1;
}

void GM_ControlCenter::Monster_Skill_Effect_Check() {}

void GM_ControlCenter::Monster_Skill_Effect_Init() {}

host::Routine GM_ControlCenter::Monster_Skill_Check() {
    Monster_Skill_Effect_Check();
    for (int i = 0; i < m_Stage_Property.Tile_Monster_Number; ++i) {
        Stage_Block_Property& slot = Block_Stage[static_cast<std::size_t>(i)];
        if (slot.Life <= 0 || !Monster_Skill_Ready(slot)) continue;
        const auto s = static_cast<std::size_t>(slot.Skill_Info.Select_Number);
        slot.Skill_Info.CoolTime += 1;
        if (slot.Skill_Info.CoolTime >= slot.Skill_Turn[s]) {
            co_await Monster_SkillUse(i, slot.Skill[s], slot.Skill_Power[s]);
            // The slot record lives as long as the controller: it is safe to use after the wait.
            slot.Skill_Info.CoolTime = 0;
            slot.Skill_Info.Select_Number = m_Engine.Rng().Range(0, static_cast<int>(slot.Skill.size()));
            if (Monster_Skill_Ready(slot))
                Show_Count(slot, slot.Skill_Turn[static_cast<std::size_t>(slot.Skill_Info.Select_Number)]);
            if (Decided(m_GameState)) co_return;
        } else {
            Show_Count(slot, slot.Skill_Turn[s] - slot.Skill_Info.CoolTime);
        }
    }
    m_GameState = GameState::Game_Playing_BlockSelect;
}

host::Routine GM_ControlCenter::Monster_SkillUse(int idx, int skillNumber, int skillPower) {
    m_GameState = GameState::Game_Playing_BlockCheck;
    const host::Vec3 pos = Monster_Position(idx);
    Effect_Play("Tile", 4, pos, {0, 0, 0}, true);
    // The monster rears up while it acts, and settles back into its idle loop when the skill is over.
    host::Node* node = Block_Stage[static_cast<std::size_t>(idx)].Block_GameObject;
    Controller_Tile* tile = node->Get<Controller_Tile>();
    Controller_Character* character = tile ? tile->m_character : nullptr;
    if (character) character->AnimationPlay("attack", false);
    co_await Monster_Skill(idx, skillNumber, skillPower);
    if (character) character->AnimationPlay("animation", true);
}
