// A stage's starting board.
//
// The layout and the draws are the board rules' (game/rules/Fill.h): obstacles first, then the random
// cells in the layout's order, each shape redrawn while it would start the stage with a run. Here the
// codes go into the cell records and the cells take the skins of their codes.
#include "game/GM_ControlCenter.h"
#include "game/rules/Fill.h"
#include "platform/Engine.h"
#include "views/Controller_Block.h"

namespace {
Rules::Board Codes_Of(const std::vector<GM_ControlCenter::Block_Property>& cells) {
    Rules::Board b;
    for (std::size_t i = 0; i < cells.size() && i < b.Cells.size(); ++i)
        b.Cells[i] = static_cast<std::uint8_t>(cells[i].Block_Type);
    return b;
}
} // namespace

void GM_ControlCenter::Block_All_Init() {
    Rules::Board board;
    Rules::Fill_Board(board, m_Stage_Property.Map_Property, m_Engine.Rng(), Block_Type_Number);
    for (std::size_t i = 0; i < Block_All.size(); ++i) {
        Block_All[i].Block_Type = board.Cells[i];
        Block_All[i].Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(board.Cells[i]));
    }
}

int GM_ControlCenter::Consecutive_Block_Check(int idx) {
    return Rules::Consecutive_Block_Check(Codes_Of(Block_All), idx, m_Engine.Rng(), Block_Type_Number);
}
