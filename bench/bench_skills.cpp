// The whole game on the headless backend with the monsters using a skill after every turn: three monsters
// whose skill lists hold every skill, each due every turn, and a player who drops each piece at once.
// Long frames make the waits cheap in frames: with 0.25 s frames (the longest the engine takes) a 0.8 s
// wait costs four frames and a 0.02 s one a single frame, each frame running 12 fixed steps. The figure is
// the game's own work per turn (landing, chain clears, the monsters' turn with three skills, flights,
// effects, texts, views), not its waiting. A lost stage is prepared again, outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game_App.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "views/GM_UI.h"

namespace {

using GameState = GM_ControlCenter::GameState;

void Give_Skills(GM_ControlCenter& gm, bool skilled) {
    const std::vector<int> skills =
        skilled ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 15} : std::vector<int>{-1};
    for (int k = 0; k < 3; ++k) {
        auto& slot = gm.m_Match.Monsters[static_cast<std::size_t>(k)];
        if (slot.Life <= 0) continue;
        slot.Life = slot.Life_Max = 1000000;
        slot.Skill = skills;
        slot.Skill_Power = std::vector<int>(skills.size(), 2);
        slot.Skill_Turn = std::vector<int>(skills.size(), 1);
        slot.Select_Number = static_cast<int>(k * 5 % skills.size());
        slot.CoolTime = 0;
    }
}

void Prepare(GM_ControlCenter& gm, bool skilled) {
    gm.Stage_Prepare(40, GM_ControlCenter::Stage_Monsters::Fresh);
    Give_Skills(gm, skilled);
    Match m = gm.m_Match;
    m.State = GameState::Game_Playing_BlockSelect;
    gm.Enter_Play(m);
}

void Turns_With_Skills_Every_Turn(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "shapefall-bench-skills";
    std::filesystem::create_directories(dir);
    host::Engine_Config config;
    config.seed = 7;
    host::Engine engine(config);
    host::Headless_Backend backend(engine, static_cast<float>(state.range(0)) / 1000.0f);
    Game_Options options;
    options.data_dir = dir;
    options.services = false;
    options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-sound-cache";
    Game_App app(engine, options);
    GM_ControlCenter& gm = app.Controller();
    backend.Run_Frame();
    const bool skilled = state.range(1) != 0;
    Prepare(gm, skilled);

    std::int64_t turns = 0, stages = 0, frames = 0;
    for (auto _ : state) {
        gm.Block_Move("Down");
        do {
            backend.Run_Frame();
            ++frames;
        } while (gm.m_Match.State == GameState::Game_Playing_BlockCheck);
        ++turns;
        if (gm.m_Match.State != GameState::Game_Playing_BlockSelect) {
            ++stages;
            state.PauseTiming();
            Prepare(gm, skilled);
            state.ResumeTiming();
        }
    }
    state.counters["turns_per_s"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["frames_per_turn"] = static_cast<double>(frames) / static_cast<double>(turns);
    state.counters["stages_lost"] = static_cast<double>(stages);
}
// Arguments: the frame length in milliseconds (the engine cuts a frame at 0.25 s), and whether the monsters
// have skills (0: the same game with idle monsters, for comparison).
BENCHMARK(Turns_With_Skills_Every_Turn)
    ->Args({100, 1})
    ->Args({250, 1})
    ->Args({250, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
