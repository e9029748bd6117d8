// The monster slots above the board: their set-up at the start of a stage, the target, and the damage
// step at the end of a turn.
//
// A stage fills slots 0 .. Monster_Count - 1 with monsters drawn by the rules (rules/Monster_Draw.h,
// whose order of draws a seed depends on; the server's check of a replay draws there too). Every slot
// has a marker under it: violet under the target, yellow under a living monster, grey under an empty
// slot or a dead one; the bobbing arrow shows only over the target. Each slot's view is a button
// that aims at it (bound once, when the slots are made: Game_Init); Change_Tile_Pivot refuses a slot
// without a living monster.
//
// The damage step is the turn's (Match_Rules::Stage_Tile_Check, Rules::Hit_Target on the account); what is
// shown follows from its answer: the new life, the "-D" text in the colour of the monster's shape and,
// when the target dies, its death effect, its node hidden and its marker grey.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "rules/Damage.h"
#include "rules/Monster_Draw.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

namespace {

constexpr const char* Target_Marker = "8700FFFF";
constexpr const char* Living_Marker = "FFF800FF";
const host::Color Empty_Marker{0.5f, 0.5f, 0.5f, 1};

// The colour of a monster's damage numbers; "no colour" for a type without a shape.
host::Color Damage_Text_Color(int type) {
    switch (type) {
    case 1:
        return GeneralClass::HexToColor("FFF800FF");
    case 2:
        return GeneralClass::HexToColor("FF4F4FFF");
    case 3:
        return GeneralClass::HexToColor("68FF00FF");
    default:
        return {0, 0, 0, 0};
    }
}

void Mark_Slot(Controller_Ingame& ingame, int slot, host::Color color, bool target) {
    const auto k = static_cast<std::size_t>(slot);
    if (auto* sprite = ingame.Monster_PosList[k]->Get<host::Sprite>()) sprite->color = color;
    ingame.Monster_PosEffectList[k]->Set_Active(target);
}

} // namespace

void GM_ControlCenter::Stage_Block_Init_Setting() {
    Match_Rules::Draw_Monsters(m_Match, m_Stage_Property, m_DataLoad);
    for (int k = 0; k < Monster_Slots; ++k)
        Monster_Show(k);
}

void GM_ControlCenter::Monster_Show(int slot) {
    const auto k = static_cast<std::size_t>(slot);
    const Monster_Slot& s = m_Match.Monsters[k];
    host::Node& view = *Block_Stage_GameObjectList[k];
    const bool living = slot < m_Match.Monster_Count && s.Life > 0;
    const bool target = living && slot == m_Match.Target;
    Mark_Slot(*m_UI->Ingame, slot,
              target   ? GeneralClass::HexToColor(Target_Marker)
              : living ? GeneralClass::HexToColor(Living_Marker)
                       : Empty_Marker,
              target);
    view.Set_Active(living);
    if (slot >= m_Match.Monster_Count) return;
    auto* tile = view.Get<Controller_Tile>();
    tile->Character_Life->text = std::to_string(s.Life);
    const bool skilled = !s.Skill.empty() && s.Skill[0] != -1;
    tile->Character_Skill_Count->Owner().Set_Active(skilled);
    const auto select = static_cast<std::size_t>(s.Select_Number);
    if (skilled && s.Select_Number >= 0 && select < s.Skill_Turn.size())
        tile->Character_Skill_Count->text = std::to_string(s.Skill_Turn[select] - s.CoolTime);
    if (!living) return;
    const std::string name = Block_SpriteName(s.Type);
    tile->Background_Effect_Switch(name);
    tile->m_character->ReplaceSkel(name);
}

void GM_ControlCenter::Change_Tile_Pivot(int idx) {
    if (m_Match.State != GameState::Game_Playing_BlockSelect) return;
    // A touch can only reach a living monster's button; a scripted call may name any slot, and a slot
    // that holds no monster cannot become the target.
    if (idx < 0 || idx >= Monster_Slots) return;
    if (m_Match.Monsters[static_cast<std::size_t>(idx)].Life <= 0) return;
    Replay_Input(Rules::Aim_At(idx));
    Controller_Ingame& ingame = *m_UI->Ingame;
    Mark_Slot(ingame, m_Match.Target, GeneralClass::HexToColor(Living_Marker), false);
    m_Match.Target = idx;
    Mark_Slot(ingame, m_Match.Target, GeneralClass::HexToColor(Target_Marker), true);
}

void GM_ControlCenter::Show_Hit(const Match_Rules::Step& step) {
    const Monster_Slot& s = m_Match.Monsters.at(static_cast<std::size_t>(step.Slot));
    host::Node& view = *Block_Stage_GameObjectList.at(static_cast<std::size_t>(step.Slot));
    const host::Vec3 P = m_UICamera->World_To_Local(view.World_Position());
    const host::Color color = Damage_Text_Color(s.Type);
    const Rules::Target_Hit& hit = step.Hit;

    auto* tile = view.Get<Controller_Tile>();
    std::string text = "-";
    text += std::to_string(hit.Damage);
    const host::Vec3 rise = P + host::Vec3{0, 30, 0};
    if (hit.Alive) {
        if (hit.Damage > 0) {
            tile->Character_Life->text = std::to_string(s.Life);
            Text_Send(text, 50, P, rise, color, false, Text_Alignment::Center);
        }
    } else {
        tile->Character_Life->text = std::to_string(s.Life);
        Effect_Play(Effect_Kind::Tile, s.Type, P, host::Vec3{}, true);
        view.Set_Active(false);
        Text_Send(text, 50, P, rise, color, false, Text_Alignment::Center);
        Mark_Slot(*m_UI->Ingame, step.Slot, Empty_Marker, false);
    }
}

void GM_ControlCenter::Show_Retarget(int slot) {
    Mark_Slot(*m_UI->Ingame, slot, GeneralClass::HexToColor(Target_Marker), true);
}
