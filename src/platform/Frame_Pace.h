#pragma once
// When a backend runs its next frame: at the display's rate while the game moves; while the game rests
// (App_Services::at_rest: paused, a panel open, nothing but idle loops on the screen) Rest_Rate frames a
// second, and at once, at the full rate again for a moment, when input arrives (a tap on a resting page
// answers in the next frame, and what it starts is seen moving smoothly).
//
// Times are seconds of the backend's own clock; the game's frames take the time that passed, so idle
// loops move at their own speed, only in fewer steps.
namespace host {

class Frame_Pace {
public:
    static constexpr double Rest_Rate = 10;  // frames a second while at rest
    static constexpr double Wake_Time = 0.5; // seconds at the full rate after input

    // Seconds from `now` until the next frame is due (0: now).
    double Wait(double now, bool at_rest) const;
    void Input(double now) { m_Input = now; }
    // Whether input came so lately that the full rate is on whatever the game says.
    bool Woken(double now) const { return now - m_Input < Wake_Time; }
    void Ran(double now) { m_Frame = now; }

private:
    double m_Frame = -1e9; // the last frame's start
    double m_Input = -1e9; // the last input's arrival
};

} // namespace host
