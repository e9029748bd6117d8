// The operations that the screens' controls and the animations invoke by name, with their parameters by
// position: GameStart, Select_RewardAD, Show_Tutorial, Show_Record, Option_Page, Sound_Switch, Text_Off,
// GameQuit, BackSpace, Open_Info, Google_Login, Google_ShowToGoogleBoard, Google_LogOut, Game_Stage_Next,
// Back_Stage, and Change_Tile_Pivot for the monster slots' buttons. Each enters the table with the
// definition of its operation.
#include "game/GM_ControlCenter.h"

bool GM_ControlCenter::Call(std::string_view method, const host::Args& args) {
    static const auto table = host::Method_Table<GM_ControlCenter>();
    return table.Call(*this, method, args);
}
