/*
 * Draws a subtree by seeding the walk with its parent's world transform and passing each renderer
 * that isn't fully transparent to the canvas.
 */
#include "platform/render/Renderer.h"

#include "platform/render/Canvas.h"

namespace host {

void Draw_Scene(Node& root, Canvas& canvas, float time, const Text_Context& text) {
    // The walk checks only `root` and below, so an inactive ancestor must stop it here.
    for (const Node* p = root.Parent(); p; p = p->Parent())
        if (!p->Active_Self()) return;
    Draw_State base;
    base.time = time;
    base.text = text;
    if (root.Parent()) base.world = root.Parent()->World_Transform();
    Walk_Renderers(root, base, [&canvas](Renderer& r, const Draw_State& s) {
        if (s.alpha <= 0.0f) return;
        canvas.Begin_Item(r.order + s.order_offset);
        canvas.Set_Transform(s.world);
        canvas.Set_Alpha(s.alpha);
        r.Draw(canvas, s);
    });
}

} // namespace host
