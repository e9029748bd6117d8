// The loop: gather the events of the frame into the engine's input, run one engine frame with the time
// the display took (the engine draws through the draw hook: build the draw list, submit it), present.
//
// Touch comes from SDL's finger events only; with SDL_HINT_MOUSE_TOUCH_EVENTS the mouse arrives as a
// finger too, and the mouse events themselves are ignored so that a click never counts twice. Fingers are
// kept between frames by the touch tracker, so a finger that rests reports Stationary, and one that goes
// down and moves (or lifts) within a single frame reports Began where it touched down in that frame and
// its motion (or its end) in the next.
#include "platform/backend/sdl/Sdl_Backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef SHAPEFALL_X11
#include <X11/Xlib.h>
#endif
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/Log.h"
#include "platform/Frame_Pace.h"
#include "platform/Start_Trace.h"
#include "platform/Touch_Tracker.h"
#include "platform/audio/Mixer.h"
#include "platform/backend/sdl/Sdl_Draw.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"
#include "platform/render/Frame.h"
#include "platform/render/Renderer.h"
#include "platform/render/Software_Frame.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"

namespace host {

namespace {
constexpr int Design_Width = 720;
constexpr int Design_Height = 1280;

bool Map_Key(SDL_Scancode sc, Key& out) {
    switch (sc) {
    case SDL_SCANCODE_LEFT:
        out = Key::Left;
        return true;
    case SDL_SCANCODE_RIGHT:
        out = Key::Right;
        return true;
    case SDL_SCANCODE_UP:
        out = Key::Up;
        return true;
    case SDL_SCANCODE_DOWN:
        out = Key::Down;
        return true;
    case SDL_SCANCODE_LSHIFT:
        out = Key::Left_Shift;
        return true;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        out = Key::Escape;
        return true;
    case SDL_SCANCODE_SPACE:
        out = Key::Space;
        return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        out = Key::Enter;
        return true;
    case SDL_SCANCODE_F3:
        out = Key::F3;
        return true;
    case SDL_SCANCODE_F11:
        out = Key::F11;
        return true;
    case SDL_SCANCODE_F12:
        out = Key::F12;
        return true;
    case SDL_SCANCODE_P:
        out = Key::P;
        return true;
    case SDL_SCANCODE_F:
        out = Key::F;
        return true;
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_KP_1:
        out = Key::Num_1;
        return true;
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_KP_2:
        out = Key::Num_2;
        return true;
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_KP_3:
        out = Key::Num_3;
        return true;
    default:
        return false;
    }
}

void Audio_Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * Mixer::Channels));
}

// Whether the desktop's opener of addresses is on the PATH (SDL runs it by name).
bool Browser_Opener_Present() {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The window's size as the window system has it, where it can be asked (X11). SDL takes a request for
// full screen as granted and adopts the display's size at once; a window manager that refuses the
// request leaves the window as it was, and SDL would go on drawing for a screen that is not there.
bool Real_Window_Size(SDL_Window* window, int& w, int& h) {
#ifdef SHAPEFALL_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    w = a.width;
    h = a.height;
    return true;
#else
    (void)window;
    (void)w;
    (void)h;
    return false;
#endif
}

// Where no device plays the sound, the mix is still taken at the pace a device would take it (and thrown
// away), so that sounds start, end and loop in time as they would be heard. SDL's dummy driver does the
// same, but between pulls it sleeps a whole buffer that nothing can cut short, and closing the device
// waits for that sleep (tens of milliseconds at exit); this one stops at once.
class Silent_Output {
public:
    static constexpr int Frames = 1024; // a pull, as the device's buffer would be (21 ms)
    explicit Silent_Output(Mixer& mixer) : m_Thread([this, &mixer] { Run(mixer); }) {}
    ~Silent_Output() {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    Silent_Output(const Silent_Output&) = delete;
    Silent_Output& operator=(const Silent_Output&) = delete;
    // Paused, nothing is pulled (a paused device calls no callback).
    void Pause(bool paused) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Paused = paused;
    }

private:
    void Run(Mixer& mixer) {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(Frames) / Mixer::Sample_Rate));
        std::vector<float> buffer(static_cast<std::size_t>(Frames) * Mixer::Channels);
        auto next = Clock::now();
        std::unique_lock<std::mutex> lock(m_Lock);
        while (!m_Stop) {
            if (!m_Paused) {
                lock.unlock();
                mixer.Mix(buffer.data(), Frames);
                lock.lock();
            }
            next += period;
            const auto now = Clock::now();
            if (next < now - period) next = now; // paused or held up: no burst of pulls to catch up
            m_Wake.wait_until(lock, next, [this] { return m_Stop; });
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Stop = false, m_Paused = false;
    std::thread m_Thread; // last: it starts once the rest is made
};

// Seconds of the steady clock (not SDL's counter: the first frame begins while SDL is still starting on
// another thread).
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
} // namespace

