/*
 * Fits the design area into the window and converts between world units, touch pixels with y up
 * and target pixels with y down. Awake and Update keep m_View in step with the input's screen
 * size; the member conversions combine the node's transform with the static ones.
 */
#include "platform/ui/Ui_Camera.h"

#include <algorithm>

#include "platform/Input.h"

namespace host {

float Screen_View::Left() const {
    return center_x - Ui_Camera::Design_Width * 0.5f * scale;
}
float Screen_View::Top() const {
    return center_y - Ui_Camera::Design_Height * 0.5f * scale;
}

Screen_View Ui_Camera::Fit(int width, int height) {
    Screen_View v;
    // At least one pixel each way keeps the scale above 0, and Screen_To_World divides by it.
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    // The tighter axis decides: 1080 by 1280 gives min(1.5, 1) = 1, which leaves a bar of 180
    // pixels on each side.
    v.scale =
        std::min(static_cast<float>(v.width) / Design_Width, static_cast<float>(v.height) / Design_Height);
    v.center_x = static_cast<float>(v.width) * 0.5f;
    v.center_y = static_cast<float>(v.height) * 0.5f;
    return v;
}

void Ui_Camera::Awake() {
    Set_Screen(m_Input.screen_width, m_Input.screen_height);
}

void Ui_Camera::Update(float) {
    if (m_Input.screen_width != m_View.width || m_Input.screen_height != m_View.height)
        Set_Screen(m_Input.screen_width, m_Input.screen_height);
}

Vec3 Ui_Camera::World_To_Screen(const Screen_View& v, Vec3 w) {
    return {v.center_x + w.x * v.scale, (static_cast<float>(v.height) - v.center_y) + w.y * v.scale, 0};
}

Vec3 Ui_Camera::Screen_To_World(const Screen_View& v, Vec3 s) {
    return {(s.x - v.center_x) / v.scale, (s.y - (static_cast<float>(v.height) - v.center_y)) / v.scale, 0};
}

Transform2D Ui_Camera::World_To_Pixels(const Screen_View& v) {
    return {v.scale, 0, 0, -v.scale, v.center_x, v.center_y, 0};
}

Vec3 Ui_Camera::World_To_Screen(Vec3 world) const {
    return World_To_Screen(m_View, Owner().World_To_Local(world));
}

Vec3 Ui_Camera::Screen_To_World(Vec3 screen) const {
    return Owner().Local_To_World(Screen_To_World(m_View, screen));
}

Transform2D Ui_Camera::World_To_Pixels() const {
    return World_To_Pixels(m_View) * Owner().World_Transform().Inverse();
}

} // namespace host
