#pragma once
// What the backend tells the engine each frame: the touches, the keys pressed down in this frame, the
// screen size and whether the window has the player's attention.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class Touch_Phase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int64_t id = 0;
    float x = 0, y = 0; // pixels from the bottom-left corner of the screen, y upwards
    Touch_Phase phase = Touch_Phase::Began;
};

enum class Key {
    Left,
    Right,
    Up,
    Down,
    Left_Shift,
    Escape, // also the back button of a phone
    Space,
    Enter,
    F3,
    F11,
    F12,
    P,
    F,     // a replay's window: faster
    Num_1, // the digit keys of the top row or of the keypad
    Num_2,
    Num_3,
    Count
};

// The edges of the screen that the device keeps for itself (a notch, rounded corners, a home bar), in
// pixels from each side; zero where nothing is kept.
struct Safe_Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Safe_Insets&) const = default;
};

struct Input_State {
    std::vector<Touch> touches;
    std::array<bool, static_cast<std::size_t>(Key::Count)> pressed{}; // pressed down in this frame
    std::array<bool, static_cast<std::size_t>(Key::Count)> held{};    // down now (kept between frames)
    int screen_width = 720;
    int screen_height = 1280;
    Safe_Insets safe;    // of the screen: what the game draws under but keeps its controls and texts out of
    bool focused = true; // false while the window is minimised or in the background
    // Where a mouse rests over the window with no button down (desktop only; a pressed button is a
    // touch). It lasts from frame to frame until the mouse leaves the window or presses.
    bool hover = false;
    float hover_x = 0, hover_y = 0; // pixels, as a touch's
    // Text typed in this frame, in order, as the system gave it (UTF-8), each Backspace (its repeats
    // too, while it is held) a '\b' in it. A browser's field keeps its own text instead, edited there by
    // the phone's keyboard: `field_text` is all of it whenever it changed.
    std::string text;
    std::optional<std::string> field_text;

    bool Key_Down(Key k) const { return pressed[static_cast<std::size_t>(k)]; }
    bool Key_Held(Key k) const { return held[static_cast<std::size_t>(k)]; }
    void Press(Key k) { pressed[static_cast<std::size_t>(k)] = true; }
    void Hold(Key k, bool down) { held[static_cast<std::size_t>(k)] = down; }
    // Forget what belonged to one frame only (the held keys stay).
    void End_Frame() {
        pressed.fill(false);
        touches.clear();
        text.clear();
        field_text.reset();
    }
};

} // namespace host