struct Sdl_Backend::Impl {
    Engine& engine;
    Sdl_Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The renderer is made on a thread of its own while the main thread lays out the first frame (the
    // graphics driver's start is most of a start). SDL's video and the window are made first, on the
    // main thread: the window's size is known for the layout, and SDL's X11 start reads its locale
    // files a character at a time, which costs ten times as much once the process has a second thread.
    // Until Ready() has joined the thread the main thread makes no SDL call but to push events;
    // open_w × open_h is the window's size in pixels as it opened; open_error is the thread's.
    std::thread renderer_maker;
    int open_w = 0, open_h = 0;
    std::string open_error;
    bool ready = false;                    // joined, and the rest set up on the main thread
    std::vector<std::uint8_t> icon_pixels; // drawn meanwhile, handed to the window once it is ready
    int awake = -1;                        // the screen saver: 1 kept off, 0 allowed, -1 never asked
    void Keep_Awake() {
        if (awake == 1) SDL_DisableScreenSaver();
        if (awake == 0) SDL_EnableScreenSaver();
    }
    // The audio device is opened on a thread of its own, so that the first frame never waits for it
    // (finding that there is no sound card takes SDL a tenth of a second). `audio` is 0 until it is open;
    // the pause wanted meanwhile is applied when it opens. Both are guarded by audio_lock.
    // Without a sound card the mix goes to a Silent_Output instead of a device.
    std::thread audio_opener;
    std::mutex audio_lock;
    SDL_AudioDeviceID audio = 0;
    std::unique_ptr<Silent_Output> silent;
    Sdl_Submitter* submit = nullptr;
    Canvas canvas;
    // A frame that shows what the last one did is neither submitted nor presented (drew stays false);
    // at rest the frames come at Frame_Pace's rate.
    Repeat_Check repeat;
    bool drew = false;
    Frame_Pace pace;
    Touch_Tracker fingers;
    bool audio_paused = false;
    // The frame-time overlay (F3): its own little tree, drawn on top of the scene.
    Node overlay{"Overlay"};
    Label* overlay_label = nullptr;
    double frame_ms_sum = 0;
    int frame_count = 0;

    Impl(Engine& e, Sdl_Options o) : engine(e), options(std::move(o)) {}
    void Make_Renderer();
    void Ready();
    void Open_Audio();
    void Open_Audio_Device(Mixer& mixer);
    void Set_Audio_Paused(bool paused);
    void Gather_Events(bool& running);
    void Draw();
    // The last frame drawn again, where it was left out as a repeat: the screen is to be read back.
    void Redraw();
    void Screenshot();
    void Follow_Real_Size(double now);
    double mismatch_since = -1; // seconds: when SDL's size and the real one began to differ; -1 agreed
    // Asking the X server costs a round trip (about 50 us): every frame while a full-screen request may
    // be settling or the sizes differ, otherwise every 15th frame.
    double watch_until = 0; // seconds of Now()
    unsigned size_check_frame = 0;
};

// The picture follows the window's real size: when SDL's size has differed from it for long enough
// that no window manager is still at work on a request, the request was refused, and SDL is told the
// size the window really has (and that it is not full screen), so that the renderer draws for it.
void Sdl_Backend::Impl::Follow_Real_Size(double now) {
    constexpr double Settle_Seconds = 0.75; // a window manager that grants full screen does so sooner
    if (++size_check_frame % 15 != 0 && now >= watch_until && mismatch_since < 0) return;
    int rw = 0, rh = 0, sw = 0, sh = 0;
    if (!Real_Window_Size(window, rw, rh)) return;
    SDL_GetWindowSize(window, &sw, &sh);
    if (rw == sw && rh == sh) {
        mismatch_since = -1;
        return;
    }
    if (mismatch_since < 0) mismatch_since = now;
    if (now - mismatch_since < Settle_Seconds) return;
    mismatch_since = -1;
    Log::Info("the window stays " + std::to_string(rw) + " x " + std::to_string(rh) +
              " (the window manager did not change it); the picture follows");
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, rw, rh);
}

