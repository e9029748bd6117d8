#pragma once
// The interface camera. The game is designed for a 720 × 1280 portrait screen; any window shows that
// design area as large as fits, centred, with bars on the sides or above and below (letterboxing).
// World units are interface units: one unit is one design pixel, the origin is the centre of the screen
// and y grows upwards. Screen positions are pixels from the bottom-left corner, as touches arrive.
#include "base/Math.h"
#include "platform/Node.h"

namespace host {

struct Input_State;

struct Screen_View {
    int width = 720, height = 1280; // pixels
    float scale = 1;                // pixels per world unit
    float center_x = 360, center_y = 640;
    // The design area in pixels of a target with y down (for the letterbox bars).
    float Left() const;
    float Top() const;
};

class Ui_Camera : public Component {
public:
    static constexpr float Design_Width = 720;
    static constexpr float Design_Height = 1280;

    static Screen_View Fit(int width, int height);

    // Follows the screen size of `input` (the engine's) each frame; Set_Screen sets it at once.
    explicit Ui_Camera(const Input_State& input) : m_Input(input) {}
    unsigned Phases() const override { return Phase_Update; }
    void Awake() override;
    void Update(float) override;
    void Set_Screen(int width, int height) { m_View = Fit(width, height); }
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
};

} // namespace host
