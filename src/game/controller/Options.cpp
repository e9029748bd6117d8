// The option page, quitting with a last save, the information pages, and the frame-time text.
//
// Opening the page pauses play: the state becomes Game_Pause until the back stack is emptied, which
// restores Game_Playing_BlockSelect. The page opens only while the player holds a piece, so a landing, a
// turn, a skill, the tutorial or the result screen is never interrupted. In the lobby (its own state is
// Game_Pause, in which nothing of play acts) the lobby's option control opens it too; there it offers no
// way back to stage 1, since no stage is running.
#include <cstdio>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Option_Page(bool open) {
    bool in_lobby = m_GameMode == GameMode::Game_Menu && m_GameState == GameState::Game_Pause;
    if (m_GameState != GameState::Game_Playing_BlockSelect && !in_lobby) return;
    if (open) {
        option_State = GameState::Game_Playing_BlockSelect;
        m_GameState = GameState::Game_Pause;
        Sound_Switch(false);
        if (auto* page = m_UI->Option_Page->Get<Controller_Option>(); page && page->Back_Stage_Button)
            page->Back_Stage_Button->Set_Active(m_GameMode == GameMode::Game_Ingame);
        m_UI->Option_Page->Set_Active(true);
        BackSpace(m_UI->Option_Page);
    } else {
        BackSpace(nullptr);
    }
}

void GM_ControlCenter::GameQuit() {
    DataSave(true, "");
}

void GM_ControlCenter::Open_Info(const std::string& name) {
    const char* page = name == "Service"   ? "TermsofService.html"
                       : name == "Private" ? "PrivacyPolicy.html"
                                           : nullptr;
    if (!page || m_InfoAddress.empty()) return;
    std::string address = m_InfoAddress;
    if (address.back() != '/') address += '/';
    address += page;
    if (m_Engine.Services().open_address)
        m_Engine.Services().open_address(address);
    else
        host::Log::Info("information page: " + address);
}

std::string GM_ControlCenter::FrameCheck() {
    double d = m_Engine.Delta_Time();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", d * 1000.0, d > 0 ? 1.0 / d : 0.0);
    return text;
}
