// The desktop backend in a window without a display (SDL's dummy video with its software renderer) with
// SDL's disk audio driver, which writes the mix to a file as a sound card would play it: a scripted run
// loses and regains the focus, and resizes the window, while a tone plays.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/Audio_Player.h"
#include "platform/backend/sdl/Sdl_Backend.h"
#include "platform/render/Software_Frame.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Ui_Camera.h"

namespace fs = std::filesystem;

namespace {

// A steady tone, a whole number of periods long so that it loops cleanly.
std::shared_ptr<host::Clip> Tone() {
    const int frames = host::Mixer::Sample_Rate; // a second: 440 whole periods
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float v = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) /
                                        static_cast<float>(host::Mixer::Sample_Rate));
        samples[2 * static_cast<std::size_t>(i)] = samples[2 * static_cast<std::size_t>(i) + 1] = v;
    }
    return host::Clip::From_Float(samples);
}

void Push_Window_Event(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    ev.window.windowID = 1;
    SDL_PushEvent(&ev);
}

SDL_Window* The_Window() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// What the run saw, frame by frame: the script of the test, played from inside the game's own frames.
struct Script : host::Component {
    int frame = 0;
    float time = 0; // seconds of the run (frames may come faster than the display's rate offscreen)
    int stage = 0;
    host::Image wide; // the screen after the window went landscape
    int wide_w = 0, wide_h = 0;
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float dt) override {
        host::Engine& e = *host::Engine::Current();
        ++frame;
        time += dt;
        const float at[] = {0.6f, 1.4f, 1.7f, 1.8f, 2.2f};
        if (stage >= 5 || time < at[stage]) return;
        switch (stage++) {
        case 0:
            Push_Window_Event(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case 1:
            Push_Window_Event(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case 2:
            if (SDL_Window* w = The_Window()) SDL_SetWindowSize(w, 640, 360);
            break;
        case 3:
            wide = e.Services().capture_screen();
            wide_w = e.Input().screen_width;
            wide_h = e.Input().screen_height;
            break;
        default:
            e.Request_Quit();
        }
    }
};

struct Env {
    std::string name;
    Env(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
    ~Env() { unsetenv(name.c_str()); }
};

TEST(Sdl_Backend_Without_Display, SoundStopsWhileUnfocusedAndTheWindowLetterboxesWhenResized) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("sdl_run_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path raw = dir / "mix.raw";
    // The dummy driver with SDL's software renderer, which draws into the window's surface and follows
    // its size. (The offscreen driver's GL surface keeps the size the window opened with, and its GL
    // libraries leave allocations behind that the leak checker reports.)
    Env video("SDL_VIDEODRIVER", "dummy"), render("SDL_RENDER_DRIVER", "software"),
        audio("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw.string());
    host::Engine engine;
    host::Node& cam = engine.Scene().Create_Child("Camera");
    cam.Add<host::Ui_Camera>();
    host::Node& bg = engine.Scene().Create_Child("Background");
    bg.Add<host::Sprite>("Rect", host::Ui_Camera::Design_Width, host::Ui_Camera::Design_Height,
                         host::Color{1, 1, 1, 1});
    auto& script = bg.Add<Script>();
    auto& player = bg.Add<host::Audio_Player>();
    player.clip = Tone();
    player.loop = true;
    player.Play();
    {
        host::Sdl_Options options;
        options.data_dir = dir;
        host::Sdl_Backend backend(engine, options);
        ASSERT_EQ(backend.Run(), 0);
    }
    ASSERT_EQ(script.stage, 5);

    // The mix as written: float stereo. Its loudness in tenths of a second.
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        samples.push_back(v);
    const std::size_t tenth = host::Mixer::Sample_Rate / 10 * 2;
    std::vector<double> rms;
    for (std::size_t i = 0; i + tenth <= samples.size(); i += tenth) {
        double sum = 0;
        for (std::size_t k = i; k < i + tenth; ++k)
            sum += samples[k] * samples[k];
        rms.push_back(std::sqrt(sum / static_cast<double>(tenth)));
    }
    std::string levels;
    for (double r : rms)
        levels += std::to_string(r).substr(0, 5) + " ";
    SCOPED_TRACE("loudness a tenth of a second: " + levels);
    ASSERT_GE(rms.size(), 18u) << "about two seconds were played";
    // Heard, then silent for about 0.8 s, then heard again.
    std::size_t first_silent = 0;
    while (first_silent < rms.size() && rms[first_silent] > 0.05)
        ++first_silent;
    std::size_t heard_again = first_silent;
    while (heard_again < rms.size() && rms[heard_again] < 1e-6)
        ++heard_again;
    EXPECT_GE(first_silent, 3u) << "the tone was heard before the focus went";
    EXPECT_NEAR(rms[1], 0.5 / std::sqrt(2.0), 0.02) << "the tone at its level";
    EXPECT_GE(heard_again - first_silent, 5u) << "silence while unfocused";
    EXPECT_LT(heard_again, rms.size()) << "the sound came back with the focus";
    if (heard_again + 1 < rms.size()) {
        EXPECT_GT(rms[heard_again + 1], 0.3) << "at its level again";
    }

    // Landscape: the portrait design area in the middle, the bar colour at the sides.
    ASSERT_EQ(script.wide_w, 640);
    ASSERT_EQ(script.wide_h, 360);
    ASSERT_EQ(script.wide.width, 640);
    auto px = [&](int x, int y) { return &script.wide.pixels[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
    const int design_w = 360 * 720 / 1280; // 202 pixels wide
    const int left = (640 - design_w) / 2;
    for (int y : {5, 180, 354}) {
        EXPECT_EQ(px(10, y)[0], host::Bar_Color[0]) << y;
        EXPECT_EQ(px(630, y)[2], host::Bar_Color[2]) << y;
        EXPECT_EQ(px(left - 3, y)[1], host::Bar_Color[1]) << y;
        EXPECT_EQ(px(left + 3, y)[0], 255) << "the white background inside the design area, row " << y;
        EXPECT_EQ(px(640 - left - 4, y)[0], 255) << y;
    }
    fs::remove_all(dir);
}

} // namespace
