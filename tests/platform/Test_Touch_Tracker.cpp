// Finger events within one frame and the touches that the frames report: a finger that touches down
// reports where it touched down, and what it did later in that frame comes in the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Touch_Tracker.h"

namespace {

using P = host::Touch_Phase;

// Feeds scripted finger events to a Touch_Tracker and compares what each frame reports with a
// table. In a script the kind '|' stands for a call of End_Frame, which hands over the touches of
// the frame; the other kinds become Down, Move or Up calls of a single finger. Reported touches
// are reduced to Seen values, and Text renders both the result and the expectation so that they
// can be compared as strings. A second test drives two fingers directly.
struct Event {
    char kind; // 'd' down, 'm' move, 'u' up, '|' the end of a frame
    float x = 0, y = 0;
};

// The part of a touch that the table states. The id is left out and checked on its own, as the
// scripts use a single finger.
struct Seen {
    P phase;
    float x, y;
};

// The names are indexed by the phase's value, so they must keep the order of the enum. Coordinates
// are cut to whole numbers, so a difference below 1 can go unnoticed. A frame without touches
// still gives its brackets: a touch that began at 360,400 and then an empty frame read "[Began
// 360,400;] [] ", so the number of frames is compared too.
std::string Text(const std::vector<std::vector<Seen>>& frames) {
    const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::string s;
    for (const auto& frame : frames) {
        s += "[";
        for (const Seen& t : frame)
            s += std::string(names[static_cast<int>(t.phase)]) + " " + std::to_string(static_cast<int>(t.x)) +
                 "," + std::to_string(static_cast<int>(t.y)) + ";";
        s += "] ";
    }
    return s;
}

TEST(Touch_Tracker, ATouchThatBeginsInAFrameReportsWhereItTouchedDown) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::vector<Seen>> frames;
    };
    const std::vector<Case> cases = {
        {"down and move in one frame: the down point, then the motion",
         {{'d', 360, 400}, {'m', 360, 300}, {'m', 360, 200}, {'|'}, {'|'}, {'|'}},
         {{{P::Began, 360, 400}}, {{P::Moved, 360, 200}}, {{P::Stationary, 360, 200}}}},
        {"down, move and up in one frame (a flick): the down point, then the end where it lifted",
         {{'d', 360, 400}, {'m', 360, 300}, {'u', 360, 200}, {'|'}, {'|'}, {'|'}},
         {{{P::Began, 360, 400}}, {{P::Ended, 360, 200}}, {}}},
        {"down and up in place in one frame (a quick tap)",
         {{'d', 360, 400}, {'u', 360, 400}, {'|'}, {'|'}},
         {{{P::Began, 360, 400}}, {{P::Ended, 360, 400}}}},
        {"a finger that rests",
         {{'d', 100, 100}, {'|'}, {'|'}, {'m', 120, 100}, {'|'}, {'u', 120, 100}, {'|'}, {'|'}},
         {{{P::Began, 100, 100}},
          {{P::Stationary, 100, 100}},
          {{P::Moved, 120, 100}},
          {{P::Ended, 120, 100}},
          {}}},
        {"motion after the down frame joins the carried motion",
         {{'d', 360, 400}, {'m', 360, 380}, {'|'}, {'m', 360, 300}, {'|'}, {'|'}},
         {{{P::Began, 360, 400}}, {{P::Moved, 360, 300}}, {{P::Stationary, 360, 300}}}},
        {"moved and lifted within a later frame: it ends where it lifted",
         {{'d', 360, 400}, {'|'}, {'m', 360, 300}, {'u', 360, 250}, {'|'}, {'|'}},
         {{{P::Began, 360, 400}}, {{P::Ended, 360, 250}}, {}}},
        {"motion of a finger that never touched down is ignored",
         {{'m', 10, 10}, {'u', 10, 10}, {'|'}},
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case, so that no finger is carried over from the one before.
        host::Touch_Tracker tracker;
        std::vector<std::vector<Seen>> frames;
        for (const Event& e : c.events) {
            if (e.kind == 'd') tracker.Down(7, e.x, e.y);
            if (e.kind == 'm') tracker.Move(7, e.x, e.y);
            if (e.kind == 'u') tracker.Up(7, e.x, e.y);
            // Only the end of a frame collects touches, so a script has to end with '|' or its
            // last events are never looked at.
            if (e.kind != '|') continue;
            std::vector<host::Touch> touches;
            tracker.End_Frame(touches);
            std::vector<Seen> seen;
            for (const host::Touch& t : touches) {
                EXPECT_EQ(t.id, 7);
                seen.push_back({t.phase, t.x, t.y});
            }
            frames.push_back(seen);
        }
        EXPECT_EQ(Text(frames), Text(c.frames));
    }
}

TEST(Touch_Tracker, TwoFingersAreKeptApart) {
    host::Touch_Tracker tracker;
    tracker.Down(1, 100, 100);
    tracker.Down(2, 300, 300);
    tracker.Move(2, 320, 300);
    std::vector<host::Touch> frame;
    tracker.End_Frame(frame);
    ASSERT_EQ(frame.size(), 2u);
    // Still the down point: the move to 320 in the same frame is held back and shows up in the
    // next one.
    EXPECT_EQ(frame[1].x, 300);
    tracker.Up(1, 100, 100);
    // Emptied by hand, so the count below holds whether or not End_Frame clears the list it is
    // given.
    frame.clear();
    tracker.End_Frame(frame);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, P::Ended);
    EXPECT_EQ(frame[1].phase, P::Moved);
    EXPECT_EQ(frame[1].x, 320);
    frame.clear();
    tracker.End_Frame(frame);
    // A lifted finger is reported as ended once and then dropped, which leaves the resting one.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].id, 2);
}

} // namespace
