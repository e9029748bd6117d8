#include "platform/Frame_Pace.h"

#include <algorithm>

namespace host {

double Frame_Pace::Wait(double now, bool at_rest) const {
    if (!at_rest || now - m_Input < Wake_Time) return 0;
    return std::max(0.0, m_Frame + 1.0 / Rest_Rate - now);
}

} // namespace host
