// shapefall replay (see Replay_Tool.h): read the file whole and check it first (a bad one never starts
// the game), build the game on the headless backend or in a window, play the replay back, report.
//
// Headless, a frame is a tenth of a second (five fixed steps): the feed gives every input at its fixed
// step whatever the frame, so long frames only make the playback quicker. In a window the frames are the
// display's, times the speed the viewer chose; the player's own keys and touches never reach the game.
#include "app/Replay_Tool.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "app/Game_App.h"
#include "app/Replay_Playback.h"
#include "app/Run_Dir.h"
#include "app/Scene_Parts.h"
#include "base/Files.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/text/Label.h"
#include "views/GM_UI.h"

namespace {

constexpr int Exit_Ok = 0;
constexpr int Exit_Differs = 1;
constexpr int Exit_Bad = 2;
constexpr float Headless_Frame = 0.1f;
constexpr int Speeds[] = {1, 2, 4, 8};

const char* Usage = "usage: shapefall replay FILE [--check HASH]\n"
                    "       shapefall replay FILE --window   (Space pauses, F plays faster, Escape ends)\n";

struct Options {
    std::string file;
    std::optional<std::uint64_t> check;
    bool window = false;
    int exit_after_frames = 0;      // with --window: end after this many frames (tests, screenshots)
    std::optional<std::string> png; // with --window: the last frame into this file
};

std::optional<std::string> Parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued = a == "--check" || a == "--exit-after-frames" || a == "--screenshot";
        if (valued && i + 1 >= args.size()) return a + " needs a value";
        if (a == "--check") {
            const std::string& v = args[++i];
            std::uint64_t h = 0;
            if (v.size() != 16 || !std::all_of(v.begin(), v.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                }))
                return "--check takes a hash of 16 hex digits, as `shapefall replay FILE` prints it: " + v;
            for (char c : v)
                h = h * 16 + static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : std::tolower(c) - 'a' + 10);
            o.check = h;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--exit-after-frames") {
            o.exit_after_frames = std::atoi(args[++i].c_str());
            if (o.exit_after_frames <= 0) return "--exit-after-frames takes a number of frames above 0";
        } else if (a == "--screenshot") {
            o.png = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return "one replay at a time: " + a;
        }
    }
    if (o.file.empty()) return "which replay? Give its file";
    if ((o.exit_after_frames || o.png) && !o.window)
        return "--exit-after-frames and --screenshot go with --window";
    return std::nullopt;
}

// The report: the result and the hash, then how it went.
int Report(const Replay::Playback& p, const Options& o, std::ostream& out, std::ostream& err) {
    const std::uint64_t hash = p.Final_Hash();
    const Replay::Header& h = p.Replay().header;
    out << "result " << Replay::Result_Name(p.Outcome()) << "\n";
    out << "hash " << Replay::Hex64(hash) << "\n";
    out << "stage " << h.stage + 1 << (h.fresh ? " (fresh monsters), " : " (monsters kept from a loss), ")
        << p.Turns_Played() << " turns, " << p.Inputs_Played() << " inputs";
    if (!p.Departure() && p.Recorded_End()) out << "; it ended as it was recorded";
    if (!p.Departure() && !p.Recorded_End()) out << "; the recording stops before the stage's end";
    out << "\n";
    std::vector<int> skills = p.Skills_Used();
    std::sort(skills.begin(), skills.end());
    out << "skills";
    for (int s : skills)
        out << " " << s;
    out << "\n";
    int status = Exit_Ok;
    if (p.Departure()) {
        err << "shapefall replay: the game went another way than the replay: " << *p.Departure() << "\n";
        status = Exit_Differs;
    }
    if (o.check && *o.check != hash) {
        err << "shapefall replay: the final match is " << Replay::Hex64(hash) << ", not "
            << Replay::Hex64(*o.check) << "\n";
        status = Exit_Differs;
    }
    return status;
}

// The line across the foot of the window: what is shown, and the keys.
struct Window_Bar {
    host::Label* label = nullptr;
    int speed = 0; // index into Speeds
    bool paused = false;

    explicit Window_Bar(GM_ControlCenter& gm) {
        host::Node& bar = gm.m_UI->Owner().Create_Child("Replay_Bar");
        bar.Add<host::Draw_Group>().order_offset = 100000; // over every screen of the game
        bar.local_position = {0, -606, 0};
        Scene_Parts::Make_Sprite(bar, "Panel", "Rect", {0, 0}, 720, 68, {0.05f, 0.05f, 0.12f, 0.88f}, 0);
        label = &Scene_Parts::Make_Label(bar, "Text", "", {0, 0}, 24, {1, 1, 1, 1}, 1);
    }
    void Show(const Replay::Playback& p, bool done) {
        std::string text = "[b]Replay[/b] stage " + std::to_string(p.Replay().header.stage + 1) + "   ";
        if (done)
            text += std::string("ended: ") + Replay::Result_Name(p.Outcome()) + "   Esc closes";
        else
            text += std::string(paused ? "paused" : std::to_string(Speeds[speed]) + "x") +
                    "   Space pause  F faster  Esc quit";
        label->text = text;
    }
};

