#pragma once
// Where the scene's pieces stand, as boxes in world units: a node's rectangle, a sprite's, a label's text
// as laid out, and the path of a node for messages.
#include <algorithm>
#include <string>

#include "platform/Node.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"

struct Box {
    float x0, y0, x1, y1; // world units
    bool Holds(const Box& o, float margin = 0) const {
        return o.x0 >= x0 + margin && o.x1 <= x1 - margin && o.y0 >= y0 && o.y1 <= y1;
    }
    bool Meets(const Box& o) const { return o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1; }
};

inline Box World_Box(const host::Node& n, float x0, float y0, float x1, float y1) {
    const host::Vec3 a = n.Local_To_World({x0, y0, 0}), b = n.Local_To_World({x1, y1, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

inline Box Sprite_Box(const host::Node& n, const host::Sprite& s) {
    return World_Box(n, -s.width / 2, -s.height / 2, s.width / 2, s.height / 2);
}

inline Box Label_Box(const host::Node& n, host::Label& l, const host::Text_Context& text) {
    const host::Text_Layout& t = l.Layout(text);
    const float left = l.pivot == host::Text_Align::Left    ? 0
                       : l.pivot == host::Text_Align::Right ? -t.width
                                                            : -t.width / 2;
    return World_Box(n, left, -t.height / 2, left + t.width, t.height / 2);
}

inline std::string Path(const host::Node& n) {
    return n.Parent() ? Path(*n.Parent()) + "/" + n.Name() : n.Name();
}
