// The player's settings: read at start-up from their own file next to the record, kept at once on every
// change. A settings file that is missing or damaged gives the defaults and never touches the record.
// They are kept also when the record is not (a game started at a test stage): they are the player's
// choices, not the run's.
#include <algorithm>
#include <iterator>

#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/GeneralClass_Save.h"
#include "platform/Engine.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "views/Controller_Settings.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Settings_Load() {
    m_Settings = Read_Settings_File(GeneralClass::AndroidPath(m_Save_Location, Settings_File_Name));
}

bool GM_ControlCenter::Settings_Save() {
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
    host::Mixer& mixer = m_Engine.Audio();
    mixer.Set_Bus_Volume(host::Bus::Music, static_cast<float>(m_Settings.Music_Volume) / 100.0f);
    mixer.Set_Bus_Volume(host::Bus::Effects, static_cast<float>(m_Settings.Effects_Volume) / 100.0f);
    m_Engine.Set_Text_Scale(m_Settings.Large_Text ? Large_Text_Scale : 1.0f);
    if (m_GameMode == GameMode::Game_Ingame && m_Match.Drop_Limit != Piece_Time()) {
        m_Match.Drop_Limit = Piece_Time();
        Replay_Limit();
    }
    Settings_Layout();
}

// Left-handed, the preview and its frame and caption stand at the right of the board's top and the
// option control at the left of the top bar: the mirror images of their places.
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
    Player_Settings& s = m_Settings;
    auto volume = [delta](int& v) { v = std::clamp(v + 10 * delta, 0, 100); };
    if (name == "Music") {
        volume(s.Music_Volume);
    } else if (name == "Effects") {
        volume(s.Effects_Volume);
    } else if (name == "Drag") {
        const auto& steps = Player_Settings::Drag_Steps;
        const auto* at = std::find(std::begin(steps), std::end(steps), s.Drag_Step);
        const int n = static_cast<int>(std::size(steps));
        const int i = at == std::end(steps) ? 2 : static_cast<int>(at - std::begin(steps));
        s.Drag_Step = steps[std::clamp(i + delta, 0, n - 1)];
    } else if (name == "Relaxed") {
        s.Relaxed = !s.Relaxed;
    } else if (name == "Left_Handed") {
        s.Left_Handed = !s.Left_Handed;
    } else if (name == "Vibration") {
        s.Vibration = !s.Vibration;
        Clear_Buzz(); // a taste of it, where there is one
    } else if (name == "Large_Text") {
        s.Large_Text = !s.Large_Text;
    } else {
        return;
    }
    Settings_Apply();
    Settings_Save();
    Settings_Show();
}

std::string GM_ControlCenter::Setting_Text(std::string_view name) const {
    const Player_Settings& s = m_Settings;
    auto on_off = [](bool on) { return std::string(on ? "On" : "Off"); };
    if (name == "Music") return std::to_string(s.Music_Volume) + "%";
    if (name == "Effects") return std::to_string(s.Effects_Volume) + "%";
    if (name == "Drag") {
        static constexpr const char* Names[] = {"Shortest", "Short", "Normal", "Long", "Longest"};
        const auto& steps = Player_Settings::Drag_Steps;
        const auto* at = std::find(std::begin(steps), std::end(steps), s.Drag_Step);
        return at == std::end(steps) ? "Normal" : Names[at - std::begin(steps)];
    }
    if (name == "Relaxed") return on_off(s.Relaxed);
    if (name == "Left_Handed") return on_off(s.Left_Handed);
    if (name == "Vibration") return on_off(s.Vibration);
    if (name == "Large_Text") return on_off(s.Large_Text);
    return "";
}

void GM_ControlCenter::Settings_Show() {
    host::Node* page = m_UI ? m_UI->Owner().Find("Settings_Page") : nullptr;
    auto* view = page ? page->Get<Controller_Settings>() : nullptr;
    if (!view) return;
    for (std::size_t i = 0; i < Setting_Names.size(); ++i)
        if (view->Values[i]) view->Values[i]->text = Setting_Text(Setting_Names[i]);
}
