// The whole program, timed from outside: exec of the game to its first presented frame next to a bare
// SDL2 program that opens the same window and presents once (bare_sdl_window), the CPU time the game's
// process spends per frame of play (alone, and beside a packaged falling-block game's) and in 10 s at
// rest, and the peak resident memory of both.
//
// Each figure includes everything the process does: the dynamic loader, SDL, the graphics driver (under
// Xvfb: software OpenGL), the audio device or its absence, our own start-up and frames. Moments are
// timed from the fork: the first present, which both programs report through a pipe
// (SHAPEFALL_PRESENT_FD, see platform/Start_Trace.h: the CLOCK_MONOTONIC time right after their first
// SDL_RenderPresent returned), the game's second present likewise, and the exit (wait4), which adds
// the whole shutdown. CPU time and peak
// memory come from the child's rusage and cover the whole process, shutdown included. The game runs
// with a data directory of the benchmark's own, its sound cache filled by the gallery (which loads every
// sound at once), and a record whose tutorial is done, so that `--start-game` goes straight into play.
//
// Every window is the design size, 720 x 1280 pixels (--window; the display must hold it: `make bench`
// gives Xvfb a screen of 1600 x 1400), and every figure says so (width, height).
//
// It needs a display: run it under xvfb-run (`make bench` does when there is none). SHAPEFALL_BENCH_GAME
// names another build of the game to measure (an older one, for a comparison in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Game() {
    const char* env = std::getenv("SHAPEFALL_BENCH_GAME");
    return env && *env ? env : SHAPEFALL_BINARY;
}

constexpr int Width = 720, Height = 1280;
const std::string Window = std::to_string(Width) + "x" + std::to_string(Height);

void Say_Window(benchmark::State& state) {
    state.counters["width"] = Width;
    state.counters["height"] = Height;
}

struct Child {
    double wall_s = 0, cpu_s = 0, peak_rss_mib = 0;
    double present_s = -1;        // fork to the first present (-1: none reported)
    double second_present_s = -1; // fork to the second present (-1: none reported)
    int status = -1;
};

std::int64_t Monotonic_Ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void Sleep_Until(std::int64_t at) {
    for (std::int64_t now = Monotonic_Ns(); now < at; now = Monotonic_Ns()) {
        const std::int64_t left = at - now;
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        nanosleep(&ts, nullptr);
    }
}

// The descriptor the child reports its first present on.
constexpr int Present_Fd = 100;

// Runs argv to its end; with `stop_after_s`, sends it SIGTERM (a window closed) that many seconds after the
// fork (it saves and ends as at any close).
Child Run(const std::vector<std::string>& argv, const fs::path& data_dir, double stop_after_s = 0) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) return {};
    const std::int64_t start = Monotonic_Ns();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SHAPEFALL_DATA_DIR", data_dir.c_str(), 1);
        setenv("SHAPEFALL_PRESENT_FD", std::to_string(Present_Fd).c_str(), 1);
        dup2(report[1], Present_Fd); // the copy stays open across exec
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(report[1]);
    Child c;
    // The reports of the first two presents, or end of file when the child ends before them (the
    // descriptor closes with it). Read to the end, so that a second report never meets a closed pipe.
    std::int64_t presented[2] = {0, 0};
    std::size_t got = 0;
    while (pid > 0 && got < sizeof presented) {
        const ssize_t n = read(report[0], reinterpret_cast<char*>(presented) + got, sizeof presented - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(report[0]);
    if (got >= sizeof presented[0]) c.present_s = static_cast<double>(presented[0] - start) * 1e-9;
    if (got >= sizeof presented) c.second_present_s = static_cast<double>(presented[1] - start) * 1e-9;
    if (pid > 0 && stop_after_s > 0) {
        Sleep_Until(start + static_cast<std::int64_t>(stop_after_s * 1e9));
        kill(pid, SIGTERM);
    }
    rusage ru{};
    if (pid < 0 || wait4(pid, &c.status, 0, &ru) != pid) return c;
    c.wall_s = static_cast<double>(Monotonic_Ns() - start) * 1e-9;
    c.cpu_s = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    c.peak_rss_mib = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return c;
}

bool Ok(const Child& c) {
    return WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
}

// The benchmark's data directory: the sound cache filled and a record that has seen the tutorial.
const fs::path& Data_Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("shapefall-bench-process-" + std::to_string(getpid()));
        fs::create_directories(d / "Data" / "Test");
        Run({Game(), "save", "write", (d / "Data" / "Test" / "PlayerData.dat").string(),
             "Tutorial_Idx=Tutorial_Idx_01", "Level_Max=40"},
            d);
        // The gallery loads every sound at once: the sound cache is filled before anything is timed (the
        // game itself loads them only after its first frame).
        Run({Game(), "--gallery", "--screenshot", (d / "gallery.png").string(), "--frames", "1"}, d);
        return d;
    }();
    return dir;
}