int Play_In_Window(GM_ControlCenter& gm, host::Engine& engine, Replay::Playback& p, const Options& o,
                   const Replay_Window& window, std::ostream& out, std::ostream& err) {
    Window_Bar bar(gm);
    bool started = false, done = false;
    int status = Exit_Ok;
    auto before = [&](float dt) {
        // The window's first frame starts the game (the lobby); the playback starts after it.
        if (!started && engine.Frame_Count() >= 1) {
            started = true;
            p.Start();
        }
        host::Input_State& in = engine.Input();
        if (in.Key_Down(host::Key::Escape)) engine.Request_Quit();
        if (in.Key_Down(host::Key::Space)) bar.paused = !bar.paused;
        if (in.Key_Down(host::Key::F)) {
            bar.speed = (bar.speed + 1) % static_cast<int>(std::size(Speeds));
            bar.paused = false;
        }
        // The viewer's keys and touches are the playback's, never the game's; and the game is never
        // away: it plays on in a window in the background.
        in.pressed.fill(false);
        in.held.fill(false);
        in.touches.clear();
        in.hover = false;
        in.focused = true;
        if (started) bar.Show(p, done);
        if (bar.paused && !done) return 0.0f;
        return dt * static_cast<float>(Speeds[bar.speed]);
    };
    auto after = [&](int frames) {
        if (started && !done && p.Done()) {
            done = true;
            status = Report(p, o, out, err);
        }
        if (o.png && frames == o.exit_after_frames) {
            host::Image shot =
                engine.Services().capture_screen ? engine.Services().capture_screen() : host::Image{};
            if (host::File_Result written = host::Write_Png(*o.png, shot); !written.ok)
                err << "shapefall replay: " << written.error << "\n";
        }
    };
    const int closed = window(engine, before, after, o.exit_after_frames);
    return done ? status : closed;
}

} // namespace

int Run_Replay_Tool(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                    std::ostream& out, std::ostream& err, const Replay_Window& window) {
    Options o;
    if (std::optional<std::string> problem = Parse(args, o)) {
        err << "shapefall replay: " << *problem << "\n" << Usage;
        return Exit_Bad;
    }
    if (o.window && !window) {
        err << "shapefall replay: this build has no window\n";
        return Exit_Bad;
    }
    std::string error;
    const std::optional<std::string> text = host::Read_File(o.file, Replay::Max_Replay_Bytes, &error);
    if (!text) {
        err << "shapefall replay: " << (error.empty() ? o.file + ": no such file" : error) << "\n";
        return Exit_Bad;
    }
    Replay::File file;
    try {
        file = Replay::Parse(*text);
    } catch (const Replay::Format_Error& e) {
        err << "shapefall replay: " << o.file << " is not a replay this game can read: " << e.what() << "\n";
        return Exit_Bad;
    }
    try {
        host::Engine_Config config;
        config.asset_root = asset_root;
        config.seed = file.header.seed;
        host::Engine engine(config);
        std::optional<host::Headless_Backend> headless;
        if (!o.window) headless.emplace(engine, Headless_Frame);
        Run_Dir dir("shapefall-replay-");
        Game_Options options;
        options.data_dir = dir.path;
        options.services = false;
        options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-sound-cache";
        options.sounds = o.window; // headless, nobody hears them
        options.keep_match = false;
        options.writes_in_frames = !o.window; // headless: frames run faster than a clock
        Game_App app(engine, options);
        GM_ControlCenter& gm = app.Controller();
        if (headless) headless->Run_Frame(); // the start: the lobby
        std::optional<Replay::Playback> playback;
        try {
            playback.emplace(gm, std::move(file));
        } catch (const Replay::Refused& e) {
            err << "shapefall replay: " << o.file << ": " << e.what() << "\n";
            return Exit_Bad;
        }
        if (o.window) return Play_In_Window(gm, engine, *playback, o, window, out, err);
        playback->Start();
        while (!playback->Done())
            headless->Run_Frame();
        return Report(*playback, o, out, err);
    } catch (const std::exception& e) {
        err << "shapefall replay: " << e.what() << "\n";
        return Exit_Differs;
    }
}
