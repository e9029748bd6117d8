// One animation frame: the touch queue's next touch and the keys of the frame into the engine's input,
// the canvas sized to its element times the device pixel ratio, one engine frame with the time the page
// took (the engine draws through the draw hook: build the draw list, submit it with WebGL), the sound
// topped up.
//
// Sound: emscripten's OpenAL on Web Audio, fed from the mixer through a short queue of buffers that each
// frame refills. Browsers start audio suspended until the player touches the page, so the first touch or
// key resumes it, inside the event that the browser counts as the player's gesture. The sounds themselves
// are made by the page's sound worker (Web_Sounds.h), never in a frame.
#include "platform/backend/web/Web_Backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Frame_Pace.h"
#include "platform/audio/Mixer.h"
#include "platform/backend/web/Web_Draw.h"
#include "platform/backend/web/Web_Sounds.h"
#include "platform/backend/web/Web_Touch.h"
#include "platform/render/Atlas.h"
#include "platform/render/Frame.h"

// ---- The page's side ---------------------------------------------------------------------------------

// JavaScript of the page, which the formatter must leave alone.
// clang-format off
// Resumes every audio context of emscripten's OpenAL (a browser starts them suspended).
EM_JS(void, web_resume_audio, (), {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state !== "running") c.audioCtx.resume();
    }
});

// The page is being left or put away (pagehide), or comes back (pageshow); the phone's back button
// (a history entry of our own that a back step uses up) arrives as the back key.
EM_JS(void, web_listen_page, (), {
    window.addEventListener(
        "pagehide", function() { _web_page_shown(0); });
    window.addEventListener(
        "pageshow", function() { _web_page_shown(1); });
    if (window.history && history.pushState) {
        history.pushState({shapefall : 1}, "");
        window.addEventListener(
            "popstate", function() {
                history.pushState({shapefall : 1}, "");
                _web_back_pressed();
            });
    }
});

// A new tab with the address; where the browser blocks it (the tap's gesture has run out), the next
// touch of the page opens it.
EM_JS(void, web_open_address, (const char* address), {
    var url = UTF8ToString(address);
    var w = window.open(url, "_blank", "noopener");
    if (w) return;
    var again = function() {
        window.removeEventListener("touchend", again, true);
        window.removeEventListener("mouseup", again, true);
        window.open(url, "_blank", "noopener");
    };
    window.addEventListener("touchend", again, true);
    window.addEventListener("mouseup", again, true);
});

// A text field of the game takes the typing: a field of the page, out of sight, holds the text and is
// focused, which raises a phone's keyboard; what the keyboard makes of it goes to the game whole on every
// change. Where the browser raises no keyboard for a focus outside a tap, the next touch focuses it again.
// Blurred, the keyboard goes away.
EM_JS(void, web_text_input, (int on, const char* text), {
    var field = document.getElementById("text-field");
    if (!field) {
        field = document.createElement("input");
        field.id = "text-field";
        field.type = "text";
        field.maxLength = 20;
        field.autocomplete = "off";
        field.spellcheck = false;
        field.setAttribute("autocorrect", "off");
        field.setAttribute("enterkeyhint", "done");
        field.setAttribute("aria-label", "Name");
        // In the page but out of sight; 16 px so that no phone zooms in on it.
        field.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;" +
                              "border:0;padding:0;font-size:16px;";
        field.addEventListener("input", function() {
            var p = allocateUTF8(field.value);
            _web_field_changed(p);
            _free(p);
        });
        window.addEventListener("touchend", function() {
            if (field.dataset.on === "1" && document.activeElement !== field) field.focus();
        }, true);
        document.body.appendChild(field);
    }
    field.dataset.on = on ? "1" : "0";
    if (on) {
        field.value = UTF8ToString(text);
        field.focus();
    } else {
        field.blur();
    }
});

// A short buzz where the phone offers one (most desktop browsers and some phones have no vibrator).
EM_JS(int, web_can_vibrate, (), { return typeof navigator.vibrate === "function" ? 1 : 0; });
EM_JS(void, web_vibrate, (int milliseconds), {
    try {
        navigator.vibrate(milliseconds);
    } catch (e) {
    }
});

