#pragma once
// Art by name, drawn by code: the cell shapes, the obstacle, the icons, panels, buttons, bars, markers and
// the parts of the monsters. Every piece is drawn centred on the origin of the canvas' local space into a
// box of w × h units, so it stays crisp at any size.
//
// The names (Art_Names() lists them all, in this order):
//   cells        "Box" (an empty cell, also the overlay sprite), "Circle", "Triangle", "Square", "Disturb"
//   icons        "Icon_Sound_On", "Icon_Sound_Off", "Star", "Heart", "Icon_Fall", "Icon_Recolour",
//                "Icon_Piece" (the skill families beside a monster's counter)
//   interface    "Panel", "Button", "Bar_Back", "Bar_Fill" (the timer bar), "Marker", "Marker_Bold" (the
//                target's, with a heavy rim), "Marker_Arrow",
//                "Background", "Board"
//   characters   "Character_Circle", "Character_Triangle", "Character_Square": a monster with its face
//   parts        "Monster_Circle", "Monster_Triangle", "Monster_Square" (bodies without faces), "Eye",
//                "Eye_Closed", "Mouth", "Mouth_Open", "Fang", "Brow", "Cheek", "Shine", for skeleton skins
//   plain shapes "Glow", "Round", "Rect", "Ring", "Triangle_Plain", "Diamond", "Spark", for particles
// A skeleton skin part calls Draw_Art(canvas, name, w, h, tint) after setting the canvas transform to the
// part's place (Canvas::Set_Transform).
//
// Two kinds of art: pieces with colours of their own (the cells, the monsters, the eyes), which `tint`
// multiplies (white leaves them as they are), and plain pieces ("Panel", "Button", "Round", "Rect",
// "Glow", "Marker", the icons) that take `tint` as their colour.
#include <string_view>
#include <vector>

#include "base/Math.h"

namespace host {

class Canvas;

// How far apart the sizes are at which a piece is baked into the atlas (it is drawn at the size wanted
// from the nearest bitmap at least as large): a quarter of an octave for pieces shown at a size that
// holds or moves a little (cells, monsters, buttons), an octave for pieces whose size sweeps a wide range
// all the time (particles that grow or shrink over their life), so that they visit only a few bitmaps.
enum class Bake_Sizes { Fine, Octaves };

// Draws `name`; false (and nothing drawn) when there is no art of that name.
bool Draw_Art(Canvas& canvas, std::string_view name, float w, float h, Color tint,
              Bake_Sizes sizes = Bake_Sizes::Fine);
bool Has_Art(std::string_view name);
// Every name, in a fixed order (for the gallery and the tests).
const std::vector<std::string_view>& Art_Names();

// The colours of the game, chosen to stay apart for red-green colour blindness: orange, sky blue and
// violet differ in hue for every common kind of colour vision and also in lightness.
namespace Palette {
constexpr Color Circle{1.00f, 0.65f, 0.17f, 1};   // orange
constexpr Color Triangle{0.18f, 0.77f, 0.90f, 1}; // sky blue
constexpr Color Square{0.61f, 0.42f, 1.00f, 1};   // violet
constexpr Color Disturb{0.36f, 0.40f, 0.47f, 1};  // slate
constexpr Color Background{0.105f, 0.12f, 0.23f, 1};
constexpr Color Board{0.15f, 0.17f, 0.31f, 1};
constexpr Color Ink{0.13f, 0.11f, 0.20f, 1}; // faces, outlines
constexpr Color Text{1, 1, 1, 1};
constexpr Color Accent{1.00f, 0.84f, 0.25f, 1}; // gold
// The colour of a cell code 1..4 (white for anything else).
Color Of_Code(int code);
} // namespace Palette

Color Mix(Color a, Color b, float t);
Color Multiply(Color a, Color b);
Color With_Alpha(Color c, float a);

} // namespace host
