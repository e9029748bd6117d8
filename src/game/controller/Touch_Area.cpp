// Where to touch. A gesture counts only when it begins inside the touch area (Gesture.h), which nothing
// on the play screen marks; so while the lesson and the first Touch_Area_Stages stages play, the area is
// drawn faintly where it is on the screen (placed from the screen's size each frame, through the
// interface camera, so that it is right at every window size). A touch that begins outside it while
// the player holds the piece, and presses no control, rings where it landed; the first time ever, the
// hint of where to touch comes with it (a first-time hint, kept as the others are).
#include "game/GM_ControlCenter.h"
#include "game/controller/Gesture.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui_Camera.h"
#include "views/Controller_Touch_Area.h"
#include "views/GM_UI.h"

void GM_ControlCenter::Touch_Area_Place(Controller_Touch_Area& area) const {
    const auto* camera = m_UICamera ? m_UICamera->Get<host::Ui_Camera>() : nullptr;
    if (!camera) return;
    const host::Input_State& input = m_Engine.Input();
    const float W = static_cast<float>(input.screen_width), H = static_cast<float>(input.screen_height);
    const host::Vec3 lo =
        camera->Screen_To_World({W * Gesture::Area_Left / 1000, H * Gesture::Area_Bottom / 1000, 0});
    const host::Vec3 hi =
        camera->Screen_To_World({W * Gesture::Area_Right / 1000, H * Gesture::Area_Top / 1000, 0});
    area.Place(lo, hi);
}

bool GM_ControlCenter::Touch_Outside(Controller_Touch_Area& area, const host::Touch& touch,
                                     const host::Button* blocker) {
    const auto* camera = m_UICamera ? m_UICamera->Get<host::Ui_Camera>() : nullptr;
    const auto* ui = m_UICamera ? m_UICamera->Get<host::Ui_Input>() : nullptr;
    if (!camera || (ui && ui->Pressed_Button() && ui->Pressed_Button() != blocker)) return false;
    area.Ring_At(camera->Screen_To_World({touch.x, touch.y, 0}));
    if (m_Settings.Flag(Touch_Area_Flag)) return false;
    Settings_Mark(Touch_Area_Flag);
    return true;
}

void GM_ControlCenter::Touch_Area_Show() {
    Controller_Touch_Area* area = m_UI->Ingame->Touch_Area;
    if (!area) return;
    const bool playing = m_Match.State == GameState::Game_Playing_BlockSelect ||
                         m_Match.State == GameState::Game_Playing_BlockCheck;
    const bool shown = m_GameMode == GameMode::Game_Ingame && playing && m_Match.Stage < Touch_Area_Stages;
    area->Show(shown);
    if (!shown) return;
    Touch_Area_Place(*area);
    const host::Input_State& input = m_Engine.Input();
    if (m_Match.State != GameState::Game_Playing_BlockSelect || input.touches.size() != 1) return;
    const host::Touch& touch = input.touches.front();
    if (touch.phase != host::Touch_Phase::Began ||
        Gesture::Begins_Inside(touch.x, touch.y, input.screen_width, input.screen_height))
        return;
    if (Touch_Outside(*area, touch, nullptr)) Hint_Now(Touch_Area_Flag, Touch_Area_Hint);
}
