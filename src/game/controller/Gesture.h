#pragma once
// The piece's gestures by touch as plain rules over screen pixels (from the bottom-left, y up, on a screen
// of W x H pixels). Play (Touch_Gesture) and the lesson read their gestures through these, so that a
// drag in the lesson moves its piece exactly as the same drag moves the piece in play.
//
// A gesture begins with a touch inside the touch area: the middle half of the width, from 5 % to 60 % of
// the height, bounds included. While it lasts, a finger that is the drag step (thousandths of the width)
// or more sideways from the reference, and not more than 1.5 % of the height below it, makes one step;
// the reference then moves to the finger. Lifted within 3.5 % of the width of where it began the gesture
// is a tap; lifted 11.5 % of the height or more below the reference it is a drop.
//
// The bounds are fractions in thousandths, compared as exact products, so that a touch on a bound counts
// as inside (in floats 0.6 x 1280 is not quite 768).
#include "base/Math.h"

namespace Gesture {

// The touch area in thousandths of the screen's width and height, from the bottom-left.
constexpr int Area_Left = 250;
constexpr int Area_Right = 750;
constexpr int Area_Bottom = 50;
constexpr int Area_Top = 600;
// How far a finger may sink below the reference and still step sideways, in thousandths of the height.
constexpr int Step_Sink = 15;
// A lift within this of where the gesture began is a tap (thousandths of the width).
constexpr int Tap_Reach = 35;
// A lift this far below the reference is a drop (thousandths of the height).
constexpr int Drop_Reach = 115;

// Whether a touch that begins at (x, y) begins a gesture.
bool Begins_Inside(double x, double y, double W, double H);

// The sideways step of a finger at (x, y) with the reference at `ref`: +1 right, -1 left, 0 none.
// `drag_step` in thousandths of the width.
int Sideways_Step(host::Vec3 ref, double x, double y, double W, double H, int drag_step);

enum class Lift { None, Tap, Drop };
// What a gesture that began at `init`, with its reference at `ref`, is when lifted at (x, y).
Lift Lifted(host::Vec3 init, host::Vec3 ref, double x, double y, double W, double H);

} // namespace Gesture
