// The operations that the screens' controls and the animations invoke by name.
#include "game/GM_ControlCenter.h"

// Runs the operation registered under `method` on this object and hands back what the table's call
// returns. The strings are the contract with the callers: renaming a member leaves them working as
// long as its string stays, while a new operation can't be reached through here until it has an
// entry.
bool GM_ControlCenter::Call(std::string_view method, const host::Args& args) {
    // Built on the first call only and shared by later ones. The entries are pointers to members,
    // not bound to an object, which is why the call below has to pass `*this`.
    static const auto table =
        host::Method_Table<GM_ControlCenter>()
            .Add("Sound_Switch", &GM_ControlCenter::Sound_Switch)
            .Add("Show_Record", &GM_ControlCenter::Show_Record)
            .Add("Option_Page", &GM_ControlCenter::Option_Page)
            .Add("BackSpace", &GM_ControlCenter::BackSpace)
            .Add("GameQuit", &GM_ControlCenter::GameQuit)
            .Add("Open_Info", &GM_ControlCenter::Open_Info)
            .Add("Settings_Page", &GM_ControlCenter::Settings_Page)
            .Add("Setting_Change", &GM_ControlCenter::Setting_Change)
            .Add("Name_Change", &GM_ControlCenter::Name_Change)
            .Add("Text_Off", &GM_ControlCenter::Text_Off)
            .Add("Google_Login", &GM_ControlCenter::Google_Login)
            .Add("Google_ShowToGoogleBoard", &GM_ControlCenter::Google_ShowToGoogleBoard)
            .Add("Google_LogOut", &GM_ControlCenter::Google_LogOut)
            // The stage flow and the monsters' buttons.
            .Add("GameStart", &GM_ControlCenter::GameStart)
            .Add("Select_RewardAD", &GM_ControlCenter::Select_RewardAD)
            .Add("Show_Tutorial", &GM_ControlCenter::Show_Tutorial)
            .Add("Lesson_Answer", &GM_ControlCenter::Lesson_Answer)
            .Add("Lesson_Aim", &GM_ControlCenter::Lesson_Aim)
            .Add("Game_Stage_Next", &GM_ControlCenter::Game_Stage_Next)
            .Add("Back_Stage", &GM_ControlCenter::Back_Stage)
            .Add("Ask_Confirm", &GM_ControlCenter::Ask_Confirm)
            .Add("Confirm_Answer", &GM_ControlCenter::Confirm_Answer)
            .Add("Back_Lobby", &GM_ControlCenter::Back_Lobby)
            .Add("Copy_Last_Replay", &GM_ControlCenter::Copy_Last_Replay)
            .Add("Change_Tile_Pivot", &GM_ControlCenter::Change_Tile_Pivot);
    // A monster's button is pressed by a touch (or the mouse, which is one).
    const Input_From from(*this, method == "Change_Tile_Pivot" ? Replay::Origin::Touch : m_Input_Origin);
    // `from` is a named local so that it outlives this call and is destroyed only after the
    // operation has returned; as an unnamed temporary it would be gone before the operation ran.
    // Operations other than Change_Tile_Pivot pass on the origin already in m_Input_Origin.
    return table.Call(*this, method, args);
}
