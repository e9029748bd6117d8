#pragma once
// Where a gesture may begin, drawn faintly, and a ring where a touch landed outside it. The controller
// places the area from the gesture's bounds on the screen as it is (Place), so that what is drawn is
// exactly where a touch counts at every window size; the ring fades out by itself.
#include "base/Math.h"
#include "platform/Node.h"

class Controller_Touch_Area : public host::Component {
public:
    host::Node* Area = nullptr; // the faint fill and its edges, under the view's node
    host::Node* Fill = nullptr;
    host::Node* Edges[4] = {};  // left, right, bottom, top
    host::Node* Ring = nullptr; // hidden until a touch lands outside

    static constexpr float Edge = 3; // units

    // The area from `lo` (bottom-left) to `hi` (top-right), in the view node's parent's space.
    void Place(host::Vec3 lo, host::Vec3 hi);
    void Show(bool shown);
    // A ring at `at` that grows and fades.
    void Ring_At(host::Vec3 at);
};
