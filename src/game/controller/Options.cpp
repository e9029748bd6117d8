// The option page, quitting with a last save, the information pages, and the frame-time text.
//
// Opening the page pauses play: the state becomes Game_Pause until the back stack is emptied, which
// restores Game_Playing_BlockSelect. The page opens only while the player holds a piece, so a landing, a
// turn, a skill, the tutorial or the result screen is never interrupted. In the lobby (its own state is
// Game_Pause, in which nothing of play acts) the lobby's option control opens it too; there it offers no
// way back to stage 1, since no stage is running.
//
// Save and Quit ends the program once the record is written. A browser's page cannot end itself: there
// the same control saves and goes back to the lobby, where Continue resumes the stage that was left.
#include <cstdio>

#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Option_Page(bool open) {
    bool in_lobby = m_GameMode == GameMode::Game_Menu && m_Match.State == GameState::Game_Pause;
    if (m_Match.State != GameState::Game_Playing_BlockSelect && !in_lobby) return;
    if (open) {
        option_State = GameState::Game_Playing_BlockSelect;
        m_Match.State = GameState::Game_Pause;
        Sound_Switch(Sound_Change::Reapply);
        if (auto* page = m_UI->Option_Page->Get<Controller_Option>()) {
            if (page->Back_Stage_Button)
                page->Back_Stage_Button->Set_Active(m_GameMode == GameMode::Game_Ingame);
            if (page->Lobby_Button) page->Lobby_Button->Set_Active(m_GameMode == GameMode::Game_Ingame);
        }
        m_UI->Option_Page->Set_Active(true);
        BackSpace(m_UI->Option_Page);
    } else {
        BackSpace(nullptr);
    }
}

void GM_ControlCenter::GameQuit() {
    Match_Keep_As_Left();
    // Nothing of the stage plays on while the game closes; where it stays open the stage waits, paused.
    if (m_Engine.Services().can_quit) m_Stage_Routines.Cancel();
    host::Let_Run(DataSave(true, ""));
}

void GM_ControlCenter::Quit_Done() {
    if (m_Engine.Services().can_quit) return m_Engine.Request_Quit();
    // A page cannot close itself: the player is back in the lobby, every panel closed, and the stage
    // left waits for Continue.
    if (m_GameMode == GameMode::Game_Ingame) return Lobby_Return();
    for (host::Node* panel : BackSpace_List)
        panel->Set_Active(false);
    BackSpace_List.clear();
}

namespace {

// An address short enough for one line of the notice: a local page by its path, a long one by its
// end, where the page's name is.
std::string Short_Address(std::string address) {
    constexpr std::size_t Most = 44;
    const std::string local = "file://";
    if (address.rfind(local, 0) == 0) address = address.substr(local.size());
    if (address.size() <= Most) return address;
    std::string tail = address.substr(address.size() - (Most - 3));
    const std::size_t slash = tail.find('/', 1);
    if (slash != std::string::npos) tail = tail.substr(slash);
    return "..." + tail;
}

} // namespace

void GM_ControlCenter::Open_Info(const std::string& name) {
    const char* page = name == "Service"   ? "TermsofService.html"
                       : name == "Private" ? "PrivacyPolicy.html"
                                           : nullptr;
    if (!page || m_InfoAddress.empty()) return;
    std::string address = m_InfoAddress;
    if (address.back() != '/') address += '/';
    address += page;
    host::Log::Info("information page: " + address);
    const bool opened = m_Engine.Services().open_address && m_Engine.Services().open_address(address);
    // Without a browser the control would seem dead: say so, and where the page is.
    if (!opened) Show_Toast("No web browser could open the page.\nIt is at " + Short_Address(address));
}

std::string GM_ControlCenter::FrameCheck() {
    double d = m_Engine.Delta_Time();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", d * 1000.0, d > 0 ? 1.0 / d : 0.0);
    return text;
}
