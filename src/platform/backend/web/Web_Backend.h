#pragma once
// The browser backend: the frame loop on the page's animation frames (the engine's fixed steps inside),
// the WebGL renderer, the first finger of the touch screen (and the mouse as that finger), the keys
// (arrows, Shift, Escape and the phone's back button as the back key), sound through Web Audio, the page
// going to the background as the desktop's focus loss, information pages in a new tab, and the screen
// kept awake where the browser offers a wake lock.
#include <cstddef>
#include <functional>

#include "platform/Engine.h"

namespace host::web {

class Web_Backend {
public:
    // Needs a canvas with the id "canvas" on the page. Throws with a sentence for the player when the
    // page has no WebGL.
    explicit Web_Backend(Engine& engine);
    ~Web_Backend();
    Web_Backend(const Web_Backend&) = delete;
    Web_Backend& operator=(const Web_Backend&) = delete;

    // Called at the start of every frame, before the engine's (the bot of the page plays here).
    std::function<void()> before_frame;
    // Called at the end of every frame, once it is drawn (the writes the frame asked for are made here,
    // so that they reach the page's storage in the same task as the frame).
    std::function<void()> after_frame;
    // Called when the page goes to the background or is being left (the saves are written back then).
    std::function<void()> on_hide;

    // Stops the loop once `frames` frames have been drawn (0: never), leaving the last one on the screen:
    // the page's ?frames=N, for comparing its picture with the desktop's.
    void Stop_After(int frames);

    // Starts the loop and returns at once; the page calls back every animation frame from then on.
    void Start();

    // The game's own work in the last frame, in milliseconds (update, draw list, WebGL submission).
    double Last_Frame_Ms() const;
    // Of that, the time spent in before_frame (the page's bot), in milliseconds.
    double Last_Before_Frame_Ms() const;
    // The pieces of art baked into the atlas and the texels they take (for the frame benchmark).
    std::size_t Baked_Count() const;
    std::size_t Baked_Area() const;
    // A screen point of the game (pixels from the bottom-left) in CSS pixels of the canvas element, from
    // its top-left: where a finger would touch it.
    void Screen_To_Css(float x, float y, double& css_x, double& css_y) const;

    struct Impl; // the page's event callbacks reach it

private:
    Impl* m_Impl;
};

} // namespace host::web
