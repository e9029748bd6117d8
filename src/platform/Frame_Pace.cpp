/*
 * Spaces out the frames of a resting game.
 */
#include "platform/Frame_Pace.h"

#include <algorithm>

namespace host {

double Frame_Pace::Wait(double now, bool at_rest) const {
    if (!at_rest || Woken(now)) return 0;
    // Last frame at 5.00, now 5.04: waits 0.06 s; an overdue frame gives 0.
    return std::max(0.0, m_Frame + 1.0 / Rest_Rate - now);
}

} // namespace host
