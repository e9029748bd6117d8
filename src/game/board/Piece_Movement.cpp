// Steering the piece: sideways steps, quarter turns, the landing guides, and the burst on found runs.
//
// The piece stands over the dead-line rows and never moves down step by step: Block_Move("Down") drops
// it at once. Only the board's edges limit a step or a turn, never the board's cells (the rules in
// game/rules/Piece.h decide both). Every command but "Down" ends with the guides redrawn and sound
// effect 0, also when the edge refuses it, so the player hears and sees every key press. A turn that
// leaves a filled column off the board is pushed back by one full sideways step, which has its own
// redraw and sound.
//
// A guide is a board cell's overlay sprite showing the shape faintly. Whether a cell's overlay shows
// "Box" is also what tells a guide search that the cell is still free, so the old guides go first.
#include "game/GM_ControlCenter.h"
#include "game/rules/Piece.h"
#include "platform/ui/Sprite.h"
#include "views/Controller_Block.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

constexpr float Guide_Opacity = 0.3f;

Rules::Piece Piece_Codes(const std::vector<GM_ControlCenter::Block_Property>& cells) {
    Rules::Piece p;
    for (int i = 0; i < Rules::Piece::Size; ++i)
        p[i] = static_cast<std::uint8_t>(cells[static_cast<std::size_t>(i)].Block_Type);
    return p;
}

host::Sprite* Overlay(const GM_ControlCenter::Block_Property& cell) {
    host::Node* node = cell.Block_GameObject->Get<Controller_Block>()->Block_sprite;
    return node ? node->Get<host::Sprite>() : nullptr;
}

} // namespace

void GM_ControlCenter::Block_Move(const std::string& direction) {
    if (m_GameState != GameState::Game_Playing_BlockSelect) return;
    if (direction == "Right" || direction == "Left") {
        const Rules::Side side = direction == "Right" ? Rules::Side::Right : Rules::Side::Left;
        if (!Rules::Can_Step(Piece_Codes(Block_Current), Block_Pivot_Index, side)) {
            Arrow_Indicate(true);
            m_Sound->Audio_Play_Effect(0);
            return;
        }
        const int step = side == Rules::Side::Right ? 1 : -1;
        Block_Pivot_Index += step;
        Block_Pivot_Pos += step;
        m_PoolManager->Block_Current_Tris->local_position = {
            Block_PixelSize * static_cast<float>(Block_Pivot_Pos), Block_PixelSize, 0};
        Arrow_Indicate(true);
        m_Sound->Audio_Play_Effect(0);
    } else if (direction == "Down") {
        Block_Down();
        BlockDown.Timer_Check = 0;
    } else if (direction == "Rotation") {
        Block_Rotation();
        Arrow_Indicate(true);
        m_Sound->Audio_Play_Effect(0);
    }
}

void GM_ControlCenter::Block_Rotation() {
    const Rules::Piece turned = Rules::Rotate(Piece_Codes(Block_Current));
    for (int i = 0; i < Rules::Piece::Size; ++i) {
        Block_Property& cell = Block_Current[static_cast<std::size_t>(i)];
        cell.Block_Type = turned[i];
        if (turned[i] != 0) {
            cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(turned[i]));
            cell.Block_GameObject->Set_Active(true);
        } else {
            cell.Block_GameObject->Set_Active(false);
        }
    }
    switch (Rules::Rotation_Push(turned, Block_Pivot_Index)) {
    case Rules::Push::Right:
        Block_Move("Right");
        break;
    case Rules::Push::Left:
        Block_Move("Left");
        break;
    case Rules::Push::None:
        break;
    }
}

void GM_ControlCenter::Arrow_Indicate(bool init) {
    if (init) Arrow_Init();
    // A cell that already shows a guide is not free: the search sees it as filled.
    Rules::Board board;
    for (std::size_t i = 0; i < Block_All.size(); ++i) {
        const host::Sprite* overlay = Overlay(Block_All[i]);
        const bool guide = overlay && overlay->name != "Box";
        board.Cells[i] = static_cast<std::uint8_t>(guide ? Rules::Code::Disturb : Block_All[i].Block_Type);
    }
    Rules::Guide_List guides;
    Rules::Find_Guides(board, Piece_Codes(Block_Current), Block_Pivot_Index, guides);
    for (const Rules::Guide& g : guides) {
        Block_Property& cell = Block_All[static_cast<std::size_t>(g.Index)];
        if (host::Sprite* overlay = Overlay(cell)) {
            overlay->name = Block_SpriteName(g.Code);
            overlay->alpha = Guide_Opacity;
        }
        Arrow_GameObject.push_back(cell);
    }
}

void GM_ControlCenter::Arrow_Init() {
    for (const Block_Property& guide : Arrow_GameObject) {
        const Block_Property& cell = Block_All[static_cast<std::size_t>(guide.Block_Index)];
        if (host::Sprite* overlay = Overlay(cell)) {
            overlay->name = "Box";
            overlay->alpha = 1;
        }
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin(Block_SpriteName(cell.Block_Type));
    }
    Arrow_GameObject.clear();
}

void GM_ControlCenter::Block_Shake() {
    const std::size_t count = Block_Clear.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Block_Property& cell = Block_All[static_cast<std::size_t>(Block_Clear[k])];
        if (cell.Block_Type != 0)
            Effect_Play("Block", 9, cell.Block_GameObject->local_position, {0, 0, 0}, k + 1 == count);
    }
}
