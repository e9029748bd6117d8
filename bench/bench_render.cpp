// Drawing: the real game's play frames (their overdraw and triangles), the draw list of a scene like the
// play screen, the same frame rasterised in software, and the start-up to the first drawn frame of the
// gallery.
//
// The play-like scene is in Play_Scene.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/resource.h>
#include <vector>

#include "Play_Scene.h"
#include "app/Gallery.h"
#include "app/Game_App.h"
#include "app/bot/Bot_Player.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/render/Atlas.h"
#include "platform/render/Frame.h"
#include "platform/render/Software_Frame.h"

// operator delete frees what the operator new below took from malloc, which g++ cannot see where it
// inlines a standard new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// The game's own heap allocations: every operator new of the process is counted (SDL and the graphics
// driver allocate with malloc, which is not).
std::atomic<std::int64_t> g_News{0};
} // namespace

void* operator new(std::size_t n) {
    g_News.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// A whole steady frame of the play scene (the engine's frame: animation, particles, the draw list) and
// the allocations it makes.
void Frame_Play_Scene(benchmark::State& state) {
    host::Engine e;
    bench::Play_Scene scene = bench::Build_Play_Scene(e);
    host::Canvas canvas;
    e.Set_Draw_Hook([&] { host::Build_Frame(e, canvas, 720, 1280); });
    for (int i = 0; i < 120; ++i) { // every bitmap baked, every buffer at its size
        scene.Restart();
        e.Frame(1.0f / 60);
    }
    // A particle that reaches a size no particle of its kind had before gets a bitmap baked for it (once:
    // rasterised, put into the atlas, kept in the canvas' table, which allocates); such frames are
    // counted apart, and the allocations of every other frame are the steady frame's.
    std::int64_t news = 0, baking = 0, baking_news = 0;
    for (auto _ : state) {
        scene.Restart();
        const std::int64_t before = g_News.load(std::memory_order_relaxed);
        const std::uint64_t version = e.Texture_Atlas().Version();
        e.Frame(1.0f / 60);
        const std::int64_t made = g_News.load(std::memory_order_relaxed) - before;
        if (e.Texture_Atlas().Version() != version) {
            ++baking;
            baking_news += made;
        } else {
            news += made;
        }
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(news) / static_cast<double>(state.iterations() - baking);
    state.counters["frames_baking"] = static_cast<double>(baking);
    state.counters["allocations_baking"] = static_cast<double>(baking_news);
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
    state.counters["batches"] = static_cast<double>(canvas.Batches().size());
}
BENCHMARK(Frame_Play_Scene)->Unit(benchmark::kMillisecond);

// The real game's play screen at rest (stage 36: three monsters, the piece waiting for the player, the
// timer bar, the monsters breathing), a frame as the window's loop makes it: the engine's frame and the
// draw list, without SDL's submission. Counted over 3,000 frames after the stage's opening has played.
void Frame_Steady_Play(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "shapefall-bench-steady-play";
    std::filesystem::create_directories(dir);
    host::Engine e;
    host::Headless_Backend backend(e);
    Game_Options options;
    options.data_dir = dir;
    options.services = false;
    options.test_stage = 35;
    options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-test-sound-cache";
    Game_App game(e, options);
    host::Canvas canvas;
    e.Set_Draw_Hook([&] { host::Build_Frame(e, canvas, 720, 1280); });
    backend.Run_Frames(1);
    game.Controller().GameStart();
    backend.Run_Frames(600); // the stage's opening, every bitmap baked, every buffer at its size
    std::int64_t news = 0, frames = 0;
    for (auto _ : state) {
        const std::int64_t before = g_News.load(std::memory_order_relaxed);
        backend.Run_Frames(3000);
        news += g_News.load(std::memory_order_relaxed) - before;
        frames += 3000;
    }
    state.counters["allocations"] = static_cast<double>(news);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
    state.counters["state"] = static_cast<double>(game.Controller().m_Match.State);
}
BENCHMARK(Frame_Steady_Play)->Unit(benchmark::kMillisecond)->Iterations(1);

// The real game's frames while the bot plays stage 36 (three monsters) at the design size, 720 x 1280:
// the pixels each frame's triangles ask for over the window's (its overdraw; the backdrop is a clear and
// not counted), and its triangles, over every frame of eight turns.
void Frame_Play_Stage_36(benchmark::State& state) {
    constexpr int Width = 720, Height = 1280;
    Bot::Player player(host::Resources::Find_Asset_Root(nullptr), 1);
    host::Engine& e = player.Engine();
    host::Canvas canvas;
    std::vector<double> fill;
    std::vector<std::size_t> triangles;
    e.Set_Draw_Hook([&] {
        host::Build_Frame(e, canvas, Width, Height);
        fill.push_back(canvas.Fill_Pixels() / (static_cast<double>(Width) * Height));
        triangles.push_back(canvas.Triangle_Count());
    });
    for (auto _ : state) {
        player.Enter_Stage(35, true);
        fill.clear();
        triangles.clear();
        for (int turn = 0; turn < 8; ++turn)
            if (player.Play_One_Turn().Decided) break;
    }
    e.Set_Draw_Hook({});
    if (fill.empty()) return;
    double sum = 0;
    for (double f : fill)
        sum += f;
    std::vector<std::size_t> sorted = triangles;
    std::sort(sorted.begin(), sorted.end());
    state.counters["width"] = Width;
    state.counters["height"] = Height;
    state.counters["frames"] = static_cast<double>(fill.size());
    state.counters["fill_mean"] = sum / static_cast<double>(fill.size());
    state.counters["fill_max"] = *std::max_element(fill.begin(), fill.end());
    state.counters["triangles_median"] = static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["triangles_max"] = static_cast<double>(sorted.back());
}
BENCHMARK(Frame_Play_Stage_36)->Unit(benchmark::kMillisecond)->Iterations(1);

void Draw_List_Play_Scene(benchmark::State& state) {
    host::Engine e;
    bench::Play_Scene scene = bench::Build_Play_Scene(e);
    host::Canvas canvas;
    host::Build_Frame(e, canvas, 720, 1280); // glyphs rasterised once, as in any frame after the first
    const std::uint64_t generation = e.Texture_Atlas().Generation(), version = e.Texture_Atlas().Version();
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restart();
        e.Frame(1.0f / 60); // the animation of the frame is not counted, the drawing of it is
        state.ResumeTiming();
        host::Build_Frame(e, canvas, 720, 1280);
        benchmark::DoNotOptimize(canvas.Indices().data());
    }
    state.counters["batches"] = static_cast<double>(canvas.Batches().size());
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
    state.counters["items"] = static_cast<double>(canvas.Item_Count());
    state.counters["atlas_clears"] = static_cast<double>(e.Texture_Atlas().Generation() - generation);
    state.counters["atlas_changes"] = static_cast<double>(e.Texture_Atlas().Version() - version);
    state.counters["baked"] = static_cast<double>(canvas.Baked_Count());
    state.counters["baked_MiB"] = static_cast<double>(canvas.Baked_Area()) * 4 / (1 << 20);
    std::size_t particles = 0;
    for (const host::Particle_System* ps : scene.playing)
        particles += ps->Alive();
    state.counters["particles"] = static_cast<double>(particles);
}
BENCHMARK(Draw_List_Play_Scene)->Unit(benchmark::kMillisecond);

void Software_Frame_Play_Scene(benchmark::State& state) {
    host::Engine e;
    bench::Play_Scene scene = bench::Build_Play_Scene(e);
    host::Software_Frame frame(720, 1280);
    frame.Render(e);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restart();
        e.Frame(1.0f / 60);
        state.ResumeTiming();
        frame.Render(e); // draw list and rasterisation
    }
    state.counters["triangles"] = static_cast<double>(frame.Last_Canvas().Triangle_Count());
}
BENCHMARK(Software_Frame_Play_Scene)->Unit(benchmark::kMillisecond);

// From nothing to the first drawn frame of the gallery: engine, fonts, atlas, skeletons, effects, the
// sounds read back from the cache a first start left in the data directory, scene, one frame drawn in
// software at the design size.
void Startup_To_First_Gallery_Frame(benchmark::State& state) {
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "shapefall_bench_cache";
    {
        host::Engine first; // the first start renders the sounds and fills the cache
        app::Build_Gallery(first, cache);
    }
    for (auto _ : state) {
        host::Engine e;
        app::Build_Gallery(e, cache);
        host::Software_Frame frame(720, 1280);
        e.Set_Draw_Hook([&] { frame.Render(e); });
        e.Frame(1.0f / 60);
        benchmark::DoNotOptimize(frame.Target().Pixels().data());
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(Startup_To_First_Gallery_Frame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