namespace {

// Whether the system shows no way at all to play sound: SDL's dummy driver asked for, or no driver asked
// for, no ALSA device, no sound server's socket. SDL would spend a tenth of a second finding that out (its
// ALSA backend starts a watcher of devices, and giving the backend up waits for the watcher's sleep), so
// the silent output is taken at once. Only where those are the ways (Linux); elsewhere SDL looks as usual.
bool No_Sound_System() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && std::string(d) == "dummy") return true;
#ifdef __linux__
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return false;
    if (std::getenv("PULSE_SERVER")) return false;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return false;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path r(run);
        if (std::filesystem::exists(r / "pulse" / "native", ec) ||
            std::filesystem::exists(r / "pipewire-0", ec))
            return false;
    }
    return true;
#else
    return false;
#endif
}

} // namespace

void Sdl_Backend::Impl::Open_Audio() {
    Mixer& mixer = engine.Audio(); // made here, on the main thread, before the device calls it
    audio_opener = std::thread([this, &mixer] {
        Open_Audio_Device(mixer);
        SDL_TLSCleanup(); // SDL's per-thread error buffer; a thread SDL did not start must free it itself
    });
}

void Sdl_Backend::Impl::Open_Audio_Device(Mixer& mixer) {
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::Sample_Rate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::Channels;
    want.samples = 1024;
    want.callback = Audio_Callback;
    want.userdata = &mixer;
    SDL_AudioDeviceID device = 0;
    const bool none = No_Sound_System();
    if (!none && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // No sound card: go on silently, without a word.
    if (device == 0 && !none) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> lock(audio_lock);
    audio = device;
    if (audio)
        SDL_PauseAudioDevice(audio, audio_paused ? 1 : 0);
    else {
        silent = std::make_unique<Silent_Output>(mixer);
        silent->Pause(audio_paused);
    }
}

void Sdl_Backend::Impl::Set_Audio_Paused(bool paused) {
    std::lock_guard<std::mutex> lock(audio_lock);
    if (paused == audio_paused) return;
    audio_paused = paused;
    if (audio) SDL_PauseAudioDevice(audio, paused ? 1 : 0);
    if (silent) silent->Pause(paused);
}

namespace {

// The window's icon, drawn by our own rasteriser from the vector art, so that no image file is needed.
constexpr int Icon_Size = 64;

void Set_Window_Icon(SDL_Window* window, std::vector<std::uint8_t>& pixels) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Icon_Size, Icon_Size, 32,
                                                              Icon_Size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

} // namespace

// On the renderer's own thread.
void Sdl_Backend::Impl::Make_Renderer() {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        open_error = std::string("cannot make a renderer: ") + SDL_GetError();
        return;
    }
    // The renderer's GL context is made current on this thread; it is let go here, and SDL makes it
    // current on the main thread at the renderer's first call there.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_MakeCurrent(window, nullptr);
    renderer = r;
}

void Sdl_Backend::Impl::Ready() {
    if (ready) return;
    if (renderer_maker.joinable()) renderer_maker.join();
    if (!renderer) throw std::runtime_error(open_error);
    ready = true;
    Start_Trace("window and renderer ready");
    Set_Window_Icon(window, icon_pixels);
    Keep_Awake();
    // The atlas' page goes to the renderer's texture with the first frame that samples it (what was
    // baked before goes over): see Sdl_Submitter::Submit.
    submit = new Sdl_Submitter(renderer);
    Open_Audio();
}

