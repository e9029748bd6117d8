// Skeletons, particles and sound at the sizes of the play screen: 91 board + 15 piece and preview cells
// and 3 monsters animating; 100 effect sets of which 20 playing; rendering every clip at start-up.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/Engine.h"
#include "platform/anim/Skeleton.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/audio/Synth.h"
#include "platform/fx/Particle_System.h"
#include "platform/render/Atlas.h"
#include "platform/render/Canvas.h"

using namespace host;

namespace {

constexpr float Frame = 1.0f / 60.0f;

// Both skeleton benchmarks build one of these before their timed loop. The views are raw pointers
// into nodes of the engine member, so they are valid only as long as the field is.
struct Play_Field {
    Engine engine;
    std::vector<Skeleton_View*> views;
    Play_Field() {
        Load_Skeletons(engine.Assets(), engine.Assets().Asset_Root());
        auto block = engine.Assets().Get_Object<Skeleton_Data>("Anim/Block");
        auto tile = engine.Assets().Get_Object<Skeleton_Data>("Anim/Tile");
        const char* skins[] = {"Box", "Circle", "Triangle", "Square", "Disturb"};
        Node& board = engine.Scene().Create_Child("Board");
        // 106 is the 91 board cells plus the 15 others, here laid out as one grid 7 wide. Cell 10
        // falls in column 3, row 1, at x = 0, y = -350; the last, cell 105, starts row 15 at y =
        // 350, below the monsters at 450.
        for (int i = 0; i < 106; ++i) {
            Node& n = board.Create_Child("Cell");
            n.local_position = {static_cast<float>(i % 7) * 50 - 150, static_cast<float>(i / 7) * 50 - 400};
            auto& v = n.Add<Skeleton_View>();
            v.Set_Data(block);
            v.Set_Skin(skins[i % 5]);
            v.Set_Animation(0, "animation", true);
            v.Animate(static_cast<float>(i) * 0.01f);
            views.push_back(&v);
        }
        const char* monsters[] = {"Circle", "Triangle", "Square"};
        for (int i = 0; i < 3; ++i) {
            Node& n = engine.Scene().Create_Child("Monster");
            n.local_position = {static_cast<float>(i) * 200 - 200, 450};
            auto& v = n.Add<Skeleton_View>();
            v.Set_Data(tile);
            v.Set_Skin(monsters[i]);
            v.Set_Animation(0, "animation", true);
            v.order = 1;
            views.push_back(&v);
        }
    }
};

void BM_Animate_Cells_And_Monsters(benchmark::State& state) {
    Play_Field f;
    for (auto _ : state)
        for (Skeleton_View* v : f.views)
            v->Animate(Frame);
    // Each iteration animates 109 views (106 cells and 3 monsters), so the reported rate is views
    // per second, not frames.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(f.views.size()));
}
BENCHMARK(BM_Animate_Cells_And_Monsters);

void BM_Draw_Cells_And_Monsters(benchmark::State& state) {
    Play_Field f;
    Atlas atlas;
    Canvas canvas;
    // Flips y and moves the origin to the middle of the 720 by 1280 canvas: world (0, 0) lands on
    // pixel (360, 640), and (-150, -400) on (210, 1040).
    Transform2D w2p{1, 0, 0, -1, 360, 640, 0};
    for (auto _ : state) {
        canvas.Begin(720, 1280, w2p, &atlas);
        Draw_Scene(f.engine.Scene(), canvas, 0, {}); // no labels here
        canvas.Finish();
        benchmark::DoNotOptimize(canvas.Triangle_Count());
    }
    // Nothing animates the field between iterations, so the count of the last frame stands for all
    // of them.
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
}
BENCHMARK(BM_Draw_Cells_And_Monsters);

// 100 sets, each with a node per effect entry (hidden until it plays); 20 sets play at any time, each one
// entry, restarted when it has ended. A frame animates and draws them.
struct Effect_Pool {
    Engine engine;
    std::vector<std::pair<Node*, Particle_System*>> playing;
    Effect_Pool() {
        Load_Sounds(engine.Assets(), engine.Assets().Asset_Root(),
                    std::filesystem::temp_directory_path() / "shapefall_bench_cache");
        Load_Effects(engine.Assets(), engine.Assets().Asset_Root());
        auto lib = engine.Assets().Get_Object<Effect_Library>("Effect/Settings");
        std::vector<const Effect_Entry*> all;
        for (const auto& k : lib->kinds)
            for (const auto& e : k.entries)
                all.push_back(&e);
        Node& pool = engine.Scene().Create_Child("Effect");
        for (int s = 0; s < 100; ++s) {
            Node& set = pool.Create_Child("Set");
            // Sets from 20 on are switched off as a whole, on top of their inactive entry nodes;
            // Build_Play_Scene switches off only the entry nodes.
            set.Set_Active(s < 20);
            for (const Effect_Entry* e : all) {
                Node& n = set.Add_Child(Make_Effect_Node(*e, engine.Assets(), engine.Audio()));
                n.Set_Active(false);
            }
            if (s < 20) {
                // Steps of 7 give neighbouring sets different entries unless the library has 1 or
                // 7 of them. With 10, set 3 plays entry 21 % 10 = 1. An empty library would make
                // the modulus zero.
                Node& n = set.Child(static_cast<std::size_t>(s * 7) % all.size());
                n.Set_Active(true);
                n.local_position = {static_cast<float>(s % 7) * 50 - 150,
                                    static_cast<float>(s / 7) * 50 - 300};
                playing.emplace_back(&n, n.Get<Particle_System>());
            }
        }
    }
};

void BM_Effects_100_Sets_20_Playing(benchmark::State& state) {
    Effect_Pool p;
    Atlas atlas;
    Canvas canvas;
    Transform2D w2p{1, 0, 0, -1, 360, 640, 0};
    std::size_t alive = 0;
    for (auto _ : state) {
        // Restarting is part of the timed work, and precedes Frame so that an ended effect moves
        // on in this same iteration.
        for (auto& [node, ps] : p.playing)
            if (!ps->Is_Playing()) ps->Play();
        p.engine.Frame(Frame);
        canvas.Begin(720, 1280, w2p, &atlas);
        Draw_Scene(p.engine.Scene(), canvas, 0, {}); // no labels here
        canvas.Finish();
        // Reset here so that the particles counter shows the last frame and not a sum over
        // iterations.
        alive = 0;
        for (auto& [node, ps] : p.playing)
            alive += ps->Alive();
    }
    state.counters["particles"] = static_cast<double>(alive);
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
}
BENCHMARK(BM_Effects_100_Sets_20_Playing);

void BM_Render_All_Clips(benchmark::State& state) {
    for (auto _ : state) {
        // A new Resources each time and no cache directory given, so the clips cannot come from
        // the last iteration's object. Finding the asset root and destroying the object are timed
        // as well.
        Resources res(Resources::Find_Asset_Root());
        Load_Sounds(res, res.Asset_Root());
        benchmark::DoNotOptimize(res.Get_Object<Clip>("Audio/Music_0"));
    }
}
BENCHMARK(BM_Render_All_Clips)->Unit(benchmark::kMillisecond);

void BM_Load_All_Clips_From_Cache(benchmark::State& state) {
    auto cache = std::filesystem::temp_directory_path() / "shapefall_bench_cache";
    {
        // This untimed pass leaves the cache directory filled. The inner scope destroys warm
        // before the loop, which then has the files to draw on and not this object's clips in
        // memory.
        Resources warm(Resources::Find_Asset_Root());
        Load_Sounds(warm, warm.Asset_Root(), cache);
    }
    for (auto _ : state) {
        Resources res(Resources::Find_Asset_Root());
        Load_Sounds(res, res.Asset_Root(), cache);
        benchmark::DoNotOptimize(res.Get_Object<Clip>("Audio/Music_0"));
    }
}
BENCHMARK(BM_Load_All_Clips_From_Cache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