// The screen wake lock, asked for again when the page comes back (the browser lets it go when hidden).
EM_JS(void, web_keep_awake, (int awake), {
    var s = Module.shapefallWake || (Module.shapefallWake = {want : false, lock : null, listening : false});
    s.want = !!awake;
    var ask = function() {
        if (!s.want || s.lock || document.hidden || !navigator.wakeLock) return;
        navigator.wakeLock.request("screen")
            .then(function(l) {
                s.lock = l;
                l.addEventListener(
                    "release", function() { s.lock = null; });
            })
            .catch(function(){});
    };
    if (!s.listening) {
        s.listening = true;
        document.addEventListener("visibilitychange", ask);
    }
    if (s.want)
        ask();
    else if (s.lock) {
        s.lock.release();
        s.lock = null;
    }
});

EM_JS(void, web_stopped, (const char* message), {
    var text = UTF8ToString(message);
    if (Module.showError)
        Module.showError(text);
    else
        console.error(text);
});

// The safe area's insets in CSS pixels (the padding of the page's #safe: env(safe-area-inset-*)),
// into `out` as left, top, right, bottom; zeros without it.
EM_JS(void, web_safe_insets, (float* out), {
    var e = document.getElementById("safe");
    var s = e ? getComputedStyle(e) : null;
    var sides = [ "Left", "Top", "Right", "Bottom" ];
    for (var i = 0; i < 4; ++i)
        HEAPF32[(out >> 2) + i] = s ? (parseFloat(s["padding" + sides[i]]) || 0) : 0;
});

