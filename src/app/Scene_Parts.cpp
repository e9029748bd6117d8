/*
 * Builds small node trees for the screens: the helpers add named children to a parent, place them
 * in the parent's coordinates and hang components on them. The sprite and label makers are the
 * base, and buttons, dims, badges, title shapes and the touch area are put together from them.
 * Inside a control the drawing orders are small fixed numbers, the picture below its caption, so a
 * screen can raise the whole control at once. Nothing is kept here: what a helper returns is a
 * reference into the tree it extended.
 */
#include "app/Scene_Parts.h"

#include "platform/render/Art.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "views/Controller_Touch_Area.h"

using namespace host;

namespace Scene_Parts {

Node& Make_Sprite(Node& parent, const std::string& name, const std::string& art, Vec3 pos, float w, float h,
                  Color color, int order) {
    Node& n = parent.Create_Child(name);
    n.local_position = pos;
    n.Add<Sprite>(art, w, h, color).order = order;
    return n;
}

Label& Make_Label(Node& parent, const std::string& name, const std::string& text, Vec3 pos, int size,
                  Color color, int order) {
    Node& n = parent.Create_Child(name);
    n.local_position = pos;
    Label& l = n.Add<Label>(text, size, color);
    l.order = order;
    return l;
}

// The sprite and the touch size are both w x h. An empty caption makes no "Caption" child, so code
// that looks one up by name, as Server_Ranking::Fill does on its board switch, needs a button
// built with text.
Node& Make_Button(Node& parent, const std::string& name, Vec3 pos, float w, float h,
                  const std::string& caption, Color color, int font_size) {
    Node& n = Make_Sprite(parent, name, "Button", pos, w, h, color, 2);
    n.Add<Button>(w, h);
    if (!caption.empty()) {
        Label& l = Make_Label(n, "Caption", caption, {0, 2}, font_size, {1, 1, 1, 1}, 3);
        l.bold = true;
        l.shadow = {0, 0, 0, 0.25f};
        l.shadow_offset = 2;
        // White on a bright control stands on a dark outline of its own (the rule of the texts).
        l.outline = {0.08f, 0.06f, 0.16f, 0.85f};
        l.outline_width = 3;
        // A 300 x 96 button leaves its caption 300 - 23.04, about 277 units.
        l.max_width = w - 0.24f * h; // off the rounded ends, at any text size
    }
    return n;
}

Node& Make_Icon_Button(Node& parent, const std::string& name, Vec3 pos, const std::string& icon,
                       const std::string& caption) {
    Node& n = Make_Sprite(parent, name, "Round", pos, 110, 110, {0.25f, 0.28f, 0.50f, 1}, 2);
    n.Add<Button>(110.0f, 110.0f);
    if (icon == "Menu") {
        // The bars stand at 16, 0 and -16 and are 8 high, which leaves gaps of 8. They hang under
        // a node named "Icon", so that child exists for either kind of icon.
        Node& bars = Make_Sprite(n, "Icon", "", {0, 0}, 56, 56, {1, 1, 1, 1}, 3);
        for (int i = 0; i < 3; ++i)
            Make_Sprite(bars, "Bar", "Rect", {0, 16.0f - 16.0f * static_cast<float>(i)}, 50, 8, {1, 1, 1, 1},
                        3);
    } else {
        Make_Sprite(n, "Icon", icon, {0, 0}, 60, 60, {1, 1, 1, 1}, 3);
    }
    // The button reaches 55 units below its centre, so a caption at -80 stands clear of it and
    // outside its touch size.
    if (!caption.empty()) Make_Label(n, "Caption", caption, {0, -80}, Text_Min, {0.85f, 0.88f, 1, 1}, 3);
    return n;
}

Node& Make_Dim(Node& parent, Color color) {
    Node& n = Make_Sprite(parent, "Dim", "Rect", {0, 0}, Screen_Cover, Screen_Cover, color, 0);
    n.Add<Button>(Screen_Cover, Screen_Cover);
    return n;
}

Node& Make_Badge(Node& parent, const std::string& name, Vec3 pos) {
    Node& n = Make_Sprite(parent, name, "Round", pos, 100, 100, Palette::Accent, 2);
    Make_Label(n, "Caption", "[b]New![/b]", {0, -2}, Text_Min, Palette::Ink, 3);
    n.Set_Active(false);
    return n;
}

void Make_Title_Cells(Node& parent) {
    const char* shapes[3] = {"Circle", "Triangle", "Square"};
    for (int i = 0; i < 3; ++i) {
        float x = -110.0f + 110.0f * static_cast<float>(i);
        Node& cell = Make_Sprite(parent, shapes[i], shapes[i], {x, 120}, 84, 84, {1, 1, 1, 1}, 1);
        auto& bob = cell.Add<Tween_Position>(Vec3{x, 112}, Vec3{x, 132}, 0.9f);
        bob.style = Tween::Style::Ping_Pong;
        bob.ease = Ease::In_Out;
        // Delays of 0, 0.25 and 0.5 keep the three shapes out of step with each other.
        bob.delay = 0.25f * static_cast<float>(i);
        bob.Play_Forward();
    }
}

Controller_Touch_Area& Make_Touch_Area(Node& parent, int order) {
    Node& n = parent.Create_Child("Touch_Area");
    auto& view = n.Add<Controller_Touch_Area>();
    Node& area = n.Create_Child("Area");
    view.Area = &area;
    // Faint enough to leave the board's cells as they are, clear enough to be found at a glance.
    view.Fill = &Make_Sprite(area, "Fill", "Rect", {0, 0}, 1, 1, {0.75f, 0.85f, 1, 0.06f}, order);
    // The names give the order of view.Edges: 0 left, 1 right, 2 bottom, 3 top.
    const char* edges[4] = {"Left", "Right", "Bottom", "Top"};
    for (int i = 0; i < 4; ++i)
        view.Edges[i] = &Make_Sprite(area, edges[i], "Rect", {0, 0}, 1, 1, {0.75f, 0.85f, 1, 0.35f}, order);
    area.Set_Active(false);
    Node& ring = Make_Sprite(n, "Ring", "Ring", {0, 0}, 90, 90, {1, 0.84f, 0.25f, 1}, order + 20);
    auto& fade = ring.Add<Tween_Alpha>(1.0f, 0.0f, 0.6f);
    // Capturing by reference is sound after this function returns: `ring` refers to the node in
    // the tree, and the tween holding the callback sits on that same node. The scale tween below
    // also takes 0.6, so the ring is hidden just as both end.
    fade.on_finished.push_back([&ring] { ring.Set_Active(false); });
    ring.Add<Tween_Scale>(Vec3{0.5f, 0.5f, 1}, Vec3{1.3f, 1.3f, 1}, 0.6f).ease = Ease::Out;
    ring.Set_Active(false);
    view.Ring = &ring;
    return view;
}

} // namespace Scene_Parts
