// The player's input: once per frame the run-start event, the piece's gestures and keys, and the back
// key with its stack of open panels.
//
// The back stack holds the panels in the order they were opened (the record panel in the lobby; the
// tutorial or the option page in play); the back key closes the last one, and in play an empty stack
// gives the option page. Closing the last panel in play restores the state of play the page took away.
//
// Away from the game (the window in the background or minimised) the sound is silent and, in play, the
// option page opens as soon as the player holds the piece, so that its drop timer never runs while
// nobody is there. Coming back gives the sound its setting again; the page stays until it is closed.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/audio/Mixer.h"
#include "views/GM_UI.h"

unsigned GM_ControlCenter::Phases() const {
    return host::Phase_Update;
}

void GM_ControlCenter::Update(float) {
    if (!adjust_Finish && m_Analytics && m_Analytics->Is_Enabled()) {
        Analytics_Event(m_AnalyticsTokens.run_start);
        adjust_Finish = true;
    }
    Away_Check();
    if (m_Engine.Input().Key_Down(host::Key::Escape)) BackSpace(nullptr);
}

void GM_ControlCenter::Away_Check() {
    if (m_Engine.Input().focused) {
        if (m_Away) {
            m_Away = false;
            Sound_Switch(false);
        }
        return;
    }
    m_Away = true;
    // The page opens in the first frame that allows it: a landing, a turn or the banner runs on, and the
    // page comes up as soon as the piece is the player's again.
    if (m_GameMode == GameMode::Game_Ingame && m_GameState == GameState::Game_Playing_BlockSelect)
        Option_Page(true);
    m_Engine.Audio().Set_Master_Volume(0);
}

void GM_ControlCenter::On_Touch_Check(bool check) {
    if (!check) {
        Touch_Check = false;
        return;
    }
    const auto& touches = m_Engine.Input().touches;
    if (touches.empty()) return;
    OriginPos_Init = OriginPos = {touches.front().x, touches.front().y, 0};
    Touch_Check = true;
}

void GM_ControlCenter::BackSpace(host::Node* nextOpen) {
    if (nextOpen) {
        BackSpace_List.push_back(nextOpen);
        return;
    }
    if (BackSpace_List.empty()) {
        if (m_GameMode == GameMode::Game_Menu) {
            m_UI->Lobby->Record->Set_Active(true);
            BackSpace_List.push_back(m_UI->Lobby->Record);
        } else if (m_GameMode == GameMode::Game_Ingame) {
            Option_Page(true);
        }
        return;
    }
    if (m_GameMode != GameMode::Game_Menu && m_GameMode != GameMode::Game_Ingame) return;
    BackSpace_List.back()->Set_Active(false);
    BackSpace_List.pop_back();
    if (m_GameMode == GameMode::Game_Ingame && BackSpace_List.empty()) m_GameState = option_State;
}
