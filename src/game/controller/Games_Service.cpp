// The games service and analytics: sign-in at start-up, milestone achievements and the leaderboard of
// reached stages after wins, the service's own screens, sign-out; and the events by token.
//
// Reports and screens go out only while signed in (googleLogin), which changes only with a sign-in
// answer: after a sign-out the game goes on as if signed in until the next answer. The answers arrive on
// the main thread, later than the call.
#include "game/GM_ControlCenter.h"
#include "platform/Log.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Analytics_Event(const std::string& token) {
    if (m_Analytics) m_Analytics->Track_Event(token);
}

void GM_ControlCenter::InitiatePlayGames() {
    if (!m_GamesService) return;
    m_GamesService->Initialize();
    m_GamesService->Enable_Debug_Log(true);
    m_GamesService->Activate();
}

void GM_ControlCenter::Google_Login() {
    if (!m_GamesService) return;
    host::Weak<GM_ControlCenter> self(this);
    m_GamesService->Authenticate([self](bool success) {
        if (GM_ControlCenter* gm = self.Get()) gm->Google_Login_Answer(success);
    });
}

void GM_ControlCenter::Google_Login_Answer(bool success) {
    googleLogin = success;
    if (!success) host::Log::Warning("Authentication failed!");
    if (m_UI && m_UI->Lobby) {
        if (m_UI->Lobby->Google_LogIn) m_UI->Lobby->Google_LogIn->Set_Active(success);
        if (m_UI->Lobby->Goolge_LogOut) m_UI->Lobby->Goolge_LogOut->Set_Active(!success);
    }
}

void GM_ControlCenter::Google_SendMessageToGoogle(const std::string& name, const std::string& id, int score) {
    if (!googleLogin || !m_GamesService) return;
    if (name == "LeaderBoard") {
        m_GamesService->Report_Score(score, id, [score](bool ok) {
            if (ok) host::Log::Info("Score report success\n score: " + std::to_string(score));
        });
    } else if (name == "Achievement") {
        m_GamesService->Report_Progress(id, 100.0, [](bool ok) {
            if (ok) host::Log::Info("Achievement report success.");
        });
    }
}

void GM_ControlCenter::Google_ShowToGoogleBoard(const std::string& name) {
    if (!googleLogin || !m_GamesService) return;
    if (name == "LeaderBoard") {
        Analytics_Event(m_AnalyticsTokens.leaderboard_opened);
        m_GamesService->Show_Leaderboard_UI();
    } else if (name == "Achievement") {
        m_GamesService->Show_Achievements_UI();
    }
}

void GM_ControlCenter::Google_LogOut() {
    if (m_GamesService) m_GamesService->Sign_Out();
}