// The first frame has been drawn: the page takes its progress bar away.
EM_JS(void, web_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

namespace host::web {

namespace {

Web_Backend::Impl* g_Backend = nullptr; // the page has one game

constexpr int Audio_Buffers = 4;
constexpr int Audio_Frames = Mixer::Sample_Rate / 47; // per buffer: about 21 ms at the mixer's rate
constexpr int Rest_Ticks = 25; // the loop's rate at rest: 40 ms, under the 85 ms of sound queued

bool Map_Key(const char* code, Key& out) {
    const std::string c = code;
    if (c == "ArrowLeft")
        out = Key::Left;
    else if (c == "ArrowRight")
        out = Key::Right;
    else if (c == "ArrowUp")
        out = Key::Up;
    else if (c == "ArrowDown")
        out = Key::Down;
    else if (c == "ShiftLeft")
        out = Key::Left_Shift;
    else if (c == "Escape" || c == "BrowserBack")
        out = Key::Escape;
    else if (c == "Space")
        out = Key::Space;
    else if (c == "Enter")
        out = Key::Enter;
    else if (c == "F3")
        out = Key::F3;
    else
        return false;
    return true;
}

} // namespace

struct Web_Backend::Impl {
    Engine& engine;
    Web_Backend& owner;
    Gl_Submitter* submit = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    Canvas canvas;
    // A frame that shows what the last one did draws nothing (the page keeps showing the last); at rest
    // the game's frames come at Frame_Pace's rate, the sound fed on every animation frame still.
    Repeat_Check repeat;
    Frame_Pace pace;
    bool slow_loop = false; // the loop runs on a timer (at rest), not on animation frames
    Touch_Queue touches;
    Input_State next;        // the keys and focus gathered since the last frame
    bool typing = false;     // the page's text field has the typing (web_text_input)
    Pixel_Size pixels{0, 0}; // the canvas' drawing buffer, set by the first Measure
    double css_w = 720, css_h = 1280;
    bool measured = false; // the canvas' size has been read once
    Safe_Insets safe;      // the screen's safe area, in pixels of the canvas
    double last_time = 0;
    double frame_ms = 0;
    double before_frame_ms = 0;
    bool mouse_down = false;
    bool hover = false; // a mouse rests over the canvas with no button down
    double hover_css_x = 0, hover_css_y = 0;
    double drag_left = 0, drag_top = 0; // the canvas' corner in the window while the button is down
    bool drawn = false;                 // the first frame is on the screen
    int frames = 0, frame_limit = 0;
    bool visible = true, shown = true;
    // Sound.
    ALCdevice* al_device = nullptr;
    ALCcontext* al_context = nullptr;
    ALuint source = 0;
    ALuint buffers[Audio_Buffers] = {};
    std::vector<float> mix;
    std::vector<std::int16_t> pcm;
    bool audio_paused = false;
    bool audio_resumed = false;

    Impl(Engine& e, Web_Backend& o) : engine(e), owner(o) {}

    void Measure();
    void Open_Audio();
    void Feed_Audio();
    void Set_Audio_Paused(bool paused);
    // The first gesture opens the sound (an audio context made outside one starts suspended).
    void Resume_Audio() {
        if (audio_resumed) return;
        audio_resumed = true;
        Open_Audio();
        web_resume_audio();
    }
    void Frame();
    void Draw();
    void Point(Touch_Queue::Kind kind, std::int64_t id, double css_x, double css_y) {
        pace.Input(emscripten_performance_now() / 1000.0);
        float x = 0, y = 0;
        Css_To_Pixels(css_x, css_y, css_w, css_h, pixels, x, y);
        touches.Push(kind, id, x, y);
    }
};

void Web_Backend::Impl::Measure() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    if (w <= 0 || h <= 0) return;
    const Pixel_Size p = Backing_Size(w, h, emscripten_get_device_pixel_ratio());
    const bool resized = css_w != w || css_h != h || !measured;
    css_w = w;
    css_h = h;
    measured = true;
    if (p.width != pixels.width || p.height != pixels.height) {
        pixels = p;
        emscripten_set_canvas_element_size("#canvas", p.width, p.height);
    }
    // The safe area changes with the canvas (a phone turned), so it is read again then, in pixels.
    if (!resized) return;
    float css[4] = {};
    web_safe_insets(css);
    const float kx = static_cast<float>(pixels.width / css_w), ky = static_cast<float>(pixels.height / css_h);
    safe = {css[0] * kx, css[1] * ky, css[2] * kx, css[3] * ky};
}

void Web_Backend::Impl::Open_Audio() {
    al_device = alcOpenDevice(nullptr);
    if (!al_device) return; // no Web Audio: the game plays silent
    al_context = alcCreateContext(al_device, nullptr);
    if (!al_context || !alcMakeContextCurrent(al_context)) return;
    alGenSources(1, &source);
    alGenBuffers(Audio_Buffers, buffers);
    mix.resize(static_cast<std::size_t>(Audio_Frames) * Mixer::Channels);
    pcm.resize(mix.size());
    Mixer& mixer = engine.Audio();
    for (ALuint b : buffers) {
        mixer.Mix(mix.data(), Audio_Frames);
        for (std::size_t i = 0; i < mix.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::max(-1.0f, std::min(1.0f, mix[i])) * 32767.0f);
        alBufferData(b, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
                     Mixer::Sample_Rate);
    }
    alSourceQueueBuffers(source, Audio_Buffers, buffers);
    alSourcePlay(source);
}

void Web_Backend::Impl::Feed_Audio() {
    if (!source || audio_paused) return;
    ALint done = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &done);
    Mixer& mixer = engine.Audio();
    while (done-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        mixer.Mix(mix.data(), Audio_Frames);
        for (std::size_t i = 0; i < mix.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::max(-1.0f, std::min(1.0f, mix[i])) * 32767.0f);
        alBufferData(b, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
                     Mixer::Sample_Rate);
        alSourceQueueBuffers(source, 1, &b);
    }
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source); // ran dry (a slow frame): start again
}

void Web_Backend::Impl::Set_Audio_Paused(bool paused) {
    if (!source || paused == audio_paused) return;
    audio_paused = paused;
    if (paused)
        alSourcePause(source);
    else
        alSourcePlay(source);
}

void Web_Backend::Impl::Draw() {
    if (pixels.width <= 0 || pixels.height <= 0) return;
    Screen_View view = Build_Frame(engine, canvas, pixels.width, pixels.height);
    if (repeat.Repeats(canvas, engine.Texture_Atlas(), Rest_Cover(engine))) return;
    submit->Submit(canvas, engine.Texture_Atlas(), view);
}

