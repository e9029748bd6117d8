#pragma once
// The backend without a window or a sound device: frames of a fixed length, and touches, keys and a
// screen size injected by the caller. Tests, tools, the bot and the benchmarks play the game through it.
#include <functional>

#include "platform/Engine.h"

namespace host {

class Headless_Backend {
public:
    explicit Headless_Backend(Engine& engine, float dt = 1.0f / 60.0f);

    Engine& Get_Engine() { return m_Engine; }
    float Frame_Length() const { return m_Dt; }

    // Input for the next frame only.
    void Touch(Touch_Phase phase, float x, float y, std::int64_t id = 0);
    void Press(Key key);
    void Set_Screen(int width, int height);
    void Set_Focus(bool focused);

    void Run_Frame();
    void Run_Frames(int count);
    // Frames until at least `seconds` of game time have passed.
    void Run_Seconds(double seconds);
    // Frames until `done` holds or `max_seconds` of game time have passed; whether it held.
    bool Run_Until(const std::function<bool()>& done, double max_seconds);

private:
    Engine& m_Engine;
    float m_Dt;
    Input_State m_Next;
};

} // namespace host
