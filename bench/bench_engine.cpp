// The engine's own cost: an empty frame, and a frame with many routines and delayed calls waiting.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace {

void Empty_Frame(benchmark::State& state) {
    host::Engine e;
    for (auto _ : state)
        e.Frame(1.0f / 60.0f);
}
BENCHMARK(Empty_Frame);

host::Routine Long_Wait() {
    co_await host::Wait_Seconds(1e9);
}

struct Target : host::Component {
    bool Call(std::string_view, const host::Args&) override { return true; }
};

// 1,000 routines waiting and 100 delayed calls pending, none due: the per-frame scan.
void Frame_With_Waiting_Routines(benchmark::State& state) {
    host::Engine e;
    const int routines = static_cast<int>(state.range(0));
    for (int i = 0; i < routines; ++i)
        host::Let_Run(Long_Wait());
    auto& t = e.Scene().Create_Child("t").Add<Target>();
    for (int i = 0; i < 100; ++i)
        e.Invoke(t, "SetOff", 1e9f);
    for (auto _ : state)
        e.Frame(1.0f / 60.0f);
    // Divide the time by this for the cost of one waiting entry.
    state.counters["waiting"] = static_cast<double>(e.Routines().Waiting());
}
BENCHMARK(Frame_With_Waiting_Routines)->Arg(1000);

// Routines that resume every frame: the cost of a resumption and a new wait.
host::Routine Every_Frame() {
    for (;;)
        co_await host::Next_Frame();
}

void Frame_Resuming_Routines(benchmark::State& state) {
    host::Engine e;
    for (int i = 0; i < 1000; ++i)
        host::Let_Run(Every_Frame());
    for (auto _ : state)
        e.Frame(1.0f / 60.0f);
}
BENCHMARK(Frame_Resuming_Routines);

} // namespace

BENCHMARK_MAIN();
