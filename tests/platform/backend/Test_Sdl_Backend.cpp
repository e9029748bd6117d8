// The desktop backend in a window without a display (SDL's dummy video with its software renderer) with
// SDL's disk audio driver, which writes the mix to a file as a sound card would play it: a scripted run
// loses and regains the focus, and resizes the window, while a tone plays.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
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
    explicit Script(host::Engine& engine) : engine(engine) {}
    host::Engine& engine;
    int frame = 0;
    float time = 0; // seconds of the run (frames may come faster than the display's rate offscreen)
    int stage = 0;
    host::Image wide; // the screen after the window went landscape
    int wide_w = 0, wide_h = 0;
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float dt) override {
        host::Engine& e = engine;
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
    cam.Add<host::Ui_Camera>(engine.Input());
    host::Node& bg = engine.Scene().Create_Child("Background");
    bg.Add<host::Sprite>("Rect", host::Ui_Camera::Design_Width, host::Ui_Camera::Design_Height,
                         host::Color{1, 1, 1, 1});
    auto& script = bg.Add<Script>(engine);
    auto& player = bg.Add<host::Audio_Player>(engine.Audio());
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
    // The tone of 0.5 comes out at the mixer's headroom.
    const double level = 0.5 * host::Mixer::Headroom / std::sqrt(2.0);
    EXPECT_NEAR(rms[1], level, 0.02) << "the tone at its level";
    EXPECT_GE(heard_again - first_silent, 5u) << "silence while unfocused";
    EXPECT_LT(heard_again, rms.size()) << "the sound came back with the focus";
    if (heard_again + 1 < rms.size()) {
        EXPECT_GT(rms[heard_again + 1], 0.85 * level) << "at its level again";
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

// A flick whose events all come within one frame, pushed as the display would send them: the frame
// after reports the touch-down point, the one after that the lift.
struct Flick : host::Component {
    explicit Flick(host::Engine& engine) : engine(engine) {}
    host::Engine& engine;
    int frame = 0;
    std::vector<host::Touch> seen[3];
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float) override {
        host::Engine& e = engine;
        if (frame >= 1 && frame <= 3) seen[frame - 1] = e.Input().touches;
        if (frame == 0) {
            const Uint32 types[3] = {SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP};
            const float ys[3] = {0.5f, 0.6f, 0.75f}; // from the top, in fractions of the window
            for (int i = 0; i < 3; ++i) {
                SDL_Event ev{};
                ev.type = types[i];
                ev.tfinger.fingerId = 3;
                ev.tfinger.x = 0.5f;
                ev.tfinger.y = ys[i];
                SDL_PushEvent(&ev);
            }
        }
        if (++frame == 5) e.Request_Quit();
    }
};

// Without a sound card the mix is still taken in time: a sound played once ends after its length, and
// not while the window is unfocused (sound stops then, as a paused device takes nothing).
struct Silent_Run : host::Component {
    explicit Silent_Run(host::Engine& engine) : engine(engine) {}
    host::Engine& engine;
    host::Audio_Player* player = nullptr;
    int frame = 0, stage = 0;
    float time = 0, since = 0;
    bool playing_after_unfocused = false;
    float ended_after = -1; // seconds after the focus came back
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float dt) override {
        host::Engine& e = engine;
        time += dt;
        ++frame;
        if (stage == 0 && frame == 1) Push_Window_Event(SDL_WINDOWEVENT_FOCUS_LOST);
        if (stage == 0 && frame == 3) {
            player->Play();
            since = time;
            stage = 1;
        } else if (stage == 1 && time - since > 0.6f) {
            playing_after_unfocused = player->Is_Playing();
            Push_Window_Event(SDL_WINDOWEVENT_FOCUS_GAINED);
            since = time;
            stage = 2;
        } else if (stage == 2 && (!player->Is_Playing() || time - since > 5)) {
            if (!player->Is_Playing()) ended_after = time - since;
            e.Request_Quit();
        }
    }
};

TEST(Sdl_Backend_Without_Display, WithoutASoundCardASoundEndsAfterItsLength) {
    Env video("SDL_VIDEODRIVER", "dummy"), render("SDL_RENDER_DRIVER", "software"),
        audio("SDL_AUDIODRIVER", "dummy");
    host::Engine engine;
    engine.Scene().Create_Child("Camera").Add<host::Ui_Camera>(engine.Input());
    host::Node& node = engine.Scene().Create_Child("Script");
    auto& run = node.Add<Silent_Run>(engine);
    run.player = &node.Add<host::Audio_Player>(engine.Audio());
    // A quarter of a second of a quiet tone.
    run.player->clip = host::Clip::From_Float(std::vector<float>(host::Mixer::Sample_Rate / 4 * 2, 0.1f));
    {
        host::Sdl_Backend backend(engine, {});
        ASSERT_EQ(backend.Run(), 0);
    }
    EXPECT_TRUE(run.playing_after_unfocused) << "nothing was taken while unfocused";
    ASSERT_GE(run.ended_after, 0) << "the sound never ended";
    EXPECT_GT(run.ended_after, 0.15f) << "taken faster than it plays";
}

