#pragma once
// Sprite widgets and the progress bar: art from the library (platform/render/Art.h) by name.
#include <string>

#include "platform/render/Renderer.h"

namespace host {

class Sprite : public Renderer {
public:
    std::string name; // art name; an unknown or empty name draws nothing
    Color color{1, 1, 1, 1};
    float alpha = 1;               // opacity, on top of the colour's own alpha
    float width = 50, height = 50; // units

    Sprite() = default;
    Sprite(std::string n, float w, float h, Color c = {1, 1, 1, 1})
        : name(std::move(n)), color(c), width(w), height(h) {}
    void Draw(Canvas& canvas, const Draw_State& state) override;
};

// A bar filled from the left by `value` (0 to 1).
class Progress_Bar : public Renderer {
public:
    float value = 1;
    float width = 400, height = 24; // units
    Color back{0.08f, 0.09f, 0.18f, 0.85f};
    Color fill{0.35f, 0.85f, 0.55f, 1};
    Color low{0, 0, 0, 0}; // when its alpha is above 0, the fill turns towards it below a quarter
    float padding = 4;

    void Set_Value(float v) { value = v < 0 ? 0 : (v > 1 ? 1 : v); }
    void Draw(Canvas& canvas, const Draw_State& state) override;
};

} // namespace host
