/*
 * Judges a finger from the positions passed in and keeps nothing between calls, so the caller
 * holds the start and the reference.
 */
#include "game/controller/Gesture.h"

#include <cmath>

namespace Gesture {

bool Begins_Inside(double x, double y, double W, double H) {
    return 1000 * x >= Area_Left * W && 1000 * x <= Area_Right * W && 1000 * y >= Area_Bottom * H &&
           1000 * y <= Area_Top * H;
}

int Sideways_Step(host::Vec3 ref, double x, double y, double W, double H, int drag_step) {
    const double dx = ref.x - x;
    const double down = ref.y - y; // how far the finger is below the reference
    // With W = 720 and drag_step = 50, exactly 36 pixels sideways already steps.
    if (1000 * std::fabs(dx) < drag_step * W || 1000 * down > Step_Sink * H) return 0;
    return x < ref.x ? -1 : 1;
}

Lift Lifted(host::Vec3 init, host::Vec3 ref, double x, double y, double W, double H) {
    const double ix = init.x - x;
    const double iy = init.y - y;
    // Tested before the drop, so a lift near the start is a tap. Both sides are squared, hence
    // 1000000.
    if (1000000 * (ix * ix + iy * iy) < Tap_Reach * Tap_Reach * W * W) return Lift::Tap;
    if (1000 * (ref.y - y) >= Drop_Reach * H) return Lift::Drop;
    return Lift::None;
}

} // namespace Gesture
