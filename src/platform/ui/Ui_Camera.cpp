/*
 * Fits the fixed design area into a screen's safe area and converts points between world units and
 * pixels. Fit computes a Screen_View, which Set_Screen stores and Update renews when the input's
 * size or insets change. The static conversions work from a given view alone; the member ones also
 * go through the owner node's transform.
 */
#include "platform/ui/Ui_Camera.h"

#include <algorithm>

namespace host {

float Screen_View::Left() const {
    return center_x - Ui_Camera::Design_Width * 0.5f * scale;
}
float Screen_View::Top() const {
    return center_y - Ui_Camera::Design_Height * 0.5f * scale;
}

Screen_View Ui_Camera::Fit(int width, int height, const Safe_Insets& safe) {
    Screen_View v;
    // At least one pixel each way keeps the scale above 0, since the conversions divide by it.
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    // Insets that leave less than a pixel are no safe area at all: the whole screen is used then.
    const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
    const bool usable = safe.left >= 0 && safe.right >= 0 && safe.top >= 0 && safe.bottom >= 0 &&
                        safe.left + safe.right < w - 1 && safe.top + safe.bottom < h - 1;
    const Safe_Insets in = usable ? safe : Safe_Insets{};
    const float safe_w = w - in.left - in.right, safe_h = h - in.top - in.bottom;
    // The tighter axis decides. A 720 × 1480 screen with a top inset of 100 leaves 720 × 1380:
    // scale 1, center_y 790, extra_y 50.
    v.scale = std::min(safe_w / Design_Width, safe_h / Design_Height);
    v.center_x = in.left + safe_w * 0.5f;
    v.center_y = in.top + safe_h * 0.5f;
    v.extra_x = std::max(0.0f, (safe_w / v.scale - Design_Width) * 0.5f);
    v.extra_y = std::max(0.0f, (safe_h / v.scale - Design_Height) * 0.5f);
    return v;
}

void Ui_Camera::Set_Screen(int width, int height, const Safe_Insets& safe) {
    m_View = Fit(width, height, safe);
    // The insets are kept as given, even if Fit ignored them, so that Update compares like with
    // like.
    m_Safe = safe;
}

void Ui_Camera::Awake() {
    Set_Screen(m_Input.screen_width, m_Input.screen_height, m_Input.safe);
}

void Ui_Camera::Update(float) {
    if (m_Input.screen_width != m_View.width || m_Input.screen_height != m_View.height ||
        !(m_Input.safe == m_Safe))
        Set_Screen(m_Input.screen_width, m_Input.screen_height, m_Input.safe);
}

Vec3 Ui_Camera::World_To_Screen(const Screen_View& v, Vec3 w) {
    // center_y counts from the top, so height minus center_y is the centre's distance from the
    // bottom.
    return {v.center_x + w.x * v.scale, (static_cast<float>(v.height) - v.center_y) + w.y * v.scale, 0};
}

Vec3 Ui_Camera::Screen_To_World(const Screen_View& v, Vec3 s) {
    return {(s.x - v.center_x) / v.scale, (s.y - (static_cast<float>(v.height) - v.center_y)) / v.scale, 0};
}

Transform2D Ui_Camera::World_To_Pixels(const Screen_View& v) {
    // The negative y scale turns y downwards: at scale 2 and center_y 640, world y 10 lands at
    // 620.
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
