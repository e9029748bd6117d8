// Saving and restoring the player record.
//
// The record is written as a whole, crash-safely, by GeneralClass::Data_Save: after each stage result,
// after the first tutorial and when the player quits (the three callers of DataSave). Two saves may run
// at once (a result and then quitting at once); each writes the whole record and the later one wins.
//
// The one subtle point: a quit waits for the write. A write that fails keeps the game running, so the
// player is not sent away believing the progress was kept.
#include "game/GM_ControlCenter.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Save_File.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace {
constexpr std::string_view Player_File_Name = "PlayerData.dat";
}

host::Routine GM_ControlCenter::DataSave(bool quit, std::string dataName) {
    if (!Release_Version_Game) {
        if (quit) m_Engine.Request_Quit();
        co_return;
    }
    if (!dataName.empty()) {
        host::Log::Warning("nothing is saved under the name '" + dataName + "'");
        co_return;
    }
    if (!GeneralClass::Data_Save(m_Save_Location, Player_File_Name, m_PlayerProperty)) co_return;
    co_await host::Next_Frame();
    if (quit) m_Engine.Request_Quit();
}

void GM_ControlCenter::PlayerData_Load() {
    m_PlayerProperty = Player_Property();
    Player_File_Load loaded =
        Restore_Player_File(GeneralClass::AndroidPath(m_Save_Location, Player_File_Name));
    m_PlayerProperty.Copy(loaded.record);
    PlayerData_Notice = std::move(loaded.notice);
}

std::optional<std::string> GM_ControlCenter::Take_PlayerData_Notice() {
    std::optional<std::string> notice = std::move(PlayerData_Notice);
    PlayerData_Notice.reset();
    return notice;
}