void Web_Backend::Impl::Frame() {
    if (frame_limit > 0 && frames >= frame_limit) {
        emscripten_pause_main_loop();
        return;
    }
    const double now = emscripten_performance_now();
    const bool at_rest = engine.Services().at_rest && engine.Services().at_rest();
    // At rest the loop itself slows down: a timer Rest_Ticks times a second in place of the display's
    // animation frames, so that the browser does none of its own work for a frame either; the sound is
    // still fed in time (Audio_Buffers of it are queued, longer than a tick).
    const bool slow = drawn && at_rest && !pace.Woken(now / 1000.0);
    if (slow != slow_loop) {
        slow_loop = slow;
        if (slow)
            emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / Rest_Ticks);
        else
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
    if (drawn && pace.Wait(now / 1000.0, at_rest) > 0) {
        Feed_Audio();
        return;
    }
    pace.Ran(now / 1000.0);
    ++frames;
    const float dt = last_time > 0 ? static_cast<float>((now - last_time) / 1000.0) : 1.0f / 60.0f;
    last_time = now;
    Measure();
    Input_State& in = engine.Input();
    in.End_Frame();
    in.pressed = next.pressed;
    next.pressed.fill(false);
    in.field_text = std::move(next.field_text);
    next.field_text.reset();
    in.focused = visible && shown;
    if (std::optional<Touch> t = touches.Next()) in.touches.push_back(*t);
    in.screen_width = pixels.width;
    in.screen_height = pixels.height;
    in.safe = safe;
    in.hover = hover && !mouse_down && in.focused;
    if (in.hover) Css_To_Pixels(hover_css_x, hover_css_y, css_w, css_h, pixels, in.hover_x, in.hover_y);
    Set_Audio_Paused(!in.focused);
    const double before = emscripten_performance_now();
    if (owner.before_frame) owner.before_frame();
    before_frame_ms = emscripten_performance_now() - before;
    engine.Frame(dt);
    Feed_Audio();
    if (owner.after_frame) owner.after_frame();
    frame_ms = emscripten_performance_now() - now;
    if (!drawn) {
        drawn = true;
        web_first_frame();
    }
}

// ---- Events --------------------------------------------------------------------------------------------

namespace {

EM_BOOL On_Touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* impl = static_cast<Web_Backend::Impl*>(user);
    impl->Resume_Audio();
    impl->hover = false; // a finger: no mouse rests anywhere
    const Touch_Queue::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Touch_Queue::Kind::Start
                                   : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Touch_Queue::Kind::Move
                                   : type == EMSCRIPTEN_EVENT_TOUCHEND  ? Touch_Queue::Kind::End
                                                                        : Touch_Queue::Kind::Cancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        impl->Point(kind, t.identifier, t.targetX, t.targetY);
    }
    return EM_TRUE; // no scrolling, no zoom, no mouse events made up from the touch
}

// The mouse of a desktop browser is the finger of a touch screen (id -1, apart from real fingers) while
// its button is down; with no button down it rests over the game (the desktop's hover). The window's
// moves are the drag's, for a drag that leaves the canvas; the canvas' own are the hover's, in its
// coordinates.
EM_BOOL On_Mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* impl = static_cast<Web_Backend::Impl*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        impl->Resume_Audio();
        impl->mouse_down = true;
        impl->hover = false;
        // The canvas' corner in the window, for the window's events that follow.
        impl->drag_left = static_cast<double>(e->clientX - e->targetX);
        impl->drag_top = static_cast<double>(e->clientY - e->targetY);
        impl->Point(Touch_Queue::Kind::Start, -1, e->targetX, e->targetY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (impl->mouse_down)
            impl->Point(Touch_Queue::Kind::Move, -1, e->clientX - impl->drag_left,
                        e->clientY - impl->drag_top);
    } else if (impl->mouse_down) {
        impl->mouse_down = false;
        impl->Point(Touch_Queue::Kind::End, -1, e->clientX - impl->drag_left, e->clientY - impl->drag_top);
    }
    return EM_TRUE;
}

