#pragma once
// The desktop backend: an SDL2 window (resizable, portrait, letterboxed), the frame loop at the display's
// rate, keys, mouse and touch.
#include <string>

#include "platform/Engine.h"

namespace host {

struct Sdl_Options {
    std::string title = "shapefall";
    bool fullscreen = false;
};

class Sdl_Backend {
public:
    Sdl_Backend(Engine& engine, Sdl_Options options);
    ~Sdl_Backend();
    Sdl_Backend(const Sdl_Backend&) = delete;
    Sdl_Backend& operator=(const Sdl_Backend&) = delete;

    // Runs frames until the window closes or the game asks to quit. Returns the process exit status.
    int Run();

private:
    struct Impl;
    Impl* m_Impl;
};

} // namespace host
