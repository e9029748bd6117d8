// The next piece and the preview at a stage's start.
//
// Every piece is the same L of three cells, each with its own random shape: two side by side and the
// third under the left one. The preview holds it in its cells 0, 1 and 2; Block_Make moves it one column
// to the right into the piece grid (cells 1, 2 and 4), puts the piece back at its start over board
// columns 3 and 4, draws the following piece into the preview and shows the new piece's landing guides
// (the rules' Match_Rules::Block_Make, which the turn also takes after every turn that goes on). A cell
// of the piece or the preview shows while it holds a shape (the preview's cells 3 to 5 never do).
#include "game/GM_ControlCenter.h"

void GM_ControlCenter::Block_NextMake() {
    Match_Rules::Next_Preview(m_Match, Rules_Setup());
    m_Board.Show_Preview(m_Match.Preview);
}

void GM_ControlCenter::Block_Make() {
    const Rules::Guide_List gone = m_Match.Guides;
    Match_Rules::Block_Make(m_Match, Rules_Setup());
    m_Board.Show_Made_Piece(m_Match, gone);
}
