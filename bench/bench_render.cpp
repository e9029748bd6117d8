// Drawing: the draw list of a scene like the play screen, the same frame rasterised in software, and the
// start-up to the first drawn frame of the gallery.
//
// The play-like scene: background, board, 91 board cells, 15 animated cells (piece and preview), 3
// monsters, 100 effect sets of 10 sprites each of which 20 are playing (their sprites move every frame),
// 20 floating labels, a timer bar and two buttons with labels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <sys/resource.h>

#include "app/Gallery.h"
#include "platform/Engine.h"
#include "platform/render/Art.h"
#include "platform/render/Frame.h"
#include "platform/render/Software_Frame.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Ui_Camera.h"

namespace {

using host::Node;
using host::Vec3;

const char* const Cells[] = {"Circle", "Triangle", "Square", "Disturb", "Box"};

// Stands for a playing particle effect: its sprites drift and turn every frame.
class Drift : public host::Component {
public:
    unsigned Phases() const override { return host::Phase_Animate; }
    void Animate(float dt) override {
        m_T += dt;
        Node& n = Owner();
        for (std::size_t i = 0; i < n.Child_Count(); ++i) {
            float a = m_T * 2 + static_cast<float>(i);
            n.Child(i).local_position = {std::cos(a) * 40, std::sin(a) * 40, 0};
            n.Child(i).local_rotation.z = a * 30;
        }
    }

private:
    float m_T = 0;
};

void Build_Play_Scene(host::Engine& e) {
    Node& cam = e.Scene().Create_Child("Camera");
    cam.Add<host::Ui_Camera>();
    Node& root = e.Scene().Create_Child("Play");
    root.Add<host::Sprite>("Background", 720.0f, 1280.0f, host::Palette::Background).order = -10;
    Node& board = root.Create_Child("Board");
    board.local_position = {0, -200, 0};
    board.Add<host::Sprite>("Board", 370.0f, 670.0f, host::Palette::Board).order = -5;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 7; ++c) {
            Node& cell = board.Create_Child("Cell");
            cell.local_position = {-150.0f + 50.0f * static_cast<float>(c),
                                   300.0f - 50.0f * static_cast<float>(r), 0};
            cell.Add<host::Sprite>(Cells[(r * 7 + c * 3) % 5], 50.0f, 50.0f);
        }
    for (int i = 0; i < 15; ++i) {
        Node& cell = root.Create_Child("Piece");
        cell.local_position = {-300.0f + 40.0f * static_cast<float>(i), 200, 0};
        cell.Add<host::Sprite>(Cells[i % 3], 50.0f, 50.0f).order = 2;
        auto& t = cell.Add<host::Tween_Scale>(Vec3{1, 1, 1}, Vec3{1.08f, 1.08f, 1}, 0.6f);
        t.style = host::Tween::Style::Ping_Pong;
        t.Play_Forward();
    }
    const char* monsters[] = {"Character_Circle", "Character_Triangle", "Character_Square"};
    for (int i = 0; i < 3; ++i) {
        Node& m = root.Create_Child("Monster");
        m.local_position = {-220.0f + 220.0f * static_cast<float>(i), 400, 0};
        m.Add<host::Sprite>("Marker", 150.0f, 40.0f, host::Palette::Square).order = 1;
        m.Add<host::Sprite>(monsters[i], 160.0f, 160.0f).order = 2;
    }
    for (int i = 0; i < 100; ++i) {
        Node& fx = root.Create_Child("Effect");
        fx.local_position = {-300.0f + 6.0f * static_cast<float>(i),
                             -100.0f + 3.0f * static_cast<float>(i % 50), 0};
        for (int k = 0; k < 10; ++k)
            fx.Create_Child("P")
                .Add<host::Sprite>(k % 2 ? "Spark" : "Glow", 20.0f, 20.0f, host::Palette::Accent)
                .order = 8;
        fx.Add<Drift>();
        fx.Set_Active(i < 20);
    }
    for (int i = 0; i < 20; ++i) {
        Node& t = root.Create_Child("Text");
        t.local_position = {-300.0f + 30.0f * static_cast<float>(i), 100.0f - 10.0f * static_cast<float>(i),
                            0};
        auto& l = t.Add<host::Label>(i % 2 ? "[b]" + std::to_string(100 + i * 37) + "[/b]"
                                           : "Combo " + std::to_string(i),
                                     30 + i % 3 * 6, host::Color{1, 0.9f, 0.3f, 1});
        l.outline = host::Color{0.4f, 0.1f, 0, 1};
        l.order = 9;
    }
    Node& bar = root.Create_Child("Timer");
    bar.local_position = {0, 560, 0};
    bar.Add<host::Progress_Bar>().value = 0.6f;
    for (int i = 0; i < 2; ++i) {
        Node& b = root.Create_Child("Button");
        b.local_position = {-150.0f + 300.0f * static_cast<float>(i), -590, 0};
        b.Add<host::Sprite>("Button", 220.0f, 80.0f, host::Palette::Circle).order = 3;
        b.Add<host::Button>(220.0f, 80.0f);
        b.Create_Child("L").Add<host::Label>(i ? "Option" : "Pause", 30).order = 4;
    }
}

void Draw_List_Play_Scene(benchmark::State& state) {
    host::Engine e;
    Build_Play_Scene(e);
    host::Canvas canvas;
    e.Frame(1.0f / 60);
    host::Build_Frame(e, canvas, 720, 1280); // glyphs rasterised once, as in any frame after the first
    for (auto _ : state) {
        state.PauseTiming();
        e.Frame(1.0f / 60); // the animation of the frame is not counted, the drawing of it is
        state.ResumeTiming();
        host::Build_Frame(e, canvas, 720, 1280);
        benchmark::DoNotOptimize(canvas.Indices().data());
    }
    state.counters["batches"] = static_cast<double>(canvas.Batches().size());
    state.counters["triangles"] = static_cast<double>(canvas.Triangle_Count());
    state.counters["items"] = static_cast<double>(canvas.Item_Count());
}
BENCHMARK(Draw_List_Play_Scene)->Unit(benchmark::kMillisecond);

void Software_Frame_Play_Scene(benchmark::State& state) {
    host::Engine e;
    Build_Play_Scene(e);
    host::Software_Frame frame(720, 1280);
    e.Frame(1.0f / 60);
    frame.Render(e);
    for (auto _ : state)
        frame.Render(e); // draw list and rasterisation
    state.counters["triangles"] = static_cast<double>(frame.Last_Canvas().Triangle_Count());
}
BENCHMARK(Software_Frame_Play_Scene)->Unit(benchmark::kMillisecond);

// From nothing to the first drawn frame of the gallery: engine, fonts, atlas, scene, one frame drawn in
// software at the design size.
void Startup_To_First_Gallery_Frame(benchmark::State& state) {
    for (auto _ : state) {
        host::Engine e;
        app::Build_Gallery(e);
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
