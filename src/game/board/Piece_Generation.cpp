// The next piece and the preview.
//
// Every piece is the same L of three cells, each with its own random shape: two side by side and the
// third under the left one. The preview holds it in its cells 0, 1 and 2; Block_Make moves it one column
// to the right into the piece grid (cells 1, 2 and 4), puts the piece back at its start over board
// columns 3 and 4, draws the following piece into the preview and shows the new piece's landing guides.
// Neither operation asks whether the piece still fits: a full board ends the stage in the turn, before a
// new piece could be needed.
#include "game/GM_ControlCenter.h"
#include "views/Controller_Block.h"
#include "views/GM_UI.h"

namespace {

void Show_Preview(GM_ControlCenter& gm) {
    for (std::size_t j = 0; j < gm.Block_Next.size(); ++j) {
        host::Node& view = *gm.Block_Next[j].Block_GameObject;
        const int code = gm.m_Match.Preview[static_cast<int>(j)];
        view.Get<Controller_Block>()->SetSkin(GM_ControlCenter::Block_SpriteName(code));
        if (j < 3) view.Set_Active(true); // the next piece's cells; the others keep their look
    }
}

} // namespace

void GM_ControlCenter::Block_NextMake() {
    Match_Rules::Next_Preview(m_Match, Rules_Setup());
    Show_Preview(*this);
}

void GM_ControlCenter::Block_Make() {
    Arrow_Init();
    Match_Rules::Make_Piece(m_Match, Rules_Setup());
    for (Block_Property& cell : Block_Current) {
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin("Box");
        cell.Block_GameObject->Set_Active(false);
    }
    Show_Pivot();
    for (int i : {1, 2, 4}) {
        host::Node& view = *Block_Current[static_cast<std::size_t>(i)].Block_GameObject;
        view.Get<Controller_Block>()->SetSkin(Block_SpriteName(m_Match.Piece[i]));
        view.Set_Active(true);
    }
    Show_Preview(*this);
    Show_Guides();
}
