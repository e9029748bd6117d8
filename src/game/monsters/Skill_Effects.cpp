// One monster's skill: the routine that shows what the rules decide it does.
//
// Match_Rules::Plan_Skill picks the cells (drawing from the game's generator) at the skill's start. Every
// flight starts from the monster's position in the frame of the effects and is sent at once; after 0.8 s
// the flights have arrived and the cells change, each with its "Magic" effect: the player sees which cells
// are hit before they turn. A heal shows its amount after 0.5 s. Skills 7 and 15 then resolve the board,
// because their new codes may have formed runs. The falling cells are played in Falling_Skills.cpp; a
// skill number the rules know nothing of does nothing.
#include <string>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "rules/Piece.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"

namespace {

constexpr double Flight_Seconds = 0.8;
constexpr double Heal_Seconds = 0.5;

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

} // namespace

host::Vec3 GM_ControlCenter::Board_Cell_Position(int idx) const {
    return Block_All.at(static_cast<std::size_t>(idx)).Block_GameObject->local_position;
}

host::Vec3 GM_ControlCenter::Next_Cell_Position(int idx) const {
    const host::Node& view = *Block_Next.at(static_cast<std::size_t>(idx)).Block_GameObject;
    return m_UICamera->World_To_Local(view.World_Position());
}

void GM_ControlCenter::Skill_Flight(host::Vec3 from, host::Vec3 to, int number) {
    Effect_Play(Effect_Kind::Tail, number, from, to, true);
}

void GM_ControlCenter::Show_Cell(int idx, int code) {
    Block_All.at(static_cast<std::size_t>(idx))
        .Block_GameObject->Get<Controller_Block>()
        ->SetSkin(Block_SpriteName(code));
}

host::Routine GM_ControlCenter::Monster_Skill(int idx, int skillNumber, int skillPower) {
    using Kind = Match_Rules::Skill_Effect::Kind;
    const host::Vec3 targetPos = Monster_Position(idx);
    // The rules decide what the skill does, with all its draws; this routine shows it.
    const Match_Rules::Skill_Effect effect = Match_Rules::Plan_Skill(m_Match, idx, skillNumber, skillPower);

    switch (effect.What) {
    case Kind::Drop:
    case Kind::Column:
        co_await Monster_Skill_Falling(effect, targetPos);
        break;

    case Kind::Cells:
        for (int k = 0; k < effect.Cells.Size(); ++k)
            Skill_Flight(targetPos, Board_Cell_Position(effect.Cells[k]), effect.Codes[k]);
        co_await host::Wait_Seconds(Flight_Seconds);
        Match_Rules::Apply_Skill(m_Match, idx, effect);
        for (int k = 0; k < effect.Cells.Size(); ++k) {
            Effect_Play(Effect_Kind::Magic, effect.Codes[k], Board_Cell_Position(effect.Cells[k]), {0, 0, 0},
                        true);
            Show_Cell(effect.Cells[k], effect.Codes[k]);
        }
        break;

    case Kind::Preview:
        for (int j : effect.Cells)
            Skill_Flight(targetPos, Next_Cell_Position(j), 4);
        co_await host::Wait_Seconds(Flight_Seconds);
        Match_Rules::Apply_Skill(m_Match, idx, effect);
        for (int j : effect.Cells) {
            Effect_Play(Effect_Kind::Magic, 4, Next_Cell_Position(j), {0, 0, 0}, true);
            Block_Next[static_cast<std::size_t>(j)].Block_GameObject->Get<Controller_Block>()->SetSkin(
                Block_SpriteName(Rules::Code::Disturb));
        }
        break;

    case Kind::Heal: {
        co_await host::Wait_Seconds(Heal_Seconds);
        const Monster_Slot& slot = m_Match.Monsters[static_cast<std::size_t>(idx)];
        Text_Send("+ " + std::to_string(effect.Heal), 50, targetPos, targetPos + host::Vec3{0, 20, 0},
                  Heal_Colour(slot.Type), false, Text_Alignment::Center);
        Match_Rules::Apply_Skill(m_Match, idx, effect);
        if (auto* tile = Block_Stage_GameObjectList[static_cast<std::size_t>(idx)]->Get<Controller_Tile>())
            if (tile->Character_Life) tile->Character_Life->text = std::to_string(slot.Life);
        break;
    }

    case Kind::None:
        break;
    }

    if (effect.Resolves) co_await Turn_Pass(Match_Rules::Turn_Kind::Skill);
    // The guides follow the board the skill left, as the rules find them after every skill. Guides that
    // stay where they were are left alone: redrawing them would restart those cells' idle loops.
    if (m_Match.State != GameState::Game_Result_Win && m_Match.State != GameState::Game_Result_Lose) {
        Rules::Guide_List fresh;
        Rules::Find_Guides(m_Match.Board, m_Match.Piece, m_Match.Pivot, fresh);
        if (!(fresh == m_Match.Guides)) Arrow_Indicate();
    }
}
