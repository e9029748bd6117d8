/*
 * Lays a fill and four edge strips over a given rectangle, switches them on and off, and replays a
 * ring's tweens wherever it is told to.
 */
#include "views/Controller_Touch_Area.h"

#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"

void Controller_Touch_Area::Place(host::Vec3 lo, host::Vec3 hi) {
    if (!Area || !Fill) return;
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    // For lo (-100, -50) and hi (100, 150) the fill is 200 by 200 at (0, 50), and the left strip
    // stands at x -100, 3 wide.
    const host::Vec3 mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0};
    auto set = [](host::Node* n, host::Vec3 at, float width, float height) {
        if (!n) return;
        n->local_position = at;
        if (auto* s = n->Get<host::Sprite>()) {
            s->width = width;
            s->height = height;
        }
    };
    set(Fill, mid, w, h);
    set(Edges[0], {lo.x, mid.y, 0}, Edge, h);
    set(Edges[1], {hi.x, mid.y, 0}, Edge, h);
    set(Edges[2], {mid.x, lo.y, 0}, w, Edge);
    set(Edges[3], {mid.x, hi.y, 0}, w, Edge);
}

void Controller_Touch_Area::Show(bool shown) {
    if (Area && Area->Active_Self() != shown) Area->Set_Active(shown);
}

void Controller_Touch_Area::Ring_At(host::Vec3 at) {
    if (!Ring) return;
    Ring->local_position = at;
    Ring->Set_Active(true);
    // Restarting through the base class replays whatever kinds of tween the ring carries.
    for (const auto& c : Ring->Components())
        if (auto* tween = dynamic_cast<host::Tween*>(c.get())) tween->Restart();
}
