// Steering the piece: sideways steps, quarter turns, the landing guides, and the burst on found runs.
//
// The piece stands over the dead-line rows and never moves down step by step: Block_Move("Down") drops
// it at once. Only the board's edges limit a step or a turn, never the board's cells (the rules in
// rules/Piece.h decide both). Every command but "Down" ends with the guides redrawn and sound
// effect 0, also when the edge refuses it, so the player hears and sees every key press. A turn that
// leaves a filled column off the board is pushed back by one full sideways step, which has its own
// redraw and sound.
//
// A guide is a board cell of the match's guide list, shown by the cell's overlay sprite with the shape
// drawn faintly. A cell that already is a guide is not free for another one, so the old guides go first.
#include "game/GM_ControlCenter.h"
#include "platform/ui/Sprite.h"
#include "rules/Piece.h"
#include "views/Controller_Block.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

constexpr float Guide_Opacity = 0.3f;

host::Sprite* Overlay(const GM_ControlCenter::Block_Property& cell) {
    host::Node* node = cell.Block_GameObject->Get<Controller_Block>()->Block_sprite;
    return node ? node->Get<host::Sprite>() : nullptr;
}

} // namespace

std::optional<GM_ControlCenter::Piece_Command> GM_ControlCenter::Piece_Command_Named(std::string_view name) {
    if (name == "Right") return Piece_Command::Right;
    if (name == "Left") return Piece_Command::Left;
    if (name == "Down") return Piece_Command::Down;
    if (name == "Rotation") return Piece_Command::Rotation;
    return std::nullopt;
}

void GM_ControlCenter::Block_Move(std::string_view direction) {
    if (const std::optional<Piece_Command> command = Piece_Command_Named(direction)) Block_Move(*command);
}

void GM_ControlCenter::Block_Move(Piece_Command command) {
    if (m_Match.State != GameState::Game_Playing_BlockSelect) return;
    // A turn's push back onto the board is part of the turn, not an input of its own.
    if (m_Command_Depth == 0) Replay_Input(Replay_Act(command));
    ++m_Command_Depth;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{m_Command_Depth};
    switch (command) {
    case Piece_Command::Right:
    case Piece_Command::Left: {
        const Rules::Side side = command == Piece_Command::Right ? Rules::Side::Right : Rules::Side::Left;
        if (!Rules::Can_Step(m_Match.Piece, m_Match.Pivot, side)) {
            Arrow_Indicate();
            m_Sound->Audio_Play_Effect(0);
            return;
        }
        m_Match.Pivot += side == Rules::Side::Right ? 1 : -1;
        Show_Pivot();
        Arrow_Indicate();
        m_Sound->Audio_Play_Effect(0);
        return;
    }
    case Piece_Command::Down: {
        const host::Routine_Scope in_stage(m_Stage_Routines);
        ++m_Stage_Turns;
        Block_Down();
        m_Match.Drop_Count = 0;
        return;
    }
    case Piece_Command::Rotation:
        Block_Rotation();
        Arrow_Indicate();
        m_Sound->Audio_Play_Effect(0);
        return;
    }
}

void GM_ControlCenter::Show_Pivot() {
    m_PoolManager->Block_Current_Tris->local_position = {
        Block_PixelSize * static_cast<float>(m_Match.Pivot_Pos()), Block_PixelSize, 0};
}

void GM_ControlCenter::Block_Rotation() {
    const Rules::Piece turned = Rules::Rotate(m_Match.Piece);
    m_Match.Piece = turned;
    for (int i = 0; i < Rules::Piece::Size; ++i) {
        Block_Property& cell = Block_Current[static_cast<std::size_t>(i)];
        if (turned[i] != 0) {
            cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(turned[i]));
            cell.Block_GameObject->Set_Active(true);
        } else {
            cell.Block_GameObject->Set_Active(false);
        }
    }
    switch (Rules::Rotation_Push(turned, m_Match.Pivot)) {
    case Rules::Push::Right:
        Block_Move(Piece_Command::Right);
        break;
    case Rules::Push::Left:
        Block_Move(Piece_Command::Left);
        break;
    case Rules::Push::None:
        break;
    }
}

void GM_ControlCenter::Arrow_Indicate() {
    Arrow_Init();
    Match_Rules::Mark_Guides(m_Match);
    Show_Guides();
}

void GM_ControlCenter::Show_Guides() {
    for (const Rules::Guide& g : m_Match.Guides)
        if (host::Sprite* overlay = Overlay(Block_All[static_cast<std::size_t>(g.Index)])) {
            overlay->name = Block_SpriteName(g.Code);
            overlay->alpha = Guide_Opacity;
        }
}

void GM_ControlCenter::Arrow_Init() {
    for (const Rules::Guide& guide : m_Match.Guides) {
        const Block_Property& cell = Block_All[static_cast<std::size_t>(guide.Index)];
        if (host::Sprite* overlay = Overlay(cell)) {
            overlay->name = "Box";
            overlay->alpha = 1;
        }
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(m_Match.Board[guide.Index]));
    }
    m_Match.Guides.Clear();
}

void GM_ControlCenter::Block_Shake() {
    const std::size_t count = Block_Clear.size();
    for (std::size_t k = 0; k < count; ++k) {
        const int idx = Block_Clear[k];
        if (m_Match.Board[idx] != Rules::Code::Empty)
            Effect_Play(Effect_Kind::Block, 9, Board_Cell_Position(idx), {0, 0, 0}, k + 1 == count);
    }
}
