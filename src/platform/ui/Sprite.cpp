/*
 * Draws named art for a node: a sprite, darkened while the Button on its own node is pressed, and
 * a bar whose back comes first and whose fill lies over it.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>

#include "platform/render/Art.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Button.h"

namespace host {

void Sprite::Draw(Canvas& canvas, const Draw_State&) {
    if (name.empty() || alpha <= 0) return;
    Color c = color;
    c.a *= alpha;
    if (const Button* b = Owner().Get<Button>(); b && b->Pressed()) c = Mix(c, Color{0, 0, 0, c.a}, 0.18f);
    Draw_Art(canvas, name, width, height, c);
}

void Progress_Bar::Draw(Canvas& canvas, const Draw_State& state) {
    Draw_Art(canvas, "Bar_Back", width, height, back);
    float v = std::clamp(value, 0.0f, 1.0f);
    if (v <= 0) return;
    float inner_w = width - 2 * padding, inner_h = height - 2 * padding;
    float w = inner_w * v;
    Color c = fill;
    if (low.a > 0 && v < 0.25f) c = Mix(low, fill, v / 0.25f);
    // A fill narrower than it is high would lose its round ends: it shrinks in height instead.
    float h = std::min(inner_h, std::max(w, 1.0f));
    // Moves the fill's centre so that its left edge stays put: width 400, padding 4 and value 0.5
    // give w 196 and a shift of -98.
    Transform2D shift{1, 0, 0, 1, -inner_w * 0.5f + w * 0.5f, 0, 0};
    canvas.Set_Transform(state.world * shift);
    Draw_Art(canvas, "Bar_Fill", w, h, c);
}

} // namespace host
