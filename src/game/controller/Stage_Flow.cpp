// From the lobby into play and from one stage to the next.
//
// Every way into a stage goes through Game_StagePlay_Ready: a new game (stage 1), a continue from the
// lobby (the furthest stage reached), the next stage after a win, a retry (new monsters), a continue after
// a loss (the monsters as they were, on a fresh board) and the way back to stage 1. It prepares the stage
// (Stage_Prepare: its row, its monsters, its board, the preview and the piece) and then either shows the
// tutorial, on the very first game, or runs the 2-second banner after which the player gets the piece.
//
// The subtle point is the state of play. Preparing a stage does not change it: during the banner it is
// whatever the previous flow left (a result state after a result, so nothing acts; Game_Playing_BlockSelect
// after leaving the option page, so the player may already act). Only the banner's end, the tutorial's
// close and the end of the monsters' turn hand the piece to the player.
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Tween.h"
#include "util/GeneralClass.h"
#include "views/GM_UI.h"

namespace {

constexpr const char* First_Tutorial = "Tutorial_Idx_00";
constexpr const char* Tutorial_Done = "Tutorial_Idx_01";

void Restart_Tweens(host::Node& node) {
    for (const auto& c : node.Components())
        if (auto* tween = dynamic_cast<host::Tween*>(c.get())) tween->Restart();
}

// What a new game and a continued one share before their stage is prepared: the game runs from now on,
// the run's score starts again, the lobby's controls go, and no panel is left open.
void Leave_Lobby(GM_ControlCenter& gm) {
    gm.m_GameMode = GM_ControlCenter::GameMode::Game_Ingame;
    gm.m_Match.Total_Score = 0;
    gm.m_Match.Stage_Score = 0;
    Controller_Lobby& lobby = *gm.m_UI->Lobby;
    lobby.Game_Start_Button->Set_Active(false);
    lobby.Game_Option_Button->Set_Active(false);
    lobby.Game_Continue_Button->Set_Active(false);
    gm.BackSpace_List.clear();
}

} // namespace

void GM_ControlCenter::GameStart() {
    Match_Remove(); // a new game leaves the stage in progress for stage 1
    Leave_Lobby(*this);
    Run_Begin(0);
    Game_StagePlay_Ready(Release_Version_Game ? 0 : test_Stage, Stage_Monsters::Fresh);
    Title_Leave();
}

void GM_ControlCenter::Game_Start_Continue() {
    if (m_Resume_Match) return Match_Resume();
    Leave_Lobby(*this);
    Run_Carry_On(m_PlayerProperty.Level_Max);
    m_Match.Stage = m_PlayerProperty.Level_Max;
    Game_StagePlay_Ready(m_PlayerProperty.Level_Max, Stage_Monsters::Fresh);
    Title_Leave();
}

void GM_ControlCenter::Select_RewardAD(const std::string& name) {
    AD_Name = name;
    if (name == "Continue")
        Game_Start_Continue();
    else if (name == "Retry_Continue")
        Game_Stage_Continue();
    else if (name == "ReStart")
        Game_Stage_Retry();
}

int GM_ControlCenter::Stage_Prepare(int stageNumber, Stage_Monsters monsters) {
    // A stage beyond the table (a save from a build with more stages, a test stage left at -1) plays the
    // nearest stage there is.
    // Whatever the stage that is left still had running (a landing, a turn, a skill, its banner) ends
    // here: nothing of it changes the new stage's views.
    m_Stage_Routines.Cancel();
    const int last = static_cast<int>(m_DataLoad.Stage_PropertyList.size()) - 1;
    stageNumber = std::clamp(stageNumber, 0, std::max(last, 0));

    m_UI->Ingame->Stage_Level->text = "Stage " + std::to_string(stageNumber + 1);
    // A result screen still to come belongs to the stage before.
    ++m_Result_Serial;
    Danger_Reset();
    m_Match.Stage_Score = 0;
    Stage_Row_Take(stageNumber);
    m_Match.Drop_Limit = Piece_Time();
    if (monsters == Stage_Monsters::Fresh) {
        Stage_Block_Init_Setting();
        m_Stage_Turns = 0; // a continue counts on
    }
    Block_All_Init();
    Block_NextMake();
    Block_Make();
    Replay_Begin(monsters == Stage_Monsters::Fresh);
    return stageNumber;
}

void GM_ControlCenter::Stage_Row_Take(int stageNumber) {
    const GM_DataLoad::Stage_Property& R =
        m_DataLoad.Stage_PropertyList.at(static_cast<std::size_t>(stageNumber));
    m_Match.Stage = stageNumber;
    m_Match.Monster_Count = R.Tile_Monster_Number;
    m_Stage_Property.Tile_Probability = GeneralClass::CopyList(&R.Tile_Probability);
    m_Stage_Property.StageTile_BasicLife = R.StageTile_BasicLife;
    m_Stage_Property.Limit_ControlTime = R.Limit_ControlTime;
    m_Stage_Property.Map_Property = R.Map_Property;
}

void GM_ControlCenter::Enter_Play(const Match& m) {
    m_GameMode = GameMode::Game_Ingame;
    m_UI->Lobby->Owner().Set_Active(false);
    m_UI->Ingame->Owner().Set_Active(true);
    BackSpace_List.clear();
    m_Match = m;
    Match_Show();
}

