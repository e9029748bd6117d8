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

void Show_Count(host::Node& view, int turns) {
    if (auto* tile = view.Get<Controller_Tile>())
        if (tile->Character_Skill_Count) tile->Character_Skill_Count->text = std::to_string(turns);
}

} // namespace

host::Vec3 GM_ControlCenter::Monster_Position(int idx) const {
    const host::Node& node = *Block_Stage_GameObjectList.at(static_cast<std::size_t>(idx));
    return m_UICamera->World_To_Local(node.World_Position());
}

host::Routine GM_ControlCenter::Monster_Skill_Check() {
    for (int i = 0; i < m_Match.Monster_Count; ++i) {
        Monster_Slot& slot = m_Match.Monsters[static_cast<std::size_t>(i)];
        host::Node& view = *Block_Stage_GameObjectList[static_cast<std::size_t>(i)];
        if (slot.Life <= 0 || !slot.Skill_Ready()) continue;
        const auto s = static_cast<std::size_t>(slot.Select_Number);
        if (Match_Rules::Count_Skill(m_Match, i)) {
            co_await Monster_SkillUse(i, slot.Skill[s], slot.Skill_Power[s]);
            // The match lives as long as the controller: the slot is safe to use after the wait.
            Match_Rules::Skill_Done(m_Match, i);
            if (slot.Skill_Ready())
                Show_Count(view, slot.Skill_Turn[static_cast<std::size_t>(slot.Select_Number)]);
            if (Decided(m_Match.State)) co_return;
        } else {
            Show_Count(view, slot.Skill_Turn[s] - slot.CoolTime);
        }
    }
    m_Match.State = GameState::Game_Playing_BlockSelect;
    Replay_Hand_Over();
    Match_Save(m_Match.State); // a turn boundary: the piece is the player's
}

host::Routine GM_ControlCenter::Monster_SkillUse(int idx, int skillNumber, int skillPower) {
    if (m_Watch.skill) m_Watch.skill(idx, skillNumber);
    m_Match.State = GameState::Game_Playing_BlockCheck;
    const host::Vec3 pos = Monster_Position(idx);
    Effect_Play(Effect_Kind::Tile, 4, pos, {0, 0, 0}, true);
    // The monster rears up while it acts, and settles back into its idle loop when the skill is over.
    host::Node* node = Block_Stage_GameObjectList[static_cast<std::size_t>(idx)];
    Controller_Tile* tile = node->Get<Controller_Tile>();
    Controller_Character* character = tile ? tile->m_character : nullptr;
    if (character) character->AnimationPlay("attack", false);
    co_await Monster_Skill(idx, skillNumber, skillPower);
    if (character) character->AnimationPlay("animation", true);
}
