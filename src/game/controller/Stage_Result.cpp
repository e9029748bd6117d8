// The stage result and the records.
#include "game/GM_ControlCenter.h"
#include "platform/text/Label.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Show_Record(bool show) {
    if (!show) {
        BackSpace(nullptr);
        return;
    }
    Controller_Lobby& lobby = *m_UI->Lobby;
    lobby.Record_Text->text = "Clear Stage\n" + std::to_string(m_PlayerProperty.Level_Max) +
                              "\n\nHigh Score\n" + std::to_string(m_PlayerProperty.Score_Max);
    lobby.Record->Set_Active(true);
    BackSpace(lobby.Record);
}

void GM_ControlCenter::Game_Result(bool) {
    // The result screen comes with the stage flow; the turn has already set the state of the result.
}