bool Have_Display(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    if ((d && *d) || (v && *v)) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

// The manual time is fork to exit, as it always was; present_ms is fork to the first present.
void Measure_Start(benchmark::State& state, const std::vector<std::string>& argv) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    double cpu = 0, rss = 0, present = 0;
    for (auto _ : state) {
        const Child c = Run(argv, data);
        if (!Ok(c) || c.present_s < 0) {
            state.SkipWithError("the program failed or did not report its first present");
            return;
        }
        state.SetIterationTime(c.wall_s);
        cpu += c.cpu_s;
        present += c.present_s;
        rss = std::max(rss, c.peak_rss_mib);
    }
    const double n = static_cast<double>(state.iterations());
    Say_Window(state);
    state.counters["cpu_ms"] = 1000.0 * cpu / n;
    state.counters["present_ms"] = 1000.0 * present / n;
    state.counters["peak_rss_MiB"] = rss;
}

void Exec_To_First_Frame_Game(benchmark::State& state) {
    Measure_Start(state, {Game(), "--window", Window, "--exit-after-first-frame"});
}
BENCHMARK(Exec_To_First_Frame_Game)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void Exec_To_First_Frame_Bare_Sdl(benchmark::State& state) {
    Measure_Start(state, {BARE_SDL_BINARY, Window});
}
BENCHMARK(Exec_To_First_Frame_Bare_Sdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The bare window that also draws one textured triangle: the graphics driver's part of any program that
// draws (under software OpenGL its shader compiler's code and the texture), for the memory figure.
void Exec_To_First_Frame_Bare_Sdl_Drawing(benchmark::State& state) {
    Measure_Start(state, {BARE_SDL_BINARY, Window, "--draw"});
}
BENCHMARK(Exec_To_First_Frame_Bare_Sdl_Drawing)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The game and the bare window by turns, so that both see the same machine (a shared one changes from
// second to second): the means of each and their ratios, of fork to the first present, of fork to exit
// and of the CPU time of the whole process. The manual time is the game's fork to first present.
//
// The game's first frame is the lobby, whole (backdrop, title, monsters, buttons). Beside the bare window
// that only clears, the one that also draws a textured triangle (--draw) is timed by turns too: the
// graphics driver's work for the first thing drawn at all (under software OpenGL, compiling the pipeline
// for it) is in both the game's first present and that one (bare_draw_present_ms). game_second_present_ms
// is fork to the game's second present, in a run of its own that ends after it (frames are paced at 60 a
// second, so it includes the wait of up to 16.7 ms before that frame).
void Start_Game_And_Bare_Sdl(benchmark::State& state) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    double gp = 0, bp = 0, ge = 0, be = 0, gc = 0, bc = 0, g2p = 0, bdp = 0;
    for (auto _ : state) {
        const Child b = Run({BARE_SDL_BINARY, Window}, data);
        const Child bd = Run({BARE_SDL_BINARY, Window, "--draw"}, data);
        const Child g = Run({Game(), "--window", Window, "--exit-after-first-frame"}, data);
        const Child g2 = Run({Game(), "--window", Window, "--exit-after-frames", "2"}, data);
        if (!Ok(g) || !Ok(b) || !Ok(bd) || !Ok(g2) || g.present_s < 0 || b.present_s < 0 ||
            bd.present_s < 0 || g2.second_present_s < 0) {
            state.SkipWithError("a program failed or did not report its first present");
            return;
        }
        state.SetIterationTime(g.present_s);
        gp += g.present_s;
        bp += b.present_s;
        bdp += bd.present_s;
        g2p += g2.second_present_s;
        ge += g.wall_s;
        be += b.wall_s;
        gc += g.cpu_s;
        bc += b.cpu_s;
    }
    const double ms = 1000.0 / static_cast<double>(state.iterations());
    Say_Window(state);
    state.counters["game_present_ms"] = gp * ms;
    state.counters["bare_present_ms"] = bp * ms;
    state.counters["present_ratio"] = bp > 0 ? gp / bp : 0;
    state.counters["bare_draw_present_ms"] = bdp * ms;
    state.counters["present_over_bare_draw"] = bdp > 0 ? gp / bdp : 0;
    state.counters["game_second_present_ms"] = g2p * ms;
    state.counters["game_exit_ms"] = ge * ms;
    state.counters["bare_exit_ms"] = be * ms;
    state.counters["exit_ratio"] = be > 0 ? ge / be : 0;
    state.counters["game_cpu_ms"] = gc * ms;
    state.counters["bare_cpu_ms"] = bc * ms;
    state.counters["cpu_ratio"] = bc > 0 ? gc / bc : 0;
}
BENCHMARK(Start_Game_And_Bare_Sdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Play frames of a stage with three monsters: the CPU time of a run of `long` frames less that of a run
// of `short` frames, per frame in between, so that start-up and the first frames are not counted.
void Process_Cpu_Per_Play_Frame(benchmark::State& state) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    constexpr int Short = 60, Long = 360;
    auto run = [&](int frames) {
        return Run({Game(), "--window", Window, "--start-game", "--test-stage", "36", "--exit-after-frames",
                    std::to_string(frames)},
                   data);
    };
    double per_frame = 0, rss = 0;
    for (auto _ : state) {
        const Child a = run(Short), b = run(Long);
        if (!Ok(a) || !Ok(b)) {
            state.SkipWithError("the program failed");
            return;
        }
        const double f = (b.cpu_s - a.cpu_s) / (Long - Short);
        state.SetIterationTime(f);
        per_frame += f;
        rss = std::max(rss, b.peak_rss_mib);
    }
    Say_Window(state);
    state.counters["cpu_ms_per_frame"] = 1000.0 * per_frame / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = rss;
}
BENCHMARK(Process_Cpu_Per_Play_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A run with the frame counter preloaded (bench/tools/count_frames.cpp): the CPU time of the whole process
// (all its threads, from /proc) and the frames it showed between `from_s` and `to_s` after the fork; then
// it is closed (SIGTERM). `env` is set in the child; `started` runs once the program has had a second and
// a half to open its window (to start the peer's game).
struct Counted {
    double cpu_s = 0;
    double frames = 0;
    bool ok = false;
};

double Cpu_Of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char text[1024] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // The fields after the command's name (in parentheses, which may hold spaces): utime is the 12th
    // after it, stime the 13th.
    const char* p = std::strrchr(text, ')');
    if (!p || n == 0) return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Frames_Of(const fs::path& file) {
    std::uint64_t frames = 0;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return -1;
    const bool got = std::fread(&frames, sizeof frames, 1, f) == 1;
    std::fclose(f);
    return got ? static_cast<double>(frames) : -1;
}

Counted Run_Counting(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& env, double from_s, double to_s,
                     const std::function<void()>& started = {}) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const fs::path count = fs::temp_directory_path() / ("shapefall-frames-" + std::to_string(getpid()));
    fs::remove(count);
    const std::int64_t start = Monotonic_Ns();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        setenv("LD_PRELOAD", COUNT_FRAMES_LIBRARY, 1);
        setenv("SHAPEFALL_FRAMES_FILE", count.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    Counted c;
    if (pid < 0) return c;
    Sleep_Until(start + 1500000000);
    if (started) started();
    Sleep_Until(start + static_cast<std::int64_t>(from_s * 1e9));
    const double cpu0 = Cpu_Of(pid), frames0 = Frames_Of(count);
    Sleep_Until(start + static_cast<std::int64_t>(to_s * 1e9));
    const double cpu1 = Cpu_Of(pid), frames1 = Frames_Of(count);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove(count);
    c.cpu_s = cpu1 - cpu0;
    c.frames = frames1 - frames0;
    c.ok = cpu0 >= 0 && cpu1 >= 0 && frames0 >= 0 && frames1 > frames0;
    return c;
}

// The home of the peer: its settings (a window of the design size, no sound, a brisk level) in a file of
// the benchmark's own, so that nothing of the machine's user is read or changed.
const fs::path& Peer_Home() {
    static const fs::path home = [] {
        const fs::path h = fs::temp_directory_path() / ("shapefall-bench-peer-" + std::to_string(getpid()));
        fs::create_directories(h / ".config" / "glib-2.0" / "settings");
        std::ofstream(h / ".config" / "glib-2.0" / "settings" / "keyfile")
            << "[org/gnome/Quadrapassel]\nwindow-width=" << Width << "\nwindow-height=" << Height
            << "\nsound=false\nstarting-level=5\n";
        return h;
    }();
    return home;
}

// The game beside a packaged falling-block game, both in windows of the design size under the same
// software OpenGL, by turns: the CPU time per frame shown of each, from 4 s to 14 s after its fork. The
// peer is Debian's quadrapassel (scripts/bench_table.py installs it and xdotool when they are missing;
// SHAPEFALL_BENCH_PEER names another build of it); its game is started with a click on its start
// control, after which it plays by itself (pieces fall at level 5, nobody steers them). The game plays
// stage 36 from --start-game, its piece waiting for the player, the monsters and the board animating.
// The manual time is the game's CPU per frame.
void Cpu_Per_Frame_Beside_Peer(benchmark::State& state) {
    if (!Have_Display(state)) return;
    const char* env_peer = std::getenv("SHAPEFALL_BENCH_PEER");
    const std::string peer = env_peer && *env_peer ? env_peer : "/usr/games/quadrapassel";
    if (access(peer.c_str(), X_OK) != 0 || std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        state.SkipWithError("no peer: install quadrapassel and xdotool (scripts/bench_table.py does)");
        return;
    }
    const fs::path& data = Data_Dir();
    double game_cpu = 0, game_frames = 0, peer_cpu = 0, peer_frames = 0;
    for (auto _ : state) {
        const Counted g =
            Run_Counting({Game(), "--window", Window, "--start-game", "--test-stage", "36"},
                         {{"SHAPEFALL_DATA_DIR", data.string()}, {"SDL_AUDIODRIVER", "dummy"}}, 4, 14);
        const Counted p = Run_Counting(
            {peer},
            {{"HOME", Peer_Home().string()},
             {"XDG_CONFIG_HOME", (Peer_Home() / ".config").string()},
             {"GSETTINGS_BACKEND", "keyfile"}},
            4, 14, [] {
                // Its start control, at the foot of the column beside the well of a window of this size.
                (void)std::system("xdotool search --sync --name Quadrapassel mousemove --window %1 605 1218 "
                                  "click 1 >/dev/null 2>&1");
            });
        if (!g.ok || !p.ok) {
            state.SkipWithError("a program failed or showed no frames");
            return;
        }
        state.SetIterationTime(g.cpu_s / g.frames);
        game_cpu += g.cpu_s;
        game_frames += g.frames;
        peer_cpu += p.cpu_s;
        peer_frames += p.frames;
    }
    Say_Window(state);
    const double game = 1000.0 * game_cpu / game_frames, other = 1000.0 * peer_cpu / peer_frames;
    state.counters["game_cpu_ms_per_frame"] = game;
    state.counters["peer_cpu_ms_per_frame"] = other;
    state.counters["game_frames_per_s"] = game_frames / (10.0 * static_cast<double>(state.iterations()));
    state.counters["peer_frames_per_s"] = peer_frames / (10.0 * static_cast<double>(state.iterations()));
    state.counters["game_over_peer"] = other > 0 ? game / other : 0;
}
BENCHMARK(Cpu_Per_Frame_Beside_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The game at rest: paused on the option page of stage 36 (--pause-game), the CPU time of a run closed 14 s
// after its fork less that of a run closed after 4 s (the start, the stage's banner and the pause come in
// the first seconds), for 10 s on the page. The manual time is that CPU time.
void Process_Cpu_At_Rest(benchmark::State& state) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    constexpr double Short = 4, Long = 14;
    auto run = [&](double seconds) {
        return Run({Game(), "--window", Window, "--start-game", "--test-stage", "36", "--pause-game"}, data,
                   seconds);
    };
    double cpu = 0;
    for (auto _ : state) {
        const Child a = run(Short), b = run(Long);
        if (!Ok(a) || !Ok(b)) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(b.cpu_s - a.cpu_s);
        cpu += b.cpu_s - a.cpu_s;
    }
    Say_Window(state);
    state.counters["cpu_s_in_10_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(Process_Cpu_At_Rest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The balance report on J worker processes: the wall time of the same 200 stages × 2 runs (about 5 s of
// one worker, so that the report's own start and its last stage weigh little), for the speed-up of J
// workers over one. It needs J free cores; the machine's load when the run began is a counter, and a
// shared machine shows less.
void Bot_Report_Workers(benchmark::State& state) {
    const fs::path& data = Data_Dir();
    const std::string report = (data / "report").string();
    double load[1] = {0};
    getloadavg(load, 1);
    for (auto _ : state) {
        const Child c = Run({Game(), "bot", "--stages", "1-200", "--runs", "2", "--seed", "1", "--jobs",
                             std::to_string(state.range(0)), "--report", report},
                            data);
        if (!Ok(c)) {
            state.SkipWithError("the bot failed");
            return;
        }
        state.SetIterationTime(c.wall_s);
        state.counters["cpu_s"] = c.cpu_s;
    }
    state.counters["workers"] = static_cast<double>(state.range(0));
    state.counters["load"] = load[0];
    state.counters["cores"] = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
}
BENCHMARK(Bot_Report_Workers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
