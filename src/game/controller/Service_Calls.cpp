// The games service and analytics: sign-in at start-up, milestone achievements and the leaderboard of
// reached stages after wins, the service's own screens, sign-out; and the events by token.
//
// Reports and screens go out only while signed in (googleLogin), which a sign-in answer sets and a
// sign-out clears at once: the lobby then shows the sign-in control, and a win says that it was not
// reported. The service keeps the player's sign-out across runs, so start-up does not sign them in again
// until they sign in themselves. The answers arrive on the main thread, later than the call.
#include "base/Log.h"
#include "game/GM_ControlCenter.h"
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

void GM_ControlCenter::Google_Login_At_Start() {
    if (m_GamesService && m_GamesService->Signed_Out_By_Player()) {
        Google_Show_Signed_In(false);
        return;
    }
    Google_Login();
}

void GM_ControlCenter::Google_Login_Answer(bool success) {
    if (!success) host::Log::Warning("Authentication failed!");
    Google_Show_Signed_In(success);
}

void GM_ControlCenter::Google_Show_Signed_In(bool signedIn) {
    googleLogin = signedIn;
    if (m_UI && m_UI->Lobby) {
        if (m_UI->Lobby->Google_LogIn) m_UI->Lobby->Google_LogIn->Set_Active(signedIn);
        if (m_UI->Lobby->Goolge_LogOut) m_UI->Lobby->Goolge_LogOut->Set_Active(!signedIn);
    }
}

void GM_ControlCenter::Google_SendMessageToGoogle(const std::string& name, const std::string& id, int score) {
    if (!googleLogin || !m_GamesService) return;
    if (name == "LeaderBoard") {
        m_GamesService->Report_Score(score, id, [score](bool ok) {
            if (ok) host::Log::Info("Score report success, score: " + std::to_string(score));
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
    if (!m_GamesService) return;
    m_GamesService->Sign_Out();
    Google_Show_Signed_In(false);
}
