// Steering the piece: sideways steps, quarter turns, the drop and the landing guides.
//
// The piece stands over the dead-line rows and never moves down step by step: Block_Move("Down") drops
// it at once, and its turn plays (Turn_Pass of the rules' Turn::Drop: the landing, the chain, the damage,
// the next piece and the monsters' turn). Only the board's edges limit a step or a turn, never the board's
// cells (the rules in rules/Piece.h decide both). Every command but "Down" ends with the guides redrawn and
// sound effect 0, also when the edge refuses it, so the player hears and sees every key press. A turn that
// leaves a filled column off the board is pushed back by one full sideways step, which has its own
// redraw and sound.
//
// A guide is a board cell of the match's guide list, shown by the cell's overlay sprite with the shape
// drawn faintly (views/Board_View.h). A cell that already is a guide is not free for another one, so the
// old guides go first.
#include "game/GM_ControlCenter.h"
#include "rules/Piece.h"
#include "views/Controller_Block.h"
#include "views/GM_Sound.h"

void GM_ControlCenter::Block_Move(std::string_view direction) {
    if (const std::optional<Piece_Command> command = Rules::Command_Named(direction)) Block_Move(*command);
}

void GM_ControlCenter::Block_Move(Piece_Command command) {
    if (m_Match.State != GameState::Game_Playing_BlockSelect || !Rules::Moves_Piece(command)) return;
    // A turn's push back onto the board is part of the turn, not an input of its own.
    if (m_Command_Depth == 0) Replay_Input(command);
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
        m_Board.Show_Pivot(m_Match.Pivot_Pos());
        Arrow_Indicate();
        m_Sound->Audio_Play_Effect(0);
        return;
    }
    case Piece_Command::Down:
        ++m_Stage_Turns;
        m_Stage_Routines.Run([this] { return Turn_Pass(Match_Rules::Turn::Drop()); });
        return;
    case Piece_Command::Rotation:
        Block_Rotation();
        Arrow_Indicate();
        m_Sound->Audio_Play_Effect(0);
        return;
    case Piece_Command::Target0: // aiming is Change_Tile_Pivot's, refused above
    case Piece_Command::Target1:
    case Piece_Command::Target2:
        return;
    }
}

void GM_ControlCenter::Block_Rotation() {
    const Rules::Piece turned = Rules::Rotate(m_Match.Piece);
    m_Match.Piece = turned;
    for (int i = 0; i < Rules::Piece::Size; ++i) {
        Block_Property& cell = m_Board.Block_Current[static_cast<std::size_t>(i)];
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
    m_Board.Show_Guides(m_Match.Guides);
}

void GM_ControlCenter::Arrow_Init() {
    m_Board.Clear_Guides(m_Match.Guides, m_Match.Board);
    m_Match.Guides.Clear();
}
