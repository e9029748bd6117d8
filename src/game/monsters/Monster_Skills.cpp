// The monsters' turn on the monsters' views. The rules' turn counts, plans and plays every skill
// (rules/Turn.h); here each monster shows its side of it: the turns left before its skill beside it, its
// rearing up (with the skill's starting effect) while it acts, the amount of a heal in the colour of its
// shape, its settling back into its idle loop, and the count of the next skill it prepares.
#include <string>

#include "game/GM_ControlCenter.h"
#include "platform/text/Label.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"

namespace {

host::Color Heal_Colour(int type) {
    switch (type) {
    case 3:
        return GeneralClass::HexToColor("42CB52FF");
    case 2:
        return GeneralClass::HexToColor("FF6363FF");
    case 1:
        return GeneralClass::HexToColor("1EB7F1FF");
    default:
        return GeneralClass::HexToColor("FFFFFFFF");
    }
}

Controller_Character* Character(const GM_ControlCenter& gm, int slot) {
    Controller_Tile* tile =
        gm.Block_Stage_GameObjectList[static_cast<std::size_t>(slot)]->Get<Controller_Tile>();
    return tile ? tile->m_character : nullptr;
}

} // namespace

host::Vec3 GM_ControlCenter::Monster_Position(int idx) const {
    const host::Node& node = *Block_Stage_GameObjectList.at(static_cast<std::size_t>(idx));
    return m_UICamera->World_To_Local(node.World_Position());
}

void GM_ControlCenter::Show_Count(int slot, int turns) {
    if (auto* tile = Block_Stage_GameObjectList[static_cast<std::size_t>(slot)]->Get<Controller_Tile>())
        if (tile->Character_Skill_Count) tile->Character_Skill_Count->text = std::to_string(turns);
}

void GM_ControlCenter::Show_Skill_Begin(const Match_Rules::Step& step) {
    if (m_Watch.skill) m_Watch.skill(step.Slot, step.Skill);
    Effect_Play(Effect_Kind::Tile, 4, Monster_Position(step.Slot), {0, 0, 0}, true);
    if (Controller_Character* character = Character(*this, step.Slot))
        character->AnimationPlay("attack", false);
}

void GM_ControlCenter::Show_Heal(const Match_Rules::Turn& turn) {
    const int slot = turn.Last().Slot;
    const Monster_Slot& monster = m_Match.Monsters[static_cast<std::size_t>(slot)];
    const host::Vec3 at = Monster_Position(slot);
    Text_Send("+ " + std::to_string(turn.Effect().Heal), 50, at, at + host::Vec3{0, 20, 0},
              Heal_Colour(monster.Type), false, Text_Alignment::Center);
    if (auto* tile = Block_Stage_GameObjectList[static_cast<std::size_t>(slot)]->Get<Controller_Tile>())
        if (tile->Character_Life) tile->Character_Life->text = std::to_string(monster.Life);
}

void GM_ControlCenter::Show_Skill_End(int slot) {
    if (Controller_Character* character = Character(*this, slot)) character->AnimationPlay("animation", true);
}
