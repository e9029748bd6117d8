// The player's settings: read at start-up from their own file next to the record, kept at once on every
// change. A settings file that is missing or damaged gives the defaults and never touches the record; one
// that merely cannot be read (no permission) gives them too, but is not written over in that run, since
// it holds the stars won.
// They are kept also when the record is not (a game started at a test stage): they are the player's
// choices, not the run's.
#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/GeneralClass_Save.h"
#include "platform/Engine.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "views/Controller_Settings.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Settings_Load() {
    std::string unreadable;
    m_Settings =
        Read_Settings_File(GeneralClass::AndroidPath(m_Save_Location, Settings_File_Name), &unreadable);
    Settings_Unreadable.reset();
    if (!unreadable.empty()) Settings_Unreadable = unreadable;
}

bool GM_ControlCenter::Settings_Save() {
    if (Settings_Unreadable) {
        host::Log::Warning("the settings were not kept: " + *Settings_Unreadable +
                           ", and it may hold the stars won, so nothing is written over it");
        return false;
    }
    host::File_Result written =
        Write_Settings_File(GeneralClass::AndroidPath(m_Save_Location, Settings_File_Name), m_Settings);
    if (!written.ok) host::Log::Warning("the settings were not kept: " + written.error);
    return written.ok;
}

void GM_ControlCenter::Settings_Mark(std::string_view flag) {
    if (m_Settings.Flag(flag)) return;
    m_Settings.Set_Flag(flag);
    Settings_Save();
}

// ---- Applying the settings ------------------------------------------------------------------------
// Each setting acts at once: the volumes on the mixer's buses (the sound switch stays the master, so off
// silences both), the drag step on the next gesture (Touch_Gesture reads it), the piece's time on the
// running piece too, the layout and the text size on the next frame drawn.

float GM_ControlCenter::Piece_Time() const {
    return static_cast<float>(m_Stage_Property.Limit_ControlTime) * (m_Settings.Relaxed ? 2.0f : 1.0f);
}

void GM_ControlCenter::Settings_Apply() {
    for (const Setting_Row& row : Setting_Rows)
        Setting_Act(row.Acts);
}

void GM_ControlCenter::Setting_Act(Setting_Acts acts) {
    host::Mixer& mixer = m_Engine.Audio();
    switch (acts) {
    case Setting_Acts::Music_Bus:
        mixer.Set_Bus_Volume(host::Bus::Music, static_cast<float>(m_Settings.Music_Volume) / 100.0f);
        return;
    case Setting_Acts::Effects_Bus:
        mixer.Set_Bus_Volume(host::Bus::Effects, static_cast<float>(m_Settings.Effects_Volume) / 100.0f);
        return;
    case Setting_Acts::Piece_Time:
        if (m_GameMode == GameMode::Game_Ingame && m_Match.Drop_Limit != Piece_Time()) {
            m_Match.Drop_Limit = Piece_Time();
            Replay_Limit();
        }
        return;
    case Setting_Acts::Layout:
        Settings_Layout();
        return;
    case Setting_Acts::Text_Scale:
        m_Engine.Set_Text_Scale(m_Settings.Large_Text ? Large_Text_Scale : 1.0f);
        return;
    case Setting_Acts::Drag:       // read by each gesture (Touch_Gesture)
    case Setting_Acts::Clear_Buzz: // read by each clear (Clear_Buzz)
    case Setting_Acts::Usage_Data: // read by each event (Analytics_Event)
        return;
    }
}

// Left-handed, the preview and its frame and caption stand at the right of the board's top, the option
// control at the left of the top bar and the monster card beside it: the mirror images of their places.
void GM_ControlCenter::Settings_Layout() {
    if (!m_UI || !m_UI->Ingame) return;
    const float side = m_Settings.Left_Handed ? -1.0f : 1.0f;
    host::Node& ingame = m_UI->Ingame->Owner();
    for (const char* name : {"Next_Frame", "Next_Caption"})
        if (host::Node* n = ingame.Find(name)) n->local_position.x = side * Preview_Frame_X;
    if (m_PoolManager && m_PoolManager->Block_Next_Tris)
        m_PoolManager->Block_Next_Tris->local_position.x =
            m_Settings.Left_Handed ? -2 * Preview_Frame_X : 0.0f;
    if (host::Node* option = m_UI->Ingame->Option_Button) option->local_position.x = side * Option_Button_X;
    if (host::Node* card = m_UI->Ingame->Monster_Card) card->local_position.x = side * Monster_Card_X;
}

