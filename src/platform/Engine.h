#pragma once
// The host engine: the scene, the clock, the routines, the resources, the random generator and the input
// of one running game. The backend owns the loop and calls Frame(dt) once per displayed frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Random.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/render/Png.h"
#include "platform/text/Text_Context.h"

namespace host {

class Atlas;
class Font_Library;
class Mixer;
struct Score_Request;

struct Engine_Config {
    std::filesystem::path asset_root = Resources::Find_Asset_Root();
    std::uint64_t seed = 1;
    float fixed_step = 0.02f;
    // A frame longer than this (a stall, a debugger) counts as this long, so the fixed steps catch up
    // without a spiral of ever longer frames.
    float max_frame = 0.25f;
};

// What the game may ask of the system it runs on. The backend fills these in; the defaults only log.
struct App_Services {
    // Opens an address in the system's browser; false when there is no browser to open it with.
    std::function<bool(const std::string& address)> open_address;
    std::function<void(bool)> keep_display_awake;
    // A text field of the game takes typed text (`on`, holding `text`) or gives it up: the desktop
    // starts and stops its text input, a browser focuses a field of the page (raising a phone's keyboard)
    // or blurs it. Unset headless, where the text comes in Input_State as a test puts it.
    std::function<void(bool on, const std::string& text)> text_input;
    // Puts a text on the system's clipboard; false when it could not. Unset where there is no clipboard
    // the game may use (headless, the browser).
    std::function<bool(const std::string& text)> copy_text;
    // The screen as last drawn, RGB; an empty image where there is no screen (the headless backend).
    // Read it at the end of a frame, once the frame has been drawn.
    std::function<Image()> capture_screen;
    // The game's own text for the frame-time overlay (F3); the backend's figures when unset.
    std::function<std::string()> frame_text;
    // The window is closing (its close button, the system's quit): the game's last word before the end.
    // False keeps the window open (the game asks the player something first and quits by itself).
    std::function<bool()> on_close;
    // A short buzz of the device, in milliseconds; unset where there is none (the desktop).
    std::function<void(int milliseconds)> vibrate;
    // Whether the game rests (paused, a panel open: nothing moves but idle loops), so that a backend may
    // run fewer frames (Frame_Pace); unset: never.
    std::function<bool()> at_rest;
    // While the game rests, the drawing order from which up a panel covers the screen over a shade (the
    // option page): what moves under it then holds still on the screen, and a frame is drawn only when
    // something from that order up changes (Repeat_Check). Unset, or no value: nothing covers it.
    std::function<std::optional<int>()> rest_cover;
    // Renders a score's clips away from the game's thread, for a program that has no thread to render
    // them on (the browser's sound worker; platform/audio/Sound_Loader.h); unset: the sound loader's own
    // thread.
    std::function<void(std::shared_ptr<Score_Request>)> render_score;
    // Whether the program may end itself. A browser's page cannot close itself: there a quit that the
    // player asks for goes back to the game's first screen instead.
    bool can_quit = true;
    // Where the files written are kept somewhere else as well (the browser's storage): hands everything
    // written so far over to it now, and tells `done` once it holds them (false: it refused). Unset where
    // a file written is kept already (the desktop: each write is synced before it is reported).
    std::function<void(std::function<void(bool kept)> done)> keep_written;
};

class Engine {
public:
    explicit Engine(Engine_Config config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Engine_Config& Config() const { return m_Config; }
    Node& Scene() { return *m_Scene; }
    Scheduler& Routines() { return m_Scheduler; }
    Resources& Assets() { return m_Resources; }
    Random& Rng() { return m_Random; }
    Input_State& Input() { return m_Input; }
    App_Services& Services() { return m_Services; }
    // Presentation, made on first use: the texture page of all drawing, the fonts (read from the assets
    // or the system; throws when there are none), the sound mixer.
    Atlas& Texture_Atlas();
    Font_Library& Fonts();
    Mixer& Audio();
    // Every label's text is drawn this many times its font size (1; larger for the player who asks).
    float Text_Scale() const { return m_Text_Scale; }
    void Set_Text_Scale(float scale) { m_Text_Scale = scale; }
    // What labels are laid out and drawn with: the fonts (made on first use) and the text scale.
    Text_Context Text() { return {&Fonts(), m_Text_Scale}; }

    // Game time in seconds since the engine started, the length of the current frame, the fixed step.
    double Time() const { return m_Time; }
    float Delta_Time() const { return m_Delta; }
    float Fixed_Step() const { return m_Config.fixed_step; }
    // Game time since the last fixed step (0 up to one step), for showing fixed-step state every frame.
    float Fixed_Remainder() const { return static_cast<float>(m_Accumulator); }
    std::uint64_t Frame_Count() const { return m_Frame; }
    // Fixed steps run so far (for tests and tools).
    std::uint64_t Fixed_Step_Count() const { return m_Fixed_Steps; }

    // One frame, in these phases:
    //   1. start    Start() of components that have not started and whose node is active
    //   2. fixed    Fixed_Update() once per fixed step that the frame's time calls for; the rest of the
    //               time carries over to the next frame
    //   3. update   Update(): the per-frame entries, which read the input
    //   4. routines the routines and delayed calls whose time has come, in the order they began waiting
    //   5. animate  Animate(): tweens, skeletons, particles
    //   6. draw     the draw hook (the backend's renderer)
    //   7. end      routines waiting for the end of the frame
    // An exception that escaped a routine during the frame is thrown from here, at the end.
    void Frame(float dt);

    // A copy of the template at `path`, put under `parent` at local position `position`.
    Node& Instantiate(std::string_view path, Node& parent, Vec3 position = {});

    // Calls target's operation `method` after `seconds` of game time.
    void Invoke(Component& target, std::string method, float seconds) {
        m_Scheduler.Invoke(target, std::move(method), seconds);
    }

    void Set_Draw_Hook(std::function<void()> hook) { m_Draw = std::move(hook); }

    // The game asks to end; the backend ends its loop after the frame.
    void Request_Quit() { m_Quit = true; }
    bool Quit_Requested() const { return m_Quit; }

    // Bookkeeping of components that still wait for Start (kept by Node).
    static void Note_Unstarted(int delta);

private:
    void Start_Pending(Node& n);
    template <class F>
    void Visit(Node& n, unsigned phase, F&& f);

    Engine_Config m_Config;
    Scheduler m_Scheduler; // before the scene: routines go after the nodes they may refer to
    Resources m_Resources;
    Random m_Random;
    Input_State m_Input;
    App_Services m_Services;
    std::unique_ptr<Atlas> m_Atlas;
    std::unique_ptr<Font_Library> m_Fonts;
    std::unique_ptr<Mixer> m_Mixer;
    std::unique_ptr<Node> m_Scene; // after the presentation: components let go of it when they go
    std::function<void()> m_Draw;
    double m_Time = 0;
    double m_Accumulator = 0;
    float m_Delta = 0;
    std::uint64_t m_Frame = 0;
    std::uint64_t m_Fixed_Steps = 0;
    std::uint64_t m_Seen_Changes = ~std::uint64_t{0}; // Node::Tree_Changes() at the last look for starts
    bool m_Quit = false;
    float m_Text_Scale = 1;
};

} // namespace host
