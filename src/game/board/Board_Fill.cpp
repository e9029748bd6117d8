// A stage's starting board.
//
// The layout and the draws are the board rules' (rules/Fill.h): obstacles first, then the random
// cells in the layout's order, each shape redrawn while it would start the stage with a run. Here the
// codes go into the match and the cells take the skins of their codes.
#include "game/GM_ControlCenter.h"
#include "rules/Fill.h"

void GM_ControlCenter::Block_All_Init() {
    Rules::Fill_Board(m_Match.Board, m_Stage_Property.Map_Property, m_Match.Random, Block_Type_Number);
    for (std::size_t i = 0; i < m_Board.Block_All.size(); ++i)
        m_Board.Show_Cell(static_cast<int>(i), m_Match.Board[static_cast<int>(i)]);
}

int GM_ControlCenter::Consecutive_Block_Check(int idx) {
    return Rules::Consecutive_Block_Check(m_Match.Board, idx, m_Match.Random, Block_Type_Number);
}