void GM_ControlCenter::Clear_Buzz() {
    if (m_Settings.Vibration && m_Engine.Services().vibrate) m_Engine.Services().vibrate(Clear_Buzz_Ms);
}

// ---- The settings screen ------------------------------------------------------------------------------
// Opened from the option page (so play is already paused) and closed by the back action, which leaves the
// option page open beneath it. Each control changes its setting, puts it in force and keeps it at once.

void GM_ControlCenter::Settings_Page(bool open) {
    host::Node* page = m_UI ? m_UI->Owner().Find("Settings_Page") : nullptr;
    if (!page) return;
    if (!open) {
        if (!BackSpace_List.empty() && BackSpace_List.back() == page) BackSpace(nullptr);
        return;
    }
    if (!m_UI->Option_Page->Active_Self() || page->Active_Self()) return;
    Settings_Show();
    page->Set_Active(true);
    BackSpace(page);
}

void GM_ControlCenter::Setting_Change(const std::string& name, int delta) {
    const Setting_Row* row = Setting_Of(name);
    if (!row) return;
    Setting_Step(*row, m_Settings, delta);
    if (row->Acts == Setting_Acts::Clear_Buzz) Clear_Buzz(); // a taste of it, where there is one
    Settings_Changed();
}

void GM_ControlCenter::Settings_Changed() {
    Settings_Apply();
    Settings_Save();
    Settings_Show();
}

void GM_ControlCenter::Settings_Show() {
    host::Node* page = m_UI ? m_UI->Owner().Find("Settings_Page") : nullptr;
    auto* view = page ? page->Get<Controller_Settings>() : nullptr;
    if (!view) return;
    for (std::size_t i = 0; i < Setting_Rows.size(); ++i)
        if (view->Values[i]) view->Values[i]->text = Setting_Text(Setting_Rows[i], m_Settings);
    const bool account = m_GamesService && m_GamesService->Has_Account();
    if (view->Delete_Account) view->Delete_Account->Set_Active(account);
    if (view->Name_Row) view->Name_Row->Set_Active(account);
    if (view->Name)
        view->Name->text = m_Name_Edit ? m_Name_Edit->Text() + "_"
                           : account   ? m_GamesService->Player_Name()
                                       : "";
    if (view->Name_Button) view->Name_Button->text = m_Name_Edit ? "Keep" : "Change";
    if (view->Close) view->Close->local_position.x = account ? 150.0f : 0.0f;
}

// ---- The account's name -------------------------------------------------------------------------------
// Typed in place on the settings page: the keys go to the name alone while it is typed (the page's other
// keys and the back action wait), and the system's keyboard is raised for it where there is one.

void GM_ControlCenter::Name_Change() {
    if (m_Name_Edit) return Name_End(true);
    if (!m_GamesService || !m_GamesService->Has_Account()) return;
    m_Name_Edit.emplace(m_GamesService->Player_Name(), Games_Service::Name_Limit);
    if (m_Engine.Services().text_input) m_Engine.Services().text_input(true, m_Name_Edit->Text());
    Settings_Show();
}

void GM_ControlCenter::Name_End(bool keep) {
    const std::string typed = m_Name_Edit->Text();
    m_Name_Edit.reset();
    if (m_Engine.Services().text_input) m_Engine.Services().text_input(false, "");
    // Refused only where it trims to nothing (or the account went): the old name then stays.
    if (keep && m_GamesService) m_GamesService->Rename(typed);
    Settings_Show();
}

bool GM_ControlCenter::Name_Input() {
    if (!m_Name_Edit) return false;
    const host::Node* page = m_UI ? m_UI->Owner().Find("Settings_Page") : nullptr;
    if (!page || !page->Active_Self() || !m_GamesService || !m_GamesService->Has_Account()) {
        Name_End(false);
        return false;
    }
    switch (m_Name_Edit->Feed(m_Engine.Input())) {
    case host::Text_Edit::Outcome::Editing:
        Settings_Show();
        break;
    case host::Text_Edit::Outcome::Kept:
        Name_End(true);
        break;
    case host::Text_Edit::Outcome::Canceled:
        Name_End(false);
        break;
    }
    return true;
}
