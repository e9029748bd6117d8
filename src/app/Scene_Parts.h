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

// The rule of every text the player reads (labels, hints, lines of the lesson, cards, notes): no font
// size below Text_Min interface units at the default text size, after any shrinking to fit (a label's
// max_width), in the world's scale: 26 units are 14 CSS pixels on a phone 390 CSS pixels wide (0.54 px a
// unit; 14.9 px at 412), and a text that does not fit breaks onto a second line (a label's wrap_width)
// rather than shrinking below it. Against what it stands on a text has a contrast of at least 4.5 : 1
// (light text on the dark panels and backdrop of the game; a dark outline of its own where it stands on
// cells, monsters or a bright control: every control's caption has one). tests/app/Test_Text_Rules.cpp holds
// every screen to both.
constexpr int Text_Min = 26;

// A size of the world that covers any screen (a sprite or a touch area meant to cover all of it).
constexpr float Screen_Cover = 20000;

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
// A dimmed full screen that swallows touches, behind a panel (the controls underneath never fire through).
host::Node& Make_Dim(host::Node& parent, host::Color color);
// A small round "New!" badge, hidden (a star would read as one of a win's stars).
host::Node& Make_Badge(host::Node& parent, const std::string& name, host::Vec3 pos);
// The three shapes above the title, bobbing.
void Make_Title_Cells(host::Node& parent);
// The touch area of the gestures, drawn faintly (hidden until placed and shown), and the ring of a
// touch outside it, at drawing order `order` and above; the node stays at its parent's origin.
Controller_Touch_Area& Make_Touch_Area(host::Node& parent, int order);

} // namespace Scene_Parts
