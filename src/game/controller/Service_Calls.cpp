// The games service and analytics: sign-in at start-up, milestone achievements and the leaderboard of
// reached stages after wins, the service's own screens, sign-out; and the events by token.
//
// Reports and screens go out only while signed in (googleLogin), which a sign-in answer sets and a
// sign-out clears at once: the lobby then shows the sign-in control, and a win says that it was not
// reported. The service keeps the player's sign-out across runs, so start-up does not sign them in again
// until they sign in themselves. The answers arrive on the main thread, later than the call.
//
// A service that ranks what it checked (the games server) also keeps runs: the game asks it for a run's
// seed at every new run, gives it each stage's replay as the stage ends, and when play goes on from the
// lobby takes back the match the run left, so that the stages it plays follow on from the ones the
// service has. The local service keeps none: the match is then left exactly as it was.
#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/Match_Bytes.h"
#include "platform/text/Label.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Analytics_Event(const std::string& token) {
    // The player's own switch (the settings' "Send usage data") comes before the deployment's.
    if (m_Analytics && m_Settings.Usage_Data)
        m_Analytics->Track_Event(token, m_GameMode == GameMode::Game_Ingame ? m_Match.Stage + 1 : 0);
}

void GM_ControlCenter::Run_Begin(int stage) {
    // The service itself says whether it keeps runs now: a game begun in the frames before its sign-in
    // answer has come is still a run of the player who signed in.
    if (!m_GamesService || !Release_Version_Game) return;
    if (std::optional<std::uint64_t> seed = m_GamesService->Begin_Run(stage)) {
        // A run begins on a new game's match, whatever the last run left in it; only the state of play
        // stays that of the screen it begins from.
        Match fresh;
        fresh.State = m_Match.State;
        fresh.Random.Seed(*seed);
        m_Match = std::move(fresh);
        m_Run_Seed = *seed;
    }
}

void GM_ControlCenter::Run_Carry_On(int stage) {
    if (!m_GamesService || !Release_Version_Game) return;
    std::optional<Games_Service::Run_Carry> carry = m_GamesService->Carry_On(stage);
    if (!carry) return Run_Begin(stage);
    try {
        const Match_Expect expect{m_Tables_Hash, static_cast<int>(m_DataLoad.Stage_PropertyList.size())};
        Match left = Match_From_Bytes(carry->match, expect);
        // A run left at a loss goes on as a retry does: the damage waiting is gone and the continue is on
        // offer again.
        if (left.State == GameState::Game_Result_Lose) {
            left.Account = {};
            left.Continue_Offer = true;
        }
        m_Match = std::move(left);
        m_Run_Seed = carry->seed;
    } catch (const Match_Bytes_Error& e) {
        host::Log::Warning(std::string("games service: the run cannot go on: ") + e.what());
        Run_Begin(stage);
    }
}

void GM_ControlCenter::Stage_Report(bool win) {
    if (!googleLogin || !m_GamesService || !Release_Version_Game) return;
    const std::string note =
        m_GamesService->Report_Stage(m_Replay ? m_Replay->File() : std::filesystem::path(),
                                     Match_To_Bytes(m_Match, m_Tables_Hash), m_Match.Stage, win);
    if (win && !note.empty()) {
        m_UI->Result->Report_Note->text = note;
        m_UI->Result->Report_Note->Owner().Set_Active(true);
    }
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

void GM_ControlCenter::Delete_Account() {
    if (!m_GamesService) return;
    Show_Toast("Deleting your account...");
    host::Weak<GM_ControlCenter> self(this);
    m_GamesService->Delete_Account([self](bool deleted, const std::string& sentence) {
        GM_ControlCenter* gm = self.Get();
        if (!gm) return;
        if (deleted) gm->Google_Show_Signed_In(false); // signed out with it
        gm->Settings_Show();
        gm->Show_Toast(sentence);
    });
}
