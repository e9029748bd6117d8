// Cells and their names.
//
// A cell's code lives in the match; its look is the skin of the same name on the cell's skeleton
// (views/Board_View.h). Every change of a code goes with a change of the look through these operations
// or the board view, so the two never disagree. Piece and preview cells are hidden while empty; board
// cells are always shown.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "views/Controller_Block.h"

std::string GM_ControlCenter::Block_SpriteName(int idx) {
    return Board_View::Code_Name(idx);
}

void GM_ControlCenter::Block_Init(int idx) {
    m_Match.Board[idx] = Rules::Code::Empty;
    m_Board.Show_Empty_Cell(idx);
}

void GM_ControlCenter::Block_CurrentSetting(int idx, int block_type) {
    Block_Property& cell = m_Board.Block_Current[static_cast<std::size_t>(idx)];
    cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(block_type));
    cell.Block_GameObject->Set_Active(true);
    m_Match.Piece[idx] = static_cast<std::uint8_t>(block_type);
}

void GM_ControlCenter::Block_NextSetting(int idx) {
    Block_Property& cell = m_Board.Block_Next[static_cast<std::size_t>(idx)];
    Match_Rules::Draw_Preview_Cell(m_Match, idx, Rules_Setup());
    cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(m_Match.Preview[idx]));
    cell.Block_GameObject->Set_Active(true);
}
