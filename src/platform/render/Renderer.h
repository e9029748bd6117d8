#pragma once
// Drawing components and the walk over the scene that draws them.
//
// A Renderer is a component that draws itself into the Canvas. Its `order` is its drawing order: a higher
// order is drawn later (on top); renderers of equal order are drawn in scene order, a node's own
// renderers (in the order they were added) before its children, children in their order. A Draw_Group
// on a node multiplies the opacity of everything drawn at or below it and raises their drawing order.
#include "base/Math.h"
#include "platform/Node.h"
#include "platform/text/Text_Context.h"

namespace host {

class Canvas;

struct Draw_State {
    Transform2D world; // the node's local space -> world
    float alpha = 1;   // opacity from the Draw_Groups above
    int order_offset = 0;
    float time = 0;    // game time, for art that moves by itself
    Text_Context text; // the fonts and the text scale the labels are drawn with
};

class Renderer : public Component {
public:
    int order = 0;

    unsigned Phases() const override { return Phase_Draw; }
    // Draws in the node's local space; the canvas already has the transform and the opacity set.
    virtual void Draw(Canvas& canvas, const Draw_State& state) = 0;
    virtual bool Is_Group() const { return false; }
};

// Opacity and drawing order for a whole subtree (a screen, a panel). Tween_Alpha drives `alpha`.
class Draw_Group : public Renderer {
public:
    float alpha = 1;
    int order_offset = 0;

    void Draw(Canvas&, const Draw_State&) override {}
    bool Is_Group() const override { return true; }
};

// Visits every renderer of the shown part of the tree in scene order, with its state. `f` is called as
// f(Renderer&, const Draw_State&).
template <class F>
void Walk_Renderers(Node& node, const Draw_State& parent, F&& f) {
    if (!node.Active_Self()) return;
    Draw_State s = parent;
    s.world = parent.world * node.Local_Transform();
    const auto& comps = node.Components();
    for (const auto& c : comps) {
        if ((c->Active_Phases() & Phase_Draw) == 0) continue;
        auto& r = static_cast<Renderer&>(*c);
        if (r.Is_Group()) {
            auto& g = static_cast<Draw_Group&>(r);
            s.alpha *= g.alpha;
            s.order_offset += g.order_offset;
        }
    }
    for (const auto& c : comps) {
        if ((c->Active_Phases() & Phase_Draw) == 0) continue;
        auto& r = static_cast<Renderer&>(*c);
        if (!r.Is_Group()) f(r, s);
    }
    for (std::size_t i = 0; i < node.Child_Count(); ++i)
        Walk_Renderers(node.Child(i), s, f);
}

// Draws the tree under `root` (root's parents are taken into account) into the canvas, which the caller
// has begun; the caller finishes it. Labels are drawn with `text` (the engine's, Engine::Text()).
void Draw_Scene(Node& root, Canvas& canvas, float time, const Text_Context& text);

} // namespace host
