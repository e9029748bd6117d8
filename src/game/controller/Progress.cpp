// The player's progress kept and told: questions before a step that cannot be undone, the way back to
// the lobby, the lobby's furthest stage, the result's new best with the next milestone, and short
// notices (a trophy reached, a page that no browser could open).
//
// A question is a panel on the back stack, so the back key answers Cancel. It asks before going back to
// stage 1 (from the option page or the result screen) and before a new game from the lobby once a
// further stage has been reached; each says what stays: the furthest stage. Answered Yes, the step runs
// exactly as it did without the question. The subtle point is the state of play under the result
// screen: the stack is empty there, so closing the question must give back the result's state (the
// option state is set to it), never the player's turn.
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

// The wins after which a trophy is reached (Level_Continued_Current after the win).
constexpr int Milestones[] = {10, 20, 40, 60, 80, 100, 200};

// The lobby's way on (Continue, once there is one, in the scene's colour of going on) and starting over
// beside it: their sizes, and Start's colour alone and beside Continue.
constexpr host::Vec3 Lobby_Major_Scale{1.15f, 1.15f, 1};
constexpr host::Vec3 Lobby_Minor_Scale{0.87f, 0.87f, 1};
constexpr host::Color Lobby_Go{0.30f, 0.80f, 0.50f, 1};
constexpr host::Color Lobby_Minor{0.30f, 0.56f, 0.95f, 1};

} // namespace

int GM_ControlCenter::Furthest_Stage() const {
    const int stages = static_cast<int>(m_DataLoad.Stage_PropertyList.size());
    return std::min(m_PlayerProperty.Level_Max + 1, std::max(stages, 1));
}

int GM_ControlCenter::Next_Milestone(int reached) {
    for (int m : Milestones)
        if (m > reached) return m;
    return 0;
}

void GM_ControlCenter::Lobby_Controls_Place() {
    Controller_Lobby& lobby = *m_UI->Lobby;
    const bool way_on = m_PlayerProperty.Level_Max != 0 || m_Resume_Match;
    if (way_on) {
        lobby.Game_Continue_Button->local_position = {100, -50, 0};
        lobby.Game_Start_Button->local_position = {-100, -50, 0};
        lobby.Game_Continue_Button->Set_Active(true);
        lobby.Game_Start_Button->Set_Active(true);
    } else {
        lobby.Game_Start_Button->local_position = {0, -50, 0};
        lobby.Game_Continue_Button->Set_Active(false);
    }
    // Once there is a way on, it is the large control in the colour of going on; starting over at stage
    // 1 is the smaller one beside it (still a thumb's size).
    lobby.Game_Start_Button->local_scale = way_on ? Lobby_Minor_Scale : host::Vec3{1, 1, 1};
    lobby.Game_Continue_Button->local_scale = Lobby_Major_Scale;
    if (auto* start = lobby.Game_Start_Button->Get<host::Sprite>())
        start->color = way_on ? Lobby_Minor : Lobby_Go;
    if (lobby.Record_Stars) lobby.Record_Stars->text = Stars_Text();
    if (lobby.Stage_Progress) {
        lobby.Stage_Progress->text = "Stage " + std::to_string(Furthest_Stage()) + " of " +
                                     std::to_string(m_DataLoad.Stage_PropertyList.size());
        if (m_Resume_Match)
            lobby.Stage_Progress->text +=
                "\nContinue resumes stage " + std::to_string(m_Resume_Match->Stage + 1);
    }
}

void GM_ControlCenter::Ask_Confirm(const std::string& step) {
    Controller_Confirm& c = *m_UI->Confirm;
    if (c.Owner().Active_Self()) return;
    const std::string stays = "Your furthest stage stays " + std::to_string(Furthest_Stage()) + ".";
    if (c.No_Label) c.No_Label->text = "Cancel";
    if (step == "GameStart") {
        if (m_GameMode != GameMode::Game_Menu) return;
        if (m_PlayerProperty.Level_Max == 0 && !m_Resume_Match) return GameStart(); // nothing to lose yet
        c.Text->text = "Start a new game at stage 1?\n" + stays + "\nContinue plays on from it.";
        if (m_Resume_Match)
            c.Text->text = "Start a new game at stage 1?\nThe stage in progress (stage " +
                           std::to_string(m_Resume_Match->Stage + 1) + ") is given up.\n" + stays;
        c.Yes_Label->text = "Start";
    } else if (step == "Back_Stage_Option" || step == "Back_Stage_Result") {
        const bool from_result = step == "Back_Stage_Result";
        const bool result_shown = m_UI->Result->Owner().Active_Self();
        if (from_result ? !result_shown : !m_UI->Option_Page->Active_Self()) return;
        c.Text->text =
            std::string(from_result ? "Back to stage 1?" : "Leave this stage for stage 1?") + "\n" + stays;
        c.Yes_Label->text = "Stage 1";
        // Under the result screen the stack is empty: closing the question keeps the result's state.
        if (from_result && BackSpace_List.empty()) option_State = m_Match.State;
    } else if (step == "Delete_Account") {
        if (!m_GamesService || !m_GamesService->Has_Account()) return;
        c.Text->text = Delete_Account_Question;
        c.Yes_Label->text = "Delete";
    } else {
        return;
    }
    m_Confirm_Step = step;
    c.Owner().Set_Active(true);
    BackSpace(&c.Owner());
}