Sdl_Backend::Sdl_Backend(Engine& engine, Sdl_Options options) : m_Impl(new Impl(engine, std::move(options))) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string err = SDL_GetError();
        delete m_Impl;
        throw std::runtime_error("cannot start SDL: " + err);
    }
    Start_Trace("SDL video initialised");
    // A window that fits the display, in the design's portrait proportions.
    SDL_Rect usable{0, 0, Design_Width, Design_Height};
    SDL_GetDisplayUsableBounds(0, &usable);
    int h = std::min(Design_Height, usable.h * 9 / 10);
    int w = h * Design_Width / Design_Height;
    if (m_Impl->options.width > 0 && m_Impl->options.height > 0) {
        w = m_Impl->options.width;
        h = m_Impl->options.height;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_Impl->options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_Impl->window = SDL_CreateWindow(m_Impl->options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m_Impl->window) {
        std::string err = SDL_GetError();
        SDL_Quit();
        delete m_Impl;
        throw std::runtime_error("cannot open a window: " + err);
    }
    SDL_SetWindowMinimumSize(m_Impl->window, 180, 320);
    SDL_GetWindowSizeInPixels(m_Impl->window, &m_Impl->open_w, &m_Impl->open_h);
    Start_Trace("window created");
    Impl* impl = m_Impl;
    impl->renderer_maker = std::thread([impl] {
        impl->Make_Renderer();
        SDL_TLSCleanup(); // SDL's per-thread data; a thread SDL did not start must free it itself
    });
    impl->icon_pixels = Render_App_Icon(engine, Icon_Size).Pixels();
    Start_Trace("window icon drawn");
    auto& label = impl->overlay.Create_Child("Frame_Time").Add<Label>("", 22, Color{1, 1, 1, 1});
    label.pivot = Text_Align::Left;
    label.shadow = Color{0, 0, 0, 0.8f};
    label.shadow_offset = 2;
    label.order = 1000000;
    impl->overlay.Child(0).local_position = {-350, 620, 0};
    impl->overlay_label = &label;
    impl->overlay.Set_Active(false);

    engine.Set_Draw_Hook([impl] { impl->Draw(); });
    engine.Services().capture_screen = [impl] {
        impl->Ready();
        impl->Redraw();
        return Read_Pixels(impl->renderer);
    };
    // Only addresses that the game's settings name reach here; the system's browser opens them.
    engine.Services().open_address = [impl](const std::string& address) {
        impl->Ready();
        // SDL hands the address to xdg-open and cannot tell whether it opened anything: without the
        // opener there is no browser to be had.
        if (!Browser_Opener_Present()) {
            Log::Warning("cannot open " + address + ": no xdg-open on the PATH");
            return false;
        }
        if (SDL_OpenURL(address.c_str()) != 0) {
            Log::Warning("cannot open " + address + ": " + SDL_GetError());
            return false;
        }
        return true;
    };
    engine.Services().copy_text = [impl](const std::string& text) {
        impl->Ready();
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        Log::Warning(std::string("cannot copy to the clipboard: ") + SDL_GetError());
        return false;
    };
    engine.Services().text_input = [impl](bool on, const std::string&) {
        impl->Ready();
        on ? SDL_StartTextInput() : SDL_StopTextInput();
    };
    // Asked before the window is ready (the game's start asks at once), it is done once it is.
    engine.Services().keep_display_awake = [impl](bool awake) {
        impl->awake = awake ? 1 : 0;
        if (impl->ready) impl->Keep_Awake();
    };
}

Sdl_Backend::~Sdl_Backend() {
    m_Impl->engine.Set_Draw_Hook({});
    m_Impl->engine.Services().capture_screen = [] { return Image{}; };
    m_Impl->engine.Services().copy_text = {};
    m_Impl->engine.Services().text_input = {};
    m_Impl->engine.Services().open_address = [](const std::string&) { return false; };
    m_Impl->engine.Services().keep_display_awake = [](bool) {};
    Start_Trace("shutdown begun");
    if (m_Impl->renderer_maker.joinable()) m_Impl->renderer_maker.join();
    if (m_Impl->audio_opener.joinable()) m_Impl->audio_opener.join();
    Start_Trace("audio thread joined");
    if (m_Impl->audio) SDL_CloseAudioDevice(m_Impl->audio);
    m_Impl->silent.reset();
    Start_Trace("audio device closed");
    delete m_Impl->submit;
    if (m_Impl->renderer) SDL_DestroyRenderer(m_Impl->renderer);
    Start_Trace("renderer destroyed");
    if (m_Impl->window) SDL_DestroyWindow(m_Impl->window);
    Start_Trace("window destroyed");
    SDL_Quit();
    Start_Trace("SDL quit");
    delete m_Impl;
}

