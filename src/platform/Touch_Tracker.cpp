/*
 * Keeps one record per finger, found by its id. The event calls only change those records;
 * End_Frame alone turns them into touches, one for each record it holds, and then drops those
 * whose end it has just reported.
 */
#include "platform/Touch_Tracker.h"

#include <algorithm>

namespace host {

Touch_Tracker::Finger* Touch_Tracker::Find(std::int64_t id) {
    auto it = std::find_if(m_Fingers.begin(), m_Fingers.end(), [id](const Finger& f) { return f.id == id; });
    return it == m_Fingers.end() ? nullptr : &*it;
}

void Touch_Tracker::Down(std::int64_t id, float x, float y) {
    const Finger fresh{id, x, y, x, y};
    if (Finger* f = Find(id))
        *f = fresh; // a down we did not see lift: it starts again here
    else
        m_Fingers.push_back(fresh);
}

void Touch_Tracker::Move(std::int64_t id, float x, float y) {
    Finger* f = Find(id);
    // A motion that arrives after the lift is dropped, so the Ended touch keeps the point that Up
    // stored.
    if (!f || f->ended) return;
    f->x = x;
    f->y = y;
    f->moved = true;
}

void Touch_Tracker::Up(std::int64_t id, float x, float y) {
    Finger* f = Find(id);
    if (!f) return;
    f->x = x;
    f->y = y;
    f->ended = true;
}

void Touch_Tracker::End_Frame(std::vector<Touch>& out) {
    for (Finger& f : m_Fingers) {
        if (f.began) {
            out.push_back({f.id, f.down_x, f.down_y, Touch_Phase::Began});
            f.began = false; // what it did after the down is the next frame's
            continue;
        }
        const Touch_Phase phase = f.ended   ? Touch_Phase::Ended
                                  : f.moved ? Touch_Phase::Moved
                                            : Touch_Phase::Stationary;
        out.push_back({f.id, f.x, f.y, phase});
        f.moved = false;
        // Reached only past the `continue` above, so a finger that went down and up within one
        // frame survives the erase below and reports its end a frame later.
        f.reported_end = f.ended;
    }
    m_Fingers.erase(
        std::remove_if(m_Fingers.begin(), m_Fingers.end(), [](const Finger& f) { return f.reported_end; }),
        m_Fingers.end());
}

} // namespace host