void GM_ControlCenter::Confirm_Answer(bool yes) {
    Controller_Confirm& c = *m_UI->Confirm;
    if (!c.Owner().Active_Self()) return;
    const std::string step = m_Confirm_Step;
    m_Confirm_Step.clear();
    BackSpace(nullptr); // the question is on top of the stack
    if (step == "Save_Failed") {
        if (yes)
            Quit_Done();
        else
            host::Let_Run(DataSave(true, ""));
        return;
    }
    if (!yes) return;
    if (step == "GameStart") GameStart();
    if (step == "Back_Stage_Option") Back_Stage(false);
    if (step == "Back_Stage_Result") Back_Stage(true);
    if (step == "Delete_Account") Delete_Account();
}

void GM_ControlCenter::Back_Lobby() {
    if (m_GameMode != GameMode::Game_Ingame || !m_UI->Option_Page->Active_Self()) return;
    Match_Keep_As_Left(); // Continue resumes it, the piece where it was
    Lobby_Return();
    host::Let_Run(DataSave(false, ""));
}

void GM_ControlCenter::Lobby_Return() {
    m_Pause_Wanted = false;
    for (host::Node* panel : BackSpace_List)
        panel->Set_Active(false);
    BackSpace_List.clear();
    m_UI->Result->Owner().Set_Active(false);
    m_UI->Start->Owner().Set_Active(false);
    m_UI->Ingame->Tutorial->Set_Active(false);
    m_UI->Ingame->Owner().Set_Active(false);
    m_GameMode = GameMode::Game_Menu;
    m_Match.State = GameState::Game_Pause; // the lobby's own state: nothing of play acts
    ++m_Banner_Serial;                     // a banner still showing hands no piece over
    Touch_Check = false;

    Controller_Lobby& lobby = *m_UI->Lobby;
    lobby.Owner().Set_Active(true);
    lobby.Lobby_Title_Tween->Play_Reverse();
    lobby.Lobby_Title_Tween->Reset_To_Beginning();
    lobby.Game_Option_Button->Set_Active(true);
    Lobby_Controls_Place();
    m_Sound->Audio_Play_BG(0);
}

void GM_ControlCenter::Best_Note_Show(bool stage_best, bool score_best) {
    Controller_Result& r = *m_UI->Result;
    r.new_Stage_Number->Set_Active(stage_best);
    r.new_Score_Number->Set_Active(score_best);
    const bool best = stage_best || score_best;
    r.Best_Note->Owner().Set_Active(best);
    if (!best) return;
    const int next = Next_Milestone(m_PlayerProperty.Level_Continued_Current);
    r.Best_Note->text = next ? "New best! Next milestone: stage " + std::to_string(next)
                             : std::string("New best! Every milestone reached");
}

void GM_ControlCenter::Lobby_Notice_Fit() {
    host::Label* notice = m_UI->Lobby->Notice;
    if (!notice) return;
    const float lines = notice->Layout(m_Engine.Text()).height;
    if (host::Node* panel = notice->Owner().Parent()->Find("Panel"); panel && panel->Get<host::Sprite>())
        panel->Get<host::Sprite>()->height = std::max(190.0f, lines + 40.0f);
}

void GM_ControlCenter::Show_Toast(const std::string& text) {
    if (!m_UI->Toast || !m_UI->Toast_Text) return;
    m_UI->Toast_Text->text = text;
    m_UI->Toast->Set_Active(true);
    if (auto* alpha = m_UI->Toast->Get<host::Tween_Alpha>()) alpha->Restart();
    // The controller's own, as the toast is: a stage left meanwhile does not keep it on screen.
    const int serial = ++m_Toast_Serial;
    m_Own_Routines.Run([this, serial] { return Toast_Hide(serial); });
}

host::Routine GM_ControlCenter::Toast_Hide(int serial) {
    co_await host::Wait_Seconds(Toast_Seconds);
    // A later notice keeps the toast for its own time.
    if (serial == m_Toast_Serial) m_UI->Toast->Set_Active(false);
}
