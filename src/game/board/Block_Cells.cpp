// Cells and their names.
//
// A cell's code lives in the match; its look is the skin of the same name on the cell's skeleton. Every
// change of a code goes with a change of the look through these operations or through
// Controller_Block.SetSkin with a name from Block_SpriteName, so the two never disagree. Piece and
// preview cells are hidden while empty; board cells are always shown.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/ui/Sprite.h"
#include "views/Controller_Block.h"

namespace {
Controller_Block& View(const GM_ControlCenter::Block_Property& cell) {
    return *cell.Block_GameObject->Get<Controller_Block>();
}
} // namespace

std::string GM_ControlCenter::Block_SpriteName(int idx) {
    static const char* const names[] = {"Box", "Circle", "Triangle", "Square", "Disturb"};
    if (idx < 0 || idx > 4) return "";
    return names[idx];
}

void GM_ControlCenter::Block_Init(int idx) {
    m_Match.Board[idx] = Rules::Code::Empty;
    Show_Empty_Cell(idx);
}

void GM_ControlCenter::Show_Empty_Cell(int idx) {
    Controller_Block& view = View(Block_All[static_cast<std::size_t>(idx)]);
    view.SetSkin("Box");
    if (view.Block_sprite)
        if (auto* s = view.Block_sprite->Get<host::Sprite>()) s->name = "Box";
}

void GM_ControlCenter::Block_CurrentSetting(int idx, int block_type) {
    Block_Property& cell = Block_Current[static_cast<std::size_t>(idx)];
    View(cell).SetSkin(Block_SpriteName(block_type));
    cell.Block_GameObject->Set_Active(true);
    m_Match.Piece[idx] = static_cast<std::uint8_t>(block_type);
}

void GM_ControlCenter::Block_NextSetting(int idx) {
    Block_Property& cell = Block_Next[static_cast<std::size_t>(idx)];
    Match_Rules::Draw_Preview_Cell(m_Match, idx, Rules_Setup());
    const int a = m_Match.Preview[idx];
    View(cell).SetSkin(Block_SpriteName(a));
    cell.Block_GameObject->Set_Active(true);
}