EM_BOOL On_Canvas_Mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* impl = static_cast<Web_Backend::Impl*>(user);
    if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
        impl->hover = false;
    } else if (e->buttons == 0 && !impl->mouse_down) {
        impl->hover = true;
        impl->hover_css_x = e->targetX;
        impl->hover_css_y = e->targetY;
        impl->pace.Input(emscripten_performance_now() / 1000.0);
    }
    return EM_FALSE;
}

EM_BOOL On_Key(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* impl = static_cast<Web_Backend::Impl*>(user);
    impl->Resume_Audio();
    Key k;
    // While the page's text field has the typing, it keeps every key but the two that end it (a phone's
    // keyboard may name no code for them: their key names them).
    if (impl->typing) {
        const std::string key = e->key;
        if (key != "Enter" && key != "Escape") return EM_FALSE;
        if (!e->repeat) impl->next.Press(key == "Enter" ? Key::Enter : Key::Escape);
        return EM_TRUE;
    }
    if (!Map_Key(e->code, k)) return EM_FALSE; // the browser's own keys stay the browser's
    if (!e->repeat) impl->next.Press(k);
    impl->pace.Input(emscripten_performance_now() / 1000.0);
    return EM_TRUE;
}

EM_BOOL On_Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* impl = static_cast<Web_Backend::Impl*>(user);
    impl->visible = !e->hidden;
    if (e->hidden) {
        // The sound stops now: a hidden page gets no more animation frames to do it in.
        impl->Set_Audio_Paused(true);
        impl->touches.Cancel_All();
        if (impl->owner.on_hide) impl->owner.on_hide();
    }
    return EM_FALSE;
}

EM_BOOL On_Context_Lost(int, const void*, void*) {
    Log::Warning("the page lost its WebGL context");
    return EM_TRUE;
}

void Loop(void* user) {
    try {
        static_cast<Web_Backend::Impl*>(user)->Frame();
    } catch (const std::exception& e) {
        // A defect or a file the game cannot use in the middle of play: the loop stops and the page says
        // why, rather than freezing on the last frame.
        emscripten_cancel_main_loop();
        web_stopped((std::string("The game stopped: ") + e.what()).c_str());
    }
}

} // namespace

} // namespace host::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_page_shown(int shown) {
    using host::web::g_Backend;
    if (!g_Backend) return;
    g_Backend->shown = shown != 0;
    if (!shown) {
        g_Backend->Set_Audio_Paused(true);
        g_Backend->touches.Cancel_All();
        if (g_Backend->owner.on_hide) g_Backend->owner.on_hide();
    }
}
EMSCRIPTEN_KEEPALIVE void web_back_pressed() {
    if (host::web::g_Backend) host::web::g_Backend->next.Press(host::Key::Escape);
}
EMSCRIPTEN_KEEPALIVE void web_field_changed(const char* text) {
    using host::web::g_Backend;
    if (!g_Backend) return;
    g_Backend->next.field_text = text;
    g_Backend->pace.Input(emscripten_performance_now() / 1000.0);
}
}

