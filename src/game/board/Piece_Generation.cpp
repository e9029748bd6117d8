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

void GM_ControlCenter::Block_NextMake() {
    Block_Number = 3;
    for (Block_Property& cell : Block_Next) {
        cell.Block_Type = 0;
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin("Box");
    }
    Block_NextSetting(0);
    Block_NextSetting(1);
    Block_NextSetting(2);
}

void GM_ControlCenter::Block_Make() {
    for (Block_Property& cell : Block_Current) {
        cell.Block_Type = 0;
        cell.Block_GameObject->Get<Controller_Block>()->SetSkin("Box");
        cell.Block_GameObject->Set_Active(false);
    }
    Block_Pivot_Pos = -1;
    Block_Pivot_Index = static_cast<int>(static_cast<float>(Width_AllBlock_Count) * 0.5f) - 1;
    m_PoolManager->Block_Current_Tris->local_position = {
        Block_PixelSize * static_cast<float>(Block_Pivot_Pos), Block_PixelSize, 0};
    Block_CurrentSetting(1, Block_Next[0].Block_Type);
    Block_CurrentSetting(2, Block_Next[1].Block_Type);
    Block_CurrentSetting(4, Block_Next[2].Block_Type);
    Block_NextMake();
    Arrow_Indicate(true);
}
