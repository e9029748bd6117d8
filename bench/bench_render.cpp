// Drawing: the draw list of a scene like the play screen, the same frame rasterised in software, and the
// start-up to the first drawn frame of the gallery.
//
// The play-like scene is in Play_Scene.h.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sys/resource.h>

#include "Play_Scene.h"
#include "app/Gallery.h"
#include "platform/Engine.h"
#include "platform/render/Frame.h"
#include "platform/render/Software_Frame.h"

namespace {

void Draw_List_Play_Scene(benchmark::State& state) {
    host::Engine e;
    bench::Play_Scene scene = bench::Build_Play_Scene(e);
    host::Canvas canvas;
    host::Build_Frame(e, canvas, 720, 1280); // glyphs rasterised once, as in any frame after the first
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
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(Startup_To_First_Gallery_Frame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
