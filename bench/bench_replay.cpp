// Replays: what recording costs the frame in which an input acts, and what playing a 60-turn stage back
// costs. The replay is one the game itself wrote: the bot plays stage 175 (three monsters, their skills)
// for 60 turns at the casual skill (it takes its time, the drop timer runs), the game keeping its replay.
//
//   Record_One_Input        one input's line appended to the stage's replay file (open, one write,
//                           close), as the game does when an input acts; no sync
//   Replay_60_Turns_Process `shapefall replay FILE`, timed from outside around fork, exec and wait: the
//                           dynamic loader, reading the file, building the headless game (tables, art data,
//                           the sounds from their cache), the 60 turns with every wait of the game, the
//                           report
//   Replay_60_Turns_Playback the playback alone in this process, on a game already built
//   Stage_Start_With_Replays/N  the worst frame from a stage's start until its banner has ended (2 s of
//                           1/60 s frames), in a game whose replays/ holds N replays of a whole stage each
//                           (its first stage of the run: the folder is listed then, and trimmed to the
//                           newest 50): the frame of the start is the lobby's Start (GameStart: the stage
//                           prepared, its replay made) and the engine's frame; the writer's thread writes
//                           and trims as in the game. Its time is the worst frame; the counters are the
//                           frames over 33 ms and the files left once the writer is done.
// The replay's size is a counter of each.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game_App.h"
#include "app/Replay_Playback.h"
#include "app/Run_Dir.h"
#include "app/bot/Bot_Player.h"
#include "game/GM_ControlCenter.h"
#include "persist/Replay_Store.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/backend/headless/Headless_Backend.h"

namespace {

namespace fs = std::filesystem;

// The headless game as `shapefall replay` builds it, its first frame run.
struct Game {
    Run_Dir dir{"shapefall-bench-"};
    host::Engine engine;
    host::Headless_Backend backend{engine, 0.1f};
    std::unique_ptr<Game_App> app;
    explicit Game(std::uint64_t seed) : engine(Config(seed)) {
        Game_Options options;
        options.data_dir = dir.path;
        options.services = false;
        options.sound_cache = fs::temp_directory_path() / "shapefall-sound-cache";
        options.sounds = false;
        options.keep_match = false;
        app = std::make_unique<Game_App>(engine, options);
        backend.Run_Frame();
    }
    static host::Engine_Config Config(std::uint64_t seed) {
        host::Engine_Config c;
        c.seed = seed;
        return c;
    }
};

constexpr int Stage = 174; // stage 175 as the player counts
constexpr int Turns = 60;

struct Recorded {
    Run_Dir dir{"shapefall-bench-"};
    fs::path file;
    std::string text;
    Recorded() {
        Bot::Player bot(host::Resources::Find_Asset_Root(), 3, Bot::Weights{}, Bot::Skill::Casual);
        bot.Keep_Replays(dir.path);
        bot.Play_Stage(Stage, 0, Turns);
        file = Replay::Last(dir.path).value();
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
};

const Recorded& The_Replay() {
    static const Recorded r;
    return r;
}

void Record_One_Input(benchmark::State& state) {
    Run_Dir dir("shapefall-bench-");
    Replay::Header h;
    h.game_version = "bench";
    h.start = std::string(600, 'x');
    Replay::Writer w = Replay::Writer::Create(dir.path, h);
    Replay::Record r;
    r.frame = 123456;
    r.steps = 321;
    for (auto _ : state) {
        w.Append(r);
        ++r.frame;
    }
    if (!w.Open()) state.SkipWithError(w.Error().c_str());
}
BENCHMARK(Record_One_Input)->Unit(benchmark::kMicrosecond);

void Replay_60_Turns_Process(benchmark::State& state) {
    const Recorded& rec = The_Replay();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            execl(SHAPEFALL_BINARY, SHAPEFALL_BINARY, "replay", rec.file.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the replay did not play back");
    }
    state.counters["replay_bytes"] = static_cast<double>(rec.text.size());
}
BENCHMARK(Replay_60_Turns_Process)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void Replay_60_Turns_Playback(benchmark::State& state) {
    const Recorded& rec = The_Replay();
    const Replay::File file = Replay::Parse(rec.text);
    int turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>(file.header.seed);
        auto p = std::make_unique<Replay::Playback>(game->app->Controller(), file);
        state.ResumeTiming();
        p->Start();
        while (!p->Done())
            game->backend.Run_Frame();
        turns = p->Turns_Played();
        if (p->Departure()) state.SkipWithError(p->Departure()->c_str());
        state.PauseTiming(); // the game's teardown is not the playback's
        p.reset();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["replay_bytes"] = static_cast<double>(rec.text.size());
    state.counters["turns"] = turns;
}
BENCHMARK(Replay_60_Turns_Playback)->Unit(benchmark::kMillisecond)->Iterations(5);

void Stage_Start_With_Replays(benchmark::State& state) {
    const Recorded& rec = The_Replay();
    const int files = static_cast<int>(state.range(0));
    double worst = 0;
    int over = 0;
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run_Dir dir("shapefall-bench-");
        const fs::path replays = Replay::Directory(dir.path);
        fs::create_directories(replays);
        for (int k = 1; k <= files; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "%06d-stage-%03d.replay", k, 1 + k % 200);
            std::ofstream(replays / name) << rec.text;
        }
        auto engine = std::make_unique<host::Engine>(host::Engine_Config{});
        host::Headless_Backend backend(*engine);
        Game_Options options;
        options.data_dir = dir.path;
        options.services = false;
        options.sounds = false;
        options.replays = true; // as the game keeps them, on the writer's thread
        auto app = std::make_unique<Game_App>(*engine, options);
        backend.Run_Frame();
        GM_ControlCenter& gm = app->Controller();
        gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01"; // the banner, not the lesson
        state.ResumeTiming();
        double longest = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            if (frame == 0) gm.GameStart();
            backend.Run_Frame();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, s);
            over += s > 0.033;
        }
        state.SetIterationTime(longest);
        worst = std::max(worst, longest);
        state.PauseTiming();
        gm.Writer().Flush();
        left = Replay::Kept(replays).size();
        app.reset();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["frames_over_33ms"] = over;
    state.counters["replays_left"] = static_cast<double>(left);
}
BENCHMARK(Stage_Start_With_Replays)
    ->Arg(50)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
