#pragma once
// Touches of the page, turned into the engine's touches. Plain code without the browser, so that the
// desktop tests check it.
//
// A page measures in CSS pixels from the top-left of the canvas element; the canvas' backing store is
// the element's size times the device pixel ratio, and the game reads pixels of that store from the
// bottom-left. Where the design area stands is the game's own business (the interface camera fits it to
// the pixels and the safe area), so the page only scales and flips.
//
// Only the first finger counts: a second finger that goes down while the first rests is ignored, and so
// is everything it does. Events arrive between frames, several at a time; a frame reports one phase of
// the finger, so that nothing is lost: a finger that went down reports Began at the point where it went
// down, and what it did after (moves, its end) arrives in the frames that follow. Moves within one frame
// come together as one Moved at the latest point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/Input.h"

namespace host::web {

struct Pixel_Size {
    int width = 0, height = 0;
};

// The backing store of a canvas element of css_w × css_h CSS pixels on a screen of `ratio` device
// pixels per CSS pixel (at least one pixel each way).
inline Pixel_Size Backing_Size(double css_w, double css_h, double ratio) {
    Pixel_Size s;
    s.width = static_cast<int>(std::lround(css_w * ratio));
    s.height = static_cast<int>(std::lround(css_h * ratio));
    if (s.width < 1) s.width = 1;
    if (s.height < 1) s.height = 1;
    return s;
}

// A point of the element in CSS pixels (from its top-left) as the game's pixels from the bottom-left of
// a backing store of `pixels`.
inline void Css_To_Pixels(double css_x, double css_y, double css_w, double css_h, Pixel_Size pixels, float& x,
                          float& y) {
    const double sx = css_w > 0 ? pixels.width / css_w : 1.0;
    const double sy = css_h > 0 ? pixels.height / css_h : 1.0;
    x = static_cast<float>(css_x * sx);
    y = static_cast<float>(pixels.height - css_y * sy);
}

class Touch_Queue {
public:
    enum class Kind { Start, Move, End, Cancel };
    struct Event {
        Kind kind;
        std::int64_t id;
        float x, y; // game pixels
    };

    // An event of any finger, as the page delivers it.
    void Push(Kind kind, std::int64_t id, float x, float y) {
        if (kind == Kind::Start) {
            // A new first finger only when none is down (or queued to go down) already.
            if (m_Owner) return;
            m_Owner = id;
        } else if (!m_Owner || *m_Owner != id) {
            return;
        }
        if (kind == Kind::End || kind == Kind::Cancel) m_Owner.reset();
        m_Events.push_back({kind, id, x, y});
    }

    // The first finger's touch for the next frame, if it is down or has just gone up.
    std::optional<Touch> Next() {
        if (!m_Events.empty() && m_Events.front().kind == Kind::Start) {
            const Event e = m_Events.front();
            m_Events.pop_front();
            m_Down = true;
            m_Id = e.id;
            m_X = e.x;
            m_Y = e.y;
            return Touch{m_Id, m_X, m_Y, Touch_Phase::Began};
        }
        bool moved = false;
        while (!m_Events.empty() && m_Events.front().kind != Kind::Start) {
            const Event e = m_Events.front();
            m_Events.pop_front();
            m_X = e.x;
            m_Y = e.y;
            if (e.kind == Kind::Move) {
                moved = true;
                continue;
            }
            m_Down = false;
            return Touch{m_Id, m_X, m_Y, e.kind == Kind::End ? Touch_Phase::Ended : Touch_Phase::Canceled};
        }
        if (!m_Down) return std::nullopt;
        return Touch{m_Id, m_X, m_Y, moved ? Touch_Phase::Moved : Touch_Phase::Stationary};
    }

    // Everything forgotten (the page went to the background): a finger that is down ends as cancelled.
    void Cancel_All() {
        if (m_Owner) Push(Kind::Cancel, *m_Owner, m_X, m_Y);
    }

    std::size_t Pending() const { return m_Events.size(); }

private:
    std::deque<Event> m_Events;
    std::optional<std::int64_t> m_Owner; // the first finger as the events stand (ahead of the frames)
    bool m_Down = false;                 // the first finger as the frames have reported it
    std::int64_t m_Id = 0;
    float m_X = 0, m_Y = 0;
};

} // namespace host::web
