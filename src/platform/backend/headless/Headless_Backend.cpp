/*
 * Drives an engine by hand: the input calls gather in m_Next, and nothing reaches the engine until
 * Run_Frame copies it over and steps one frame.
 */
#include "platform/backend/headless/Headless_Backend.h"

namespace host {

Headless_Backend::Headless_Backend(Engine& engine, float dt) : m_Engine(engine), m_Dt(dt) {
    // Run_Frame overwrites the engine's whole input, so its screen size is taken over first.
    m_Next.screen_width = engine.Input().screen_width;
    m_Next.screen_height = engine.Input().screen_height;
}

void Headless_Backend::Touch(Touch_Phase phase, float x, float y, std::int64_t id) {
    m_Next.touches.push_back({id, x, y, phase});
}

void Headless_Backend::Press(Key key) {
    m_Next.Press(key);
}

void Headless_Backend::Hover(bool on, float x, float y) {
    m_Next.hover = on;
    m_Next.hover_x = x;
    m_Next.hover_y = y;
}

void Headless_Backend::Set_Screen(int width, int height) {
    m_Next.screen_width = width;
    m_Next.screen_height = height;
}

void Headless_Backend::Set_Focus(bool focused) {
    m_Next.focused = focused;
}

void Headless_Backend::Run_Frame() {
    Run_Frame(m_Dt);
}

void Headless_Backend::Run_Frame(float dt) {
    m_Engine.Input() = m_Next;
    m_Fingers.End_Frame(m_Engine.Input().touches);
    // Only after the copy, so that this frame still gets the gathered events.
    m_Next.End_Frame();
    m_Engine.Frame(dt);
}

void Headless_Backend::Run_Frames(int count) {
    for (int i = 0; i < count; ++i)
        Run_Frame();
}

void Headless_Backend::Run_Seconds(double seconds) {
    // The small slack spares an extra frame when summed steps end a hair short, as at 0.9999999999
    // of 1.
    double end = m_Engine.Time() + seconds - 1e-9;
    while (m_Engine.Time() < end)
        Run_Frame();
}

bool Headless_Backend::Run_Until(const std::function<bool()>& done, double max_seconds) {
    double end = m_Engine.Time() + max_seconds;
    // Asked before the time, so success on the last frame still counts.
    while (!done()) {
        if (m_Engine.Time() >= end) return false;
        Run_Frame();
    }
    return true;
}

} // namespace host