namespace host::web {

Web_Backend::Web_Backend(Engine& engine) : m_Impl(new Impl(engine, *this)) {
    // The page has made the context already, with these attributes (web/index.html: it is made while the
    // code downloads); the game takes it over. The one extension the game uses is enabled where it is
    // used (Web_Draw.cpp): enabling every extension the browser has took tens of milliseconds of the
    // start.
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE; // the canvas softens every edge by a pixel itself
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.enableExtensionsByDefault = EM_FALSE;
    m_Impl->gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (m_Impl->gl <= 0) {
        delete m_Impl;
        throw std::runtime_error("This browser cannot draw the game: it has no WebGL.");
    }
    emscripten_webgl_make_context_current(m_Impl->gl);
    m_Impl->submit = new Gl_Submitter();
    m_Impl->submit->Attach(engine.Texture_Atlas()); // the page lives in WebGL's texture alone
    m_Impl->Measure();
    g_Backend = m_Impl;

    Impl* impl = m_Impl;
    engine.Set_Draw_Hook([impl] { impl->Draw(); });
    engine.Services().capture_screen = [impl] {
        return impl->submit->Read_Pixels(impl->pixels.width, impl->pixels.height);
    };
    // Addresses of the game's own pages are files of the data package, which mirrors the site.
    engine.Services().open_address = [](const std::string& address) {
        const std::string root = "file://" SHAPEFALL_SOURCE_DIR "/";
        std::string page = address.rfind(root, 0) == 0 ? address.substr(root.size()) : address;
        web_open_address(page.c_str());
        return true; // a new tab, or one on the next touch where the browser blocked it
    };
    engine.Services().keep_display_awake = [](bool awake) { web_keep_awake(awake ? 1 : 0); };
    engine.Services().text_input = [impl](bool on, const std::string& text) {
        impl->typing = on;
        web_text_input(on ? 1 : 0, text.c_str());
    };
    engine.Services().can_quit = false;
    Install_Sound_Worker(engine.Services());
    if (web_can_vibrate()) engine.Services().vibrate = [](int milliseconds) { web_vibrate(milliseconds); };

    const char* target = "#canvas";
    emscripten_set_touchstart_callback(target, impl, EM_TRUE, On_Touch);
    emscripten_set_touchmove_callback(target, impl, EM_TRUE, On_Touch);
    emscripten_set_touchend_callback(target, impl, EM_TRUE, On_Touch);
    emscripten_set_touchcancel_callback(target, impl, EM_TRUE, On_Touch);
    emscripten_set_mousedown_callback(target, impl, EM_TRUE, On_Mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, impl, EM_TRUE, On_Mouse);
    emscripten_set_mousemove_callback(target, impl, EM_TRUE, On_Canvas_Mouse);
    emscripten_set_mouseleave_callback(target, impl, EM_TRUE, On_Canvas_Mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, impl, EM_TRUE, On_Mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, impl, EM_TRUE, On_Key);
    emscripten_set_visibilitychange_callback(impl, EM_TRUE, On_Visibility);
    emscripten_set_webglcontextlost_callback(
        target, impl, EM_TRUE, [](int t, const void* e, void* u) { return On_Context_Lost(t, e, u); });
    web_listen_page();
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS) impl->visible = !vis.hidden;
}

Web_Backend::~Web_Backend() {
    emscripten_cancel_main_loop();
    g_Backend = nullptr;
    m_Impl->engine.Set_Draw_Hook({});
    m_Impl->engine.Services().capture_screen = [] { return Image{}; };
    m_Impl->engine.Services().render_score = {};
    if (m_Impl->source) alDeleteSources(1, &m_Impl->source);
    if (m_Impl->buffers[0]) alDeleteBuffers(Audio_Buffers, m_Impl->buffers);
    if (m_Impl->al_context) alcDestroyContext(m_Impl->al_context);
    if (m_Impl->al_device) alcCloseDevice(m_Impl->al_device);
    delete m_Impl->submit;
    delete m_Impl;
}

void Web_Backend::Stop_After(int frames) {
    m_Impl->frame_limit = frames;
}

void Web_Backend::Start() {
    emscripten_set_main_loop_arg(Loop, m_Impl, 0, EM_FALSE);
}

void Web_Backend::Screen_To_Css(float x, float y, double& css_x, double& css_y) const {
    const Impl& m = *m_Impl;
    css_x = x * m.css_w / m.pixels.width;
    css_y = (m.pixels.height - y) * m.css_h / m.pixels.height;
}

double Web_Backend::Last_Frame_Ms() const {
    return m_Impl->frame_ms;
}

double Web_Backend::Last_Before_Frame_Ms() const {
    return m_Impl->before_frame_ms;
}

std::size_t Web_Backend::Baked_Count() const {
    return m_Impl->canvas.Baked_Count();
}

std::size_t Web_Backend::Baked_Area() const {
    return m_Impl->canvas.Baked_Area();
}

} // namespace host::web