void Sdl_Backend::Impl::Draw() {
    int pw = 0, ph = 0;
    // The first frame is laid out for the size the window opened at, while the renderer is still being
    // made; should the renderer's size differ, it is laid out again for that.
    const bool early = !ready;
    if (early) {
        pw = open_w;
        ph = open_h;
    } else
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
    const bool first = engine.Frame_Count() == 1 && Start_Tracing();
    if (first) Start_Trace("frame 1: update done, drawing");
    if (pw > 0 && ph > 0) Build_Frame(engine, canvas, pw, ph, overlay.Active_Self() ? &overlay : nullptr);
    if (first) {
        char step[96];
        std::snprintf(step, sizeof step, "frame 1: draw list built (%zu triangles, %zu batches)",
                      canvas.Triangle_Count(), canvas.Batches().size());
        Start_Trace(step);
    }
    if (early) {
        Ready();
        int rw = 0, rh = 0;
        SDL_GetRendererOutputSize(renderer, &rw, &rh);
        if (rw != pw || rh != ph) {
            pw = rw;
            ph = rh;
            if (pw > 0 && ph > 0)
                Build_Frame(engine, canvas, pw, ph, overlay.Active_Self() ? &overlay : nullptr);
        }
    }
    drew = false;
    if (pw <= 0 || ph <= 0) return;
    if (repeat.Repeats(canvas, engine.Texture_Atlas(), Rest_Cover(engine))) return;
    submit->Submit(canvas, engine.Texture_Atlas());
    drew = true;
    if (first) Start_Trace("frame 1: submitted (texture upload, geometry)");
}

void Sdl_Backend::Impl::Redraw() {
    if (drew || !submit || canvas.Width() <= 0) return;
    submit->Submit(canvas, engine.Texture_Atlas());
    drew = true;
}

void Sdl_Backend::Impl::Screenshot() {
    Redraw();
    Image img = Read_Pixels(renderer);
    std::filesystem::path dir = options.data_dir.empty() ? Default_Data_Directory() : options.data_dir;
    std::string error;
    const std::optional<std::filesystem::path> file =
        Free_Path(dir, "screenshot-" + Timestamp(), ".png", &error);
    const File_Result r = file ? Write_Png(*file, img) : File_Result{false, error};
    if (r.ok)
        Log::Info("screenshot: " + file->string());
    else
        Log::Warning("screenshot failed: " + r.error);
}

void Sdl_Backend::Impl::Gather_Events(bool& running) {
    Input_State& in = engine.Input();
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        pace.Input(Now());
        switch (ev.type) {
        case SDL_QUIT:
            // The game may keep the window open to ask the player first (a save that failed).
            if (running) running = engine.Services().on_close && !engine.Services().on_close();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's own key repeat is ignored: the game repeats a held key at its own pace. A text
            // field's Backspace goes with the typed text, repeats and all.
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) in.text += '\b';
            Key k;
            if (!Map_Key(ev.key.keysym.scancode, k)) break;
            in.Hold(k, ev.type == SDL_KEYDOWN);
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat) in.Press(k);
            break;
        }
        case SDL_TEXTINPUT:
            in.text += ev.text.text;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            float x = ev.tfinger.x * static_cast<float>(pw),
                  y = (1.0f - ev.tfinger.y) * static_cast<float>(ph);
            const auto id = static_cast<std::int64_t>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN)
                fingers.Down(id, x, y);
            else if (ev.type == SDL_FINGERUP)
                fingers.Up(id, x, y);
            else
                fingers.Move(id, x, y);
            break;
        }
        case SDL_MOUSEMOTION:
            // Only a mouse that rests with no button down hovers; a pressed one arrives as a finger.
            if (ev.motion.which != SDL_TOUCH_MOUSEID) {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window, &ww, &wh);
                in.hover = ev.motion.state == 0 && ww > 0 && wh > 0;
                if (in.hover) {
                    in.hover_x =
                        static_cast<float>(ev.motion.x) * static_cast<float>(pw) / static_cast<float>(ww);
                    in.hover_y = (1.0f - static_cast<float>(ev.motion.y) / static_cast<float>(wh)) *
                                 static_cast<float>(ph);
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            in.hover = false;
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) in.hover = false;
            // The window's contents may be gone (uncovered, resized): the next frame is drawn whatever it
            // holds.
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                repeat.Forget();
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                in.focused = false;
                in.held.fill(false); // a key let go elsewhere is never seen going up
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                in.focused = true;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    fingers.End_Frame(in.touches);
    in.screen_width = pw;
    in.screen_height = ph;
}

