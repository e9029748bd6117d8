// The next piece and the preview.
//
// Every piece is the same L of three cells, each with its own random shape: two side by side and the
// third under the left one. The preview holds it in its cells 0, 1 and 2; Block_Make moves it one column
// to the right into the piece grid (cells 1, 2 and 4), puts the piece back at its start over board
// columns 3 and 4, draws the following piece into the preview and shows the new piece's landing guides.
// A cell of the piece or the preview shows while it holds a shape (the preview's cells 3 to 5 never do).
// Neither operation asks whether the piece still fits: a full board ends the stage in the turn, before a
// new piece could be needed.
#include "game/GM_ControlCenter.h"
#include "views/Controller_Block.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Block_NextMake() {
    Match_Rules::Next_Preview(m_Match, Rules_Setup());
    Show_Preview();
}

void GM_ControlCenter::Block_Make() {
    Arrow_Init();
    Match_Rules::Make_Piece(m_Match, Rules_Setup());
    // Every cell off, then the new piece's three cells on (one without a shape stays off).
    for (Block_Property& cell : Block_Current) {
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin("Box");
        cell.Block_GameObject->Set_Active(false);
    }
    Show_Pivot();
    for (int i : {1, 2, 4}) {
        host::Node& view = *Block_Current[static_cast<std::size_t>(i)].Block_GameObject;
        view.Get<Controller_Block>()->SetSkin(Block_SpriteName(m_Match.Piece[i]));
        view.Set_Active(m_Match.Piece[i] != Rules::Code::Empty);
    }
    Show_Preview();
    Show_Guides();
}

namespace {

void Show_Cells(const std::vector<GM_ControlCenter::Block_Property>& views, const auto& codes) {
    for (std::size_t i = 0; i < views.size(); ++i) {
        const int code = codes[static_cast<int>(i)];
        views[i].Block_GameObject->Get<Controller_Block>()->SetSkin(GM_ControlCenter::Block_SpriteName(code));
        views[i].Block_GameObject->Set_Active(code != Rules::Code::Empty);
    }
}

} // namespace

void GM_ControlCenter::Show_Piece() {
    Show_Cells(Block_Current, m_Match.Piece);
    Show_Pivot();
}

void GM_ControlCenter::Show_Preview() {
    Show_Cells(Block_Next, m_Match.Preview);
}
