#pragma once
// The interface camera. The game is designed for a 720 × 1280 portrait screen. Any screen shows that design
// area as large as fits inside its safe area (the part the device keeps free of notches, rounded corners
// and a home bar), centred there; the rest of the screen is drawn too (the backdrops fill it), and a
// screen of another shape has room beyond the design area that the layout may use (Screen_Layout). World
// units are interface units: one unit is one design pixel, the origin is the centre of the design area
// and y grows upwards. Screen positions are pixels from the bottom-left corner, as touches arrive.
#include "base/Math.h"
#include "platform/Input.h"
#include "platform/Node.h"

namespace host {

struct Screen_View {
    int width = 720, height = 1280; // pixels
    float scale = 1;                // pixels per world unit
    // The design area's centre, in pixels of a target with y down.
    float center_x = 360, center_y = 640;
    // World units that the safe area holds beyond the design area on each side (left and right alike,
    // top and bottom alike); 0 where the design area fills it that way.
    float extra_x = 0, extra_y = 0;
    // The design area's corner, in pixels of a target with y down.
    float Left() const;
    float Top() const;
    // The whole screen in world units (what a backdrop must cover).
    float World_Left() const { return -center_x / scale; }
    float World_Right() const { return (static_cast<float>(width) - center_x) / scale; }
    float World_Top() const { return center_y / scale; }
    float World_Bottom() const { return -(static_cast<float>(height) - center_y) / scale; }
};

class Ui_Camera : public Component {
public:
    static constexpr float Design_Width = 720;
    static constexpr float Design_Height = 1280;

    static Screen_View Fit(int width, int height, const Safe_Insets& safe = {});

    // Follows the screen size and safe area of `input` (the engine's) each frame; Set_Screen sets them at
    // once.
    explicit Ui_Camera(const Input_State& input) : m_Input(input) {}
    unsigned Phases() const override { return Phase_Update; }
    void Awake() override;
    void Update(float) override;
    void Set_Screen(int width, int height, const Safe_Insets& safe = {});
    const Screen_View& View() const { return m_View; }

    // World <-> screen pixels (from the bottom-left, y up). Positions in the camera node's space are
    // world positions when, as in every scene of the game, the camera node rests at the origin.
    Vec3 World_To_Screen(Vec3 world) const;
    Vec3 Screen_To_World(Vec3 screen) const;
    // World -> pixels of a render target (y down from the top-left).
    Transform2D World_To_Pixels() const;

    static Vec3 World_To_Screen(const Screen_View& v, Vec3 world);
    static Vec3 Screen_To_World(const Screen_View& v, Vec3 screen);
    static Transform2D World_To_Pixels(const Screen_View& v);

private:
    const Input_State& m_Input;
    Screen_View m_View;
    Safe_Insets m_Safe;
};

} // namespace host
