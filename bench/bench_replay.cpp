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
// The replay's size is a counter of each.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game_App.h"
#include "app/Replay_Playback.h"
#include "app/Run_Dir.h"
#include "app/bot/Bot_Player.h"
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

} // namespace

BENCHMARK_MAIN();
