// One monster's skill: the routine's frame, the dispatch on the skill number, and the skills that change
// cells in place or heal.
//
// Every skill starts from the monster's position in the frame of the effects. A skill that changes cells
// first picks them (the rules in game/rules/Skills.h, drawing from the game's generator), sends every
// flight at once, waits 0.8 s so that the flights arrive, and only then changes the cells, each with its
// "Magic" effect: the player sees which cells are hit before they turn. Skill 7 then resolves the board,
// because its new codes may have formed runs. The falling-cell skills (0, 2, 6, 15) are branches in
// Falling_Skills.cpp; any other number does nothing.
#include <string>

#include "game/GM_ControlCenter.h"
#include "game/rules/Skills.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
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
    Effect_Play("Tail", number, from, to, true);
}

void GM_ControlCenter::Skill_Set_Cell(int idx, int code) {
    m_Match.Board[idx] = static_cast<std::uint8_t>(code);
    Block_All.at(static_cast<std::size_t>(idx))
        .Block_GameObject->Get<Controller_Block>()
        ->SetSkin(Block_SpriteName(code));
}

void GM_ControlCenter::Show_Cell(int idx, int code) {
    Block_All.at(static_cast<std::size_t>(idx))
        .Block_GameObject->Get<Controller_Block>()
        ->SetSkin(Block_SpriteName(code));
}

void GM_ControlCenter::Skill_Disturb(int idx) {
    Effect_Play("Magic", 4, Board_Cell_Position(idx), {0, 0, 0}, true);
    Skill_Set_Cell(idx, Rules::Code::Disturb);
}

host::Routine GM_ControlCenter::Monster_Skill(int idx, int skillNumber, int skillPower) {
    const host::Vec3 targetPos = Monster_Position(idx);
    host::Random& random = m_Match.Random;

    switch (skillNumber) {
    case 0:
    case 2:
    case 6:
    case 15:
        co_await Monster_Skill_Falling(skillNumber, skillPower, targetPos);
        co_return;

    case 1:
    case 3:
    case 8:
    case 12:
    case 14: {
        // Shape cells become obstacles.
        const Rules::Board& board = m_Match.Board;
        Rules::Skill_Cells cells;
        if (skillNumber == 1)
            cells = Rules::Pick_From_Top(board, skillPower, random);
        else if (skillNumber == 3)
            cells = Rules::Highest_Tops(board, skillPower);
        else if (skillNumber == 8)
            cells = Rules::Lowest_In_Column(board, skillPower, random).Cells;
        else if (skillNumber == 12)
            cells = Rules::Column_Run_From_Top(board, skillPower, random);
        else
            cells = Rules::Column_Tops(board);
        for (int c : cells)
            Skill_Flight(targetPos, Board_Cell_Position(c), 4);
        co_await host::Wait_Seconds(Flight_Seconds);
        for (int c : cells)
            Skill_Disturb(c);
        co_return;
    }

    case 4: {
        // The preview's cells become obstacles: they come with the piece after the current one.
        const int reach = std::min(Rules::Preview_Reach(skillPower), static_cast<int>(Block_Next.size()));
        for (int j = 0; j < reach; ++j)
            if (Block_Next[static_cast<std::size_t>(j)].Block_GameObject->Active_Self())
                Skill_Flight(targetPos, Next_Cell_Position(j), 4);
        co_await host::Wait_Seconds(Flight_Seconds);
        for (int j = 0; j < reach; ++j) {
            if (m_Match.Preview[j] == Rules::Code::Empty) continue;
            Effect_Play("Magic", 4, Next_Cell_Position(j), {0, 0, 0}, true);
            m_Match.Preview[j] = Rules::Code::Disturb;
            Block_Next[static_cast<std::size_t>(j)].Block_GameObject->Get<Controller_Block>()->SetSkin(
                Block_SpriteName(Rules::Code::Disturb));
        }
        co_return;
    }

    case 5: {
        // The monster heals itself, never above the life it started with.
        co_await host::Wait_Seconds(Heal_Seconds);
        Monster_Slot& slot = m_Match.Monsters[static_cast<std::size_t>(idx)];
        const host::Color colour = Heal_Colour(slot.Type);
        const int amount = slot.Life + skillPower > slot.Life_Max ? slot.Life_Max - slot.Life : skillPower;
        Text_Send("+ " + std::to_string(amount), 50, targetPos, targetPos + host::Vec3{0, 20, 0}, colour,
                  false, "Center");
        slot.Life += amount;
        if (auto* tile = Block_Stage_GameObjectList[static_cast<std::size_t>(idx)]->Get<Controller_Tile>())
            if (tile->Character_Life) tile->Character_Life->text = std::to_string(slot.Life);
        co_return;
    }

    case 7: {
        // Shape cells get new codes (an obstacle among them); the runs they form clear at once.
        const Rules::Recolour picks = Rules::Pick_From_Bottom(m_Match.Board, skillPower, random);
        for (int k = 0; k < picks.Cells.Size(); ++k)
            Skill_Flight(targetPos, Board_Cell_Position(picks.Cells[k]), picks.Codes[k]);
        co_await host::Wait_Seconds(Flight_Seconds);
        for (int k = 0; k < picks.Cells.Size(); ++k) {
            Effect_Play("Magic", picks.Codes[k], Board_Cell_Position(picks.Cells[k]), {0, 0, 0}, true);
            Skill_Set_Cell(picks.Cells[k], picks.Codes[k]);
        }
        co_await Turn_Pass(Match_Rules::Turn_Kind::Skill);
        co_return;
    }

    default:
        co_return;
    }
}
