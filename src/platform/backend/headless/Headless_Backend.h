#pragma once
// The backend without a window or a sound device: frames of a fixed length, and touches, keys and a
// screen size injected by the caller. Tests, tools, the bot and the benchmarks play the game through it.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Touch_Tracker.h"

namespace host {

class Headless_Backend {
public:
    explicit Headless_Backend(Engine& engine, float dt = 1.0f / 60.0f);

    Engine& Get_Engine() { return m_Engine; }
    float Frame_Length() const { return m_Dt; }

    // Input for the next frame only: a touch with its phase as the game will see it.
    void Touch(Touch_Phase phase, float x, float y, std::int64_t id = 0);
    // Finger events as a device sends them, any number in one frame; the touch tracker makes the
    // touches of this frame and the next ones from them, as the desktop backend does.
    void Finger_Down(float x, float y, std::int64_t id = 0) { m_Fingers.Down(id, x, y); }
    void Finger_Move(float x, float y, std::int64_t id = 0) { m_Fingers.Move(id, x, y); }
    void Finger_Up(float x, float y, std::int64_t id = 0) { m_Fingers.Up(id, x, y); }
    void Press(Key key);
    // Text typed in the next frame, as a desktop's text input gives it; a browser's field holding `text`
    // after the phone's keyboard changed it.
    void Type(std::string_view text) { m_Next.text += text; }
    void Field(std::string text) { m_Next.field_text = std::move(text); }
    // A mouse resting at (x, y) from the next frame on, or gone (desktop hover).
    void Hover(bool on, float x = 0, float y = 0);
    // A key held down from the next frame on (Press it too for the frame it goes down), or let go.
    void Hold(Key key, bool down) { m_Next.Hold(key, down); }
    void Set_Screen(int width, int height);
    void Set_Safe(const Safe_Insets& safe) { m_Next.safe = safe; }
    void Set_Focus(bool focused);

    void Run_Frame();
    // One frame of `dt` seconds (a display's frames are not all alike).
    void Run_Frame(float dt);
    void Run_Frames(int count);
    // Frames until at least `seconds` of game time have passed.
    void Run_Seconds(double seconds);
    // Frames until `done` holds or `max_seconds` of game time have passed; whether it held.
    bool Run_Until(const std::function<bool()>& done, double max_seconds);

private:
    Engine& m_Engine;
    float m_Dt;
    Input_State m_Next;
    Touch_Tracker m_Fingers;
};

} // namespace host
