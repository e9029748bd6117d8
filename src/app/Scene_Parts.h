#pragma once
// Small builders for the scene's layouts: a node with one widget, set up in one line.
#include <string>

#include "base/Math.h"
#include "platform/Node.h"

namespace host {
class Label;
} // namespace host

class Controller_Touch_Area;

namespace Scene_Parts {

// A child node at `pos` carrying a Sprite of art `art`.
host::Node& Make_Sprite(host::Node& parent, const std::string& name, const std::string& art, host::Vec3 pos,
                        float w, float h, host::Color color, int order);
// A child node at `pos` carrying a Label; returns the label.
host::Label& Make_Label(host::Node& parent, const std::string& name, const std::string& text, host::Vec3 pos,
                        int size, host::Color color, int order);
// A rounded button of w x h units with a caption; the node carries the Sprite and the Button.
host::Node& Make_Button(host::Node& parent, const std::string& name, host::Vec3 pos, float w, float h,
                        const std::string& caption, host::Color color, int font_size);
// A round 110-unit button with an icon (child "Icon", a Sprite; "Menu" draws three bars) and a caption
// below it (child "Caption", a Label; none when empty).
host::Node& Make_Icon_Button(host::Node& parent, const std::string& name, host::Vec3 pos,
                             const std::string& icon, const std::string& caption);
// A small round "New!" badge, hidden (a star would read as one of a win's stars).
host::Node& Make_Badge(host::Node& parent, const std::string& name, host::Vec3 pos);
// The three shapes above the title, bobbing.
void Make_Title_Cells(host::Node& parent);
// The touch area of the gestures, drawn faintly (hidden until placed and shown), and the ring of a
// touch outside it, at drawing order `order` and above; the node stays at its parent's origin.
Controller_Touch_Area& Make_Touch_Area(host::Node& parent, int order);

} // namespace Scene_Parts