int Sdl_Backend::Run() {
    Engine& engine = m_Impl->engine;
    double last = Now();
    bool vsync = false;
    bool running = true;
    int presented = 0;
    while (running && !engine.Quit_Requested()) {
        Input_State& in = engine.Input();
        if (m_Impl->ready) {
            // At rest the next frame waits (for input, or for its time at the resting rate).
            const bool at_rest = engine.Services().at_rest && engine.Services().at_rest();
            const double wait = m_Impl->pace.Wait(Now(), at_rest);
            if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000.0) + 1);
        }
        in.End_Frame();
        if (m_Impl->ready) {
            m_Impl->Gather_Events(running);
            m_Impl->Set_Audio_Paused(!in.focused);
        } else {
            // The first frame: laid out for the window's size as it opened; its events come with the
            // next frame's.
            in.screen_width = m_Impl->open_w;
            in.screen_height = m_Impl->open_h;
        }
        if (in.Key_Down(Key::F11)) {
            bool full = (SDL_GetWindowFlags(m_Impl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(m_Impl->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            m_Impl->watch_until = Now() + 2;
        }
        if (in.Key_Down(Key::F3)) m_Impl->overlay.Set_Active(!m_Impl->overlay.Active_Self());

        const double now = Now();
        m_Impl->pace.Ran(now);
        if (m_Impl->ready) m_Impl->Follow_Real_Size(now);
        // The first frame has no frame before it and takes no time (so the lobby's fade begins at its
        // start: nothing of it shows yet).
        float dt = presented == 0 ? 0.0f : static_cast<float>(now - last);
        last = now;
        if (m_Impl->options.before_frame) dt = m_Impl->options.before_frame(dt);
        if (presented == 0) Start_Trace("frame 1: events gathered");
        m_Impl->drew = false;
        engine.Frame(dt);
        if (presented == 0) {
            Start_Trace("frame 1: end of frame");
            m_Impl->Ready(); // when the frame drew nothing
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(m_Impl->renderer, &info);
            vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        }
        double work_ms = (Now() - now) * 1000.0;
        m_Impl->frame_ms_sum += work_ms;
        if (++m_Impl->frame_count == 30) { // the overlay shows the mean of the last 30 frames
            char text[96];
            std::snprintf(text, sizeof text, "%.2f ms a frame (%.0f fps), %zu triangles, %d batches",
                          m_Impl->frame_ms_sum / 30.0, dt > 0 ? 1.0 / dt : 0.0,
                          m_Impl->canvas.Triangle_Count(), m_Impl->submit->Last_Batches());
            m_Impl->overlay_label->text = text;
            if (engine.Services().frame_text)
                m_Impl->overlay_label->text = engine.Services().frame_text() + "\n" + text;
            m_Impl->frame_ms_sum = 0;
            m_Impl->frame_count = 0;
        }
        if (in.Key_Down(Key::F12)) m_Impl->Screenshot();
        if (m_Impl->drew) {
            SDL_RenderPresent(m_Impl->renderer);
            if (presented < 2) Presented_Frame(presented + 1);
            if (presented == 0) Start_Trace("frame 1: presented");
            if (presented == 1) Start_Trace("frame 2: presented");
            ++presented;
            if (m_Impl->options.after_frame) m_Impl->options.after_frame(presented);
            if (presented == m_Impl->options.exit_after_frames) break;
        }
        if (!vsync || !in.focused || !m_Impl->drew) {
            // No display to pace us (or nobody looking, or nothing presented): about 60 frames a second.
            double spent = Now() - now;
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    return 0;
}

} // namespace host