void GM_ControlCenter::Game_StagePlay_Ready(int stageNumber, Stage_Monsters monsters) {
    Stage_Prepare(stageNumber, monsters);
    Music_For_Stage();
    if (m_PlayerProperty.Tutorial_Idx == First_Tutorial)
        Show_Tutorial(Panel_Change::Open, 0);
    else
        Start_Stage_Title();
}

host::Routine GM_ControlCenter::GameStart_Title_Tween() {
    m_UI->Lobby->Lobby_Title_Tween->Play_Forward();
    m_UI->Lobby->Lobby_Title_Tween->Reset_To_Beginning();
    m_UI->Ingame->Owner().Set_Active(true);
    co_await host::Wait_Seconds(0.5);
    m_UI->Lobby->Owner().Set_Active(false);
    co_await host::Wait_Seconds(0.5);
}

void GM_ControlCenter::Start_Stage_Title() {
    m_Stage_Routines.Run([this] { return Start_Title(); });
}

void GM_ControlCenter::Title_Leave() {
    // A routine of the controller, not of the stage it leads to.
    m_Own_Routines.Run([this] { return GameStart_Title_Tween(); });
}

host::Routine GM_ControlCenter::Start_Title() {
    // The banner's entrance plays again from its beginning each time it is shown.
    Controller_Start& start = *m_UI->Start;
    if (auto* alpha = start.StartSprite->Get<host::Tween_Alpha>()) alpha->Restart();
    start.StartLabel->Get<host::Label>()->text = "Stage " + std::to_string(m_Match.Stage + 1);
    Restart_Tweens(*start.StartLabel);
    start.Owner().Set_Active(true);
    const int banner = ++m_Banner_Serial;
    co_await host::Wait_Seconds(2.0);
    if (banner != m_Banner_Serial) co_return; // a later banner, or the way back to the lobby, took over
    m_UI->Start->Owner().Set_Active(false);
    // A piece dropped while the banner showed (the player may act under it after leaving the option
    // page) is still landing or resolving: its turn hands the next piece over, not the banner. A page
    // opened under it (the option page again) keeps play paused: closing it gives the piece.
    if (m_Match.State == GameState::Game_Playing_BlockCheck) co_return;
    if (m_Match.State == GameState::Game_Pause && !BackSpace_List.empty())
        option_State = GameState::Game_Playing_BlockSelect;
    else
        m_Match.State = GameState::Game_Playing_BlockSelect;
    Match_Save(GameState::Game_Playing_BlockSelect);
}

void GM_ControlCenter::Show_Tutorial(Panel_Change change, int first) {
    host::Node* tutorial = m_UI->Ingame->Tutorial;
    if (change == Panel_Change::Open) {
        // "How to play" opens it over the option page, which has paused play already.
        if (!tutorial->Active_Self()) {
            m_Match.State = GameState::Game_Pause;
            Lesson_Open(first);
            tutorial->Set_Active(true);
            BackSpace(tutorial);
        }
        return;
    }
    if (!tutorial->Active_Self()) return;
    m_Lesson_Routines.Cancel();
    // Opened over another panel ("How to play" on the option page): closing it goes back to that panel,
    // and only the first game's own lesson counts as the first lesson read.
    const bool on_top = !BackSpace_List.empty() && BackSpace_List.back() == tutorial;
    const bool over_panel = on_top && BackSpace_List.size() > 1;
    const bool first_lesson = m_PlayerProperty.Tutorial_Idx == First_Tutorial && !over_panel;
    if (first_lesson) m_PlayerProperty.Tutorial_Idx = Tutorial_Done;
    if (on_top) {
        BackSpace(nullptr);
    } else {
        // Not on the back stack (taken off another way): the back action would open the option page.
        tutorial->Set_Active(false);
        if (m_GameMode == GameMode::Game_Ingame) m_Match.State = GameState::Game_Playing_BlockSelect;
    }
    if (!first_lesson) return;
    host::Let_Run(DataSave(false, ""));
    Start_Stage_Title();
}

void GM_ControlCenter::Game_Stage_Next() {
    m_UI->Option_Page->Set_Active(false);
    m_UI->Result->Owner().Set_Active(false);
    Game_StagePlay_Ready(m_Match.Stage, Stage_Monsters::Fresh);
}

void GM_ControlCenter::Game_Stage_Retry() {
    Match_Remove();
    m_Match.Account = {};
    m_Match.Continue_Offer = true;
    m_UI->Result->Owner().Set_Active(false);
    Game_StagePlay_Ready(m_Match.Stage, Stage_Monsters::Fresh);
}

void GM_ControlCenter::Game_Stage_Continue() {
    m_Match.Account = {};
    m_UI->Result->Owner().Set_Active(false);
    Game_StagePlay_Ready(m_Match.Stage, Stage_Monsters::Kept);
}

void GM_ControlCenter::Back_Stage(bool stage) {
    Match_Remove();
    if (stage)
        m_UI->Result->Owner().Set_Active(false);
    else
        BackSpace(nullptr);
    Run_Begin(0);
    Game_StagePlay_Ready(0, Stage_Monsters::Fresh);
}
