#pragma once
// The desktop backend: an SDL2 window (resizable, portrait, drawn whole at any shape, hi-DPI), the frame loop
// at the display's rate, keys and touch (the mouse arrives as one touch), an audio device for the mixer, and
// the desktop keys: F11 full screen, F12 a screenshot into the data directory, F3 the frame-time overlay.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Engine.h"

namespace host {

struct Sdl_Options {
    std::string title = "shapefall";
    bool fullscreen = false;
    std::filesystem::path data_dir; // where F12 puts its screenshots
    int exit_after_frames = 0;      // Run returns after this many presented frames (0: never)
    int width = 0, height = 0;      // the window's size in pixels (0: the design's proportions, fitted)
    // Called after each presented frame with the number of frames presented so far.
    std::function<void(int)> after_frame;
    // Called before each frame runs, once its input is in the engine, with the frame's length; the frame
    // runs as long as it answers (0 stands still). A playback pauses, speeds up and keeps the player's
    // input from the game through it.
    std::function<float(float dt)> before_frame;
};

class Sdl_Backend {
public:
    // Starts SDL, the window and its renderer on a thread of their own and returns at once: the first
    // frame is laid out meanwhile (the window's size is waited for, the renderer only to submit).
    Sdl_Backend(Engine& engine, Sdl_Options options);
    ~Sdl_Backend();
    Sdl_Backend(const Sdl_Backend&) = delete;
    Sdl_Backend& operator=(const Sdl_Backend&) = delete;

    // Runs frames until the window closes or the game asks to quit. Returns the process exit status;
    // throws when SDL, the window or the renderer could not be made.
    int Run();

private:
    struct Impl;
    Impl* m_Impl;
};

} // namespace host
