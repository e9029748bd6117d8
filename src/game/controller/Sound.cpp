// The sound switch: the stored setting, applied as the master volume of all audio and shown on the
// lobby's two icons and captions and on the option page. The switch itself does not save; the setting
// reaches the save file with the next save.
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/audio/Mixer.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Sound_Switch(Sound_Change change) {
    const bool on =
        change == Sound_Change::Toggle ? !m_PlayerProperty.Sound_Switch : m_PlayerProperty.Sound_Switch;
    m_PlayerProperty.Set_Sound(on, [this](float v) { m_Engine.Audio().Set_Master_Volume(v); });

    const char* caption = on ? "Sound ON" : "Sound OFF";
    const char* icon = on ? "Icon_Sound_On" : "Icon_Sound_Off";
    if (auto* option = m_UI->Option_Page->Get<Controller_Option>()) {
        option->Sound_Label->text = caption;
        option->Sound_Sprite->name = icon;
    }
    Controller_Lobby& lobby = *m_UI->Lobby;
    for (int i = 0; i < 2; ++i) {
        lobby.Sound_Sprite[i]->name = icon;
        lobby.Sound_Text[i]->text = caption;
    }
}

void GM_ControlCenter::Music_For_Stage() {
    m_Sound->Audio_Keep_BG(m_Match.Stage >= Late_Music_Stage ? 2 : 1);
}
