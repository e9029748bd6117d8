// The loop: gather the events of the frame into the engine's input, run one engine frame with the time
// the display took, present. Touch comes from SDL's finger events only; with SDL_HINT_MOUSE_TOUCH_EVENTS
// the mouse arrives as a finger too, and the mouse events themselves are ignored so that a click never
// counts twice.
#include "platform/backend/sdl/Sdl_Backend.h"

#include <SDL.h>
#include <algorithm>
#include <stdexcept>

#include "platform/Log.h"

namespace host {

namespace {
constexpr int Design_Width = 720;
constexpr int Design_Height = 1280;

bool Map_Key(SDL_Scancode sc, Key& out) {
    switch (sc) {
    case SDL_SCANCODE_LEFT: out = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: out = Key::Right; return true;
    case SDL_SCANCODE_UP: out = Key::Up; return true;
    case SDL_SCANCODE_DOWN: out = Key::Down; return true;
    case SDL_SCANCODE_LSHIFT: out = Key::Left_Shift; return true;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: out = Key::Escape; return true;
    case SDL_SCANCODE_SPACE: out = Key::Space; return true;
    case SDL_SCANCODE_RETURN: out = Key::Enter; return true;
    case SDL_SCANCODE_F3: out = Key::F3; return true;
    case SDL_SCANCODE_F11: out = Key::F11; return true;
    case SDL_SCANCODE_F12: out = Key::F12; return true;
    default: return false;
    }
}
} // namespace

struct Sdl_Backend::Impl {
    Engine& engine;
    Sdl_Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    Impl(Engine& e, Sdl_Options o) : engine(e), options(std::move(o)) {}
};

Sdl_Backend::Sdl_Backend(Engine& engine, Sdl_Options options) : m_Impl(new Impl(engine, std::move(options))) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string err = SDL_GetError();
        delete m_Impl;
        throw std::runtime_error("cannot start SDL: " + err);
    }
    // A window that fits the display, in the design's portrait proportions.
    SDL_Rect usable{0, 0, Design_Width, Design_Height};
    SDL_GetDisplayUsableBounds(0, &usable);
    int h = std::min(Design_Height, usable.h * 9 / 10);
    int w = h * Design_Width / Design_Height;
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
    m_Impl->renderer = SDL_CreateRenderer(m_Impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!m_Impl->renderer) m_Impl->renderer = SDL_CreateRenderer(m_Impl->window, -1, SDL_RENDERER_SOFTWARE);
}

Sdl_Backend::~Sdl_Backend() {
    if (m_Impl->renderer) SDL_DestroyRenderer(m_Impl->renderer);
    if (m_Impl->window) SDL_DestroyWindow(m_Impl->window);
    SDL_Quit();
    delete m_Impl;
}

int Sdl_Backend::Run() {
    Engine& engine = m_Impl->engine;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_Impl->renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    bool running = true;
    while (running && !engine.Quit_Requested()) {
        Input_State& in = engine.Input();
        in.End_Frame();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
            case SDL_QUIT: running = false; break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat) {
                    Key k;
                    if (Map_Key(ev.key.keysym.scancode, k)) in.Press(k);
                }
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    in.focused = false;
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_RESTORED)
                    in.focused = true;
                break;
            default: break;
            }
        }
        if (in.Key_Down(Key::Escape)) running = false;
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(m_Impl->renderer, &pw, &ph);
        in.screen_width = pw;
        in.screen_height = ph;

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        engine.Frame(dt);

        SDL_SetRenderDrawColor(m_Impl->renderer, 24, 28, 48, 255);
        SDL_RenderClear(m_Impl->renderer);
        SDL_RenderPresent(m_Impl->renderer);
        if (!vsync) {
            // No display to pace us: keep to about 60 frames a second instead of spinning.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    return 0;
}

} // namespace host
