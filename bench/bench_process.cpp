// The whole program, timed from outside: exec of the game to its first presented frame next to a bare
// SDL2 program that opens the same window and presents once (bare_sdl_window), the CPU time the game's
// process spends per frame of play, and the peak resident memory of both.
//
// Each figure includes everything the process does: the dynamic loader, SDL, the graphics driver (under
// Xvfb: software OpenGL), the audio device or its absence, our own start-up and frames. Wall time is
// measured around fork/exec/wait; CPU time and peak memory come from the child's rusage. The game runs
// with a data directory of the benchmark's own, its sound cache filled by the gallery (which loads every
// sound at once), and a record whose tutorial is done, so that `--start-game` goes straight into play.
//
// It needs a display: run it under xvfb-run (`make bench` does when there is none). SHAPEFALL_BENCH_GAME
// names another build of the game to measure (an older one, for a comparison in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Game() {
    const char* env = std::getenv("SHAPEFALL_BENCH_GAME");
    return env && *env ? env : SHAPEFALL_BINARY;
}

struct Child {
    double wall_s = 0, cpu_s = 0, peak_rss_mb = 0;
    int status = -1;
};

Child Run(const std::vector<std::string>& argv, const fs::path& data_dir) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SHAPEFALL_DATA_DIR", data_dir.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    Child c;
    rusage ru{};
    if (pid < 0 || wait4(pid, &c.status, 0, &ru) != pid) return c;
    c.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.cpu_s = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    c.peak_rss_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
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

void Measure_Start(benchmark::State& state, const std::vector<std::string>& argv) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    double cpu = 0, rss = 0;
    for (auto _ : state) {
        const Child c = Run(argv, data);
        if (!Ok(c)) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(c.wall_s);
        cpu += c.cpu_s;
        rss = std::max(rss, c.peak_rss_mb);
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = rss;
}

void Exec_To_First_Frame_Game(benchmark::State& state) {
    Measure_Start(state, {Game(), "--exit-after-first-frame"});
}
BENCHMARK(Exec_To_First_Frame_Game)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void Exec_To_First_Frame_Bare_Sdl(benchmark::State& state) {
    Measure_Start(state, {BARE_SDL_BINARY});
}
BENCHMARK(Exec_To_First_Frame_Bare_Sdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Play frames of a stage with three monsters: the CPU time of a run of `long` frames less that of a run
// of `short` frames, per frame in between, so that start-up and the first frames are not counted.
void Process_Cpu_Per_Play_Frame(benchmark::State& state) {
    if (!Have_Display(state)) return;
    const fs::path& data = Data_Dir();
    constexpr int Short = 60, Long = 360;
    auto run = [&](int frames) {
        return Run(
            {Game(), "--start-game", "--test-stage", "36", "--exit-after-frames", std::to_string(frames)},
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
        rss = std::max(rss, b.peak_rss_mb);
    }
    state.counters["cpu_ms_per_frame"] = 1000.0 * per_frame / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = rss;
}
BENCHMARK(Process_Cpu_Per_Play_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
