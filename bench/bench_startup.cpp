// Start-up: from nothing to the first drawn frame of the lobby (engine, resources, scene, controller,
// Game_Init on the first frame, the frame drawn by the software renderer). Rendered sounds come from
// the data directory's cache, as on every start after the first.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game_App.h"
#include "platform/Engine.h"
#include "platform/render/Software_Frame.h"

namespace {

const std::filesystem::path& Data_Dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "shapefall-bench-startup";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void Start_To_First_Lobby_Frame(benchmark::State& state) {
    {
        host::Engine warm; // fills the sound cache once
        Game_App app(warm, {Data_Dir(), false, false, {}});
    }
    for (auto _ : state) {
        host::Engine engine;
        Game_App app(engine, {Data_Dir(), false, false, {}});
        host::Software_Frame frame(720, 1280);
        engine.Frame(1.0f / 60);
        frame.Render(engine);
        benchmark::DoNotOptimize(frame.Target());
    }
}
BENCHMARK(Start_To_First_Lobby_Frame)->Unit(benchmark::kMillisecond);

void Lobby_Frame(benchmark::State& state) {
    host::Engine engine;
    Game_App app(engine, {Data_Dir(), false, false, {}});
    host::Software_Frame frame(720, 1280);
    for (auto _ : state) {
        engine.Frame(1.0f / 60);
        frame.Render(engine);
        benchmark::DoNotOptimize(frame.Target());
    }
}
BENCHMARK(Lobby_Frame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
