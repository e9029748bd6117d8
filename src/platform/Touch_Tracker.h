#pragma once
// Finger events as a device sends them (down, motion, up, any number in one frame) turned into the
// touches of frames, the same way for every backend.
//
// A finger that touches down in a frame reports Began at the point where it touched down, whatever it
// did later in that frame; its later motion (and its lift) comes in the next frame, as Moved (or Ended,
// at the point where it lifted). So a quick flick that goes down, moves and lifts within one frame is
// seen as a gesture from where it began to where it ended, never as a tap where it ended. A finger that
// has not moved reports Stationary; one that lifted reports Ended once and is gone.
#include <cstdint>
#include <vector>

#include "platform/Input.h"

namespace host {

class Touch_Tracker {
public:
    // Positions in pixels from the bottom-left corner, y upwards.
    void Down(std::int64_t id, float x, float y);
    void Move(std::int64_t id, float x, float y);
    void Up(std::int64_t id, float x, float y);

    // Appends the touches of the frame that the events so far belong to, and starts the next frame.
    void End_Frame(std::vector<Touch>& out);
    bool Empty() const { return m_Fingers.empty(); }

private:
    struct Finger {
        std::int64_t id;
        float down_x, down_y;      // where it touched down (reported while `began`)
        float x, y;                // where it is now
        bool began = true;         // touched down in this frame
        bool moved = false;        // moved since it was last reported (after the down, for a new finger)
        bool ended = false;        // lifted; reported in the frame after its Began at the earliest
        bool reported_end = false; // its Ended went out: gone at the end of the frame
    };
    Finger* Find(std::int64_t id);
    std::vector<Finger> m_Fingers;
};

} // namespace host
