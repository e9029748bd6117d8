// The games server's client: what it costs the game's frame. Everything that waits (the network, the
// disk's syncs) is on threads of its own; these are the parts that run in the frame.
//
//   Report_Stage        a finished stage reported: its replay read from the file the game wrote (the
//                       regression replay every-skill.replay, 8 KB, from the page cache), its header read,
//                       the outbox's item and the account's state made and handed to the game's writer
//                       (threaded, as in the game: the syncs run on its thread, not here)
//   Poll_Idle           the client's part of a frame when nothing is to be sent
//   Poll_Backing_Off    the same with 1000 reports waiting and the server out of reach, between two tries
//   Poll_Answer         a frame in which an answer comes: the stage's answer read, the state saved (handed
//                       over), the item's file removed (handed over), the next item read from its file
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/Files.h"
#include "persist/File_Writer.h"
#include "platform/Engine.h"
#include "services/Server_Games_Service.h"
#include "support/Fake_Games_Server.h"
#include "support/Temp_Dir.h"

namespace {

const std::filesystem::path Replay = SHAPEFALL_SOURCE_DIR "/tests/replays/every-skill.replay";

struct Client {
    Temp_Dir dir;
    host::Engine engine;
    Fake_Games_Server server;
    File_Writer writer;
    double now = 0;
    std::unique_ptr<Server_Games_Service> service;

    Client() {
        server.keep_requests = false;
        Server_Options o;
        o.server = "http://games.bench:8090";
        o.data_dir = dir.Path();
        o.spare_runs = false;
        o.clock = [this] { return now; };
        o.http_send = std::make_unique<Fake_Http>(server);
        o.http_read = std::make_unique<Fake_Http>(server);
        service = std::make_unique<Server_Games_Service>(std::move(o));
        service->Use_Writer(&writer);
        service->Initialize();
        service->Authenticate(nullptr);
        engine.Frame(0.016f);
        for (int i = 0; i < 10; ++i)
            service->Poll(); // the account
        writer.Flush();
    }
};

void Report_Stage(benchmark::State& state) {
    auto fresh = [] {
        auto c = std::make_unique<Client>();
        c->server.down = true;
        c->service->Begin_Run(0);
        return c;
    };
    std::unique_ptr<Client> c = fresh();
    const std::string end_match(1200, 'm'); // about a match's bytes
    int reported = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->service->Report_Stage(Replay, end_match, 1, true));
        if (++reported % 2000 == 0) { // the outbox is bounded: a fresh client's now and then
            state.PauseTiming();
            c->writer.Flush();
            c = fresh();
            state.ResumeTiming();
        }
    }
    state.counters["replay_bytes"] = static_cast<double>(std::filesystem::file_size(Replay));
    c->writer.Flush();
}
BENCHMARK(Report_Stage)->Unit(benchmark::kMicrosecond);

void Poll_Idle(benchmark::State& state) {
    Client c;
    for (auto _ : state)
        c.service->Poll();
}
BENCHMARK(Poll_Idle)->Unit(benchmark::kNanosecond);

void Poll_Backing_Off(benchmark::State& state) {
    Client c;
    c.server.down = true;
    for (int i = 0; i < 1000; ++i)
        c.service->Queue_Event("r7k2qa", 0);
    c.writer.Flush();
    c.service->Poll(); // the first try, which fails: the back-off holds the rest
    c.service->Poll();
    for (auto _ : state)
        c.service->Poll();
    state.counters["waiting"] = static_cast<double>(c.service->Outbox_Size());
}
BENCHMARK(Poll_Backing_Off)->Unit(benchmark::kNanosecond);

void Poll_Answer(benchmark::State& state) {
    Client c;
    c.service->Begin_Run(0);
    for (auto _ : state) {
        state.PauseTiming();
        c.service->Report_Stage(Replay, "m", 1, true);
        c.service->Poll(); // the stage goes (the run went before)
        state.ResumeTiming();
        c.service->Poll(); // its answer comes
        state.PauseTiming();
        c.writer.Flush();
        c.writer.Deliver();
        state.ResumeTiming();
    }
}
BENCHMARK(Poll_Answer)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