TEST(Sdl_Backend_Without_Display, AFlickWithinOneFrameBeginsWhereItTouchedDown) {
    Env video("SDL_VIDEODRIVER", "dummy"), render("SDL_RENDER_DRIVER", "software"),
        audio("SDL_AUDIODRIVER", "dummy");
    host::Engine engine;
    engine.Scene().Create_Child("Camera").Add<host::Ui_Camera>(engine.Input());
    auto& flick = engine.Scene().Create_Child("Script").Add<Flick>(engine);
    {
        host::Sdl_Backend backend(engine, {});
        ASSERT_EQ(backend.Run(), 0);
    }
    const int h = engine.Input().screen_height;
    ASSERT_GT(h, 0);
    ASSERT_EQ(flick.seen[0].size(), 1u);
    EXPECT_EQ(flick.seen[0][0].phase, host::Touch_Phase::Began);
    EXPECT_NEAR(flick.seen[0][0].y, 0.5f * static_cast<float>(h), 1.0f);
    ASSERT_EQ(flick.seen[1].size(), 1u);
    EXPECT_EQ(flick.seen[1][0].phase, host::Touch_Phase::Ended);
    EXPECT_NEAR(flick.seen[1][0].y, 0.25f * static_cast<float>(h), 1.0f);
    EXPECT_TRUE(flick.seen[2].empty());
}

// An X server without a window manager refuses every request for full screen (nobody grants it):
// after F11 the picture must still be drawn for the window's real size.
struct Full_Screen_Key : host::Component {
    explicit Full_Screen_Key(host::Engine& engine) : engine(engine) {}
    host::Engine& engine;
    int frame = 0;
    int first_w = 0, first_h = 0; // the screen before F11
    unsigned Phases() const override { return host::Phase_Update; }
    void Update(float) override {
        host::Engine& e = engine;
        if (frame == 5) {
            first_w = e.Input().screen_width;
            first_h = e.Input().screen_height;
            SDL_Event ev{};
            ev.type = SDL_KEYDOWN;
            ev.key.keysym.scancode = SDL_SCANCODE_F11;
            SDL_PushEvent(&ev);
        }
        if (++frame == 150) e.Request_Quit();
    }
};

TEST(Sdl_Backend_On_X11, TheFullScreenKeyRefusedLeavesThePictureAtTheWindowsRealSize) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb";
#ifdef __SANITIZE_ADDRESS__
    // SDL's X11 driver keeps allocations past SDL_Quit that the leak checker reports; the backend's own
    // code is checked under the sanitizers by the tests above, on the dummy driver.
    GTEST_SKIP() << "SDL's X11 driver under the leak checker";
#endif
    const int display = 80 + static_cast<int>(getpid() % 100);
    char name[16];
    std::snprintf(name, sizeof name, ":%d", display);
    const pid_t server = fork();
    if (server == 0) {
        execl("/usr/bin/Xvfb", "Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(server, 0);
    char socket_name[40];
    std::snprintf(socket_name, sizeof socket_name, "/tmp/.X11-unix/X%d", display);
    const fs::path socket = socket_name;
    for (int i = 0; i < 100 && !fs::exists(socket); ++i)
        usleep(30000);
    {
        Env x("DISPLAY", name), video("SDL_VIDEODRIVER", "x11"), render("SDL_RENDER_DRIVER", "software"),
            audio("SDL_AUDIODRIVER", "dummy");
        host::Engine engine;
        engine.Scene().Create_Child("Camera").Add<host::Ui_Camera>(engine.Input());
        auto& script = engine.Scene().Create_Child("Script").Add<Full_Screen_Key>(engine);
        {
            host::Sdl_Backend backend(engine, {});
            ASSERT_EQ(backend.Run(), 0);
        }
        ASSERT_GT(script.first_w, 0);
        EXPECT_LT(script.first_w, 1024);
        EXPECT_EQ(engine.Input().screen_width, script.first_w) << "the picture follows the window";
        EXPECT_EQ(engine.Input().screen_height, script.first_h);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

} // namespace
