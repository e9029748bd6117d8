// Keeping the match in progress: what a turn boundary costs the frame, and what the write itself costs.
//
//   Match_Save_Frame_Part   what the frame pays at a turn boundary: the match copied, turned into bytes
//                           and handed to the game's writer, and the writer's finished results taken
//                           (its thread writes meanwhile, as in play)
//   Match_Write_Synced      one whole write as the writer's thread does it: the old file read and checked,
//                           kept as Match.dat.bak (temporary file, fsync, rename, directory fsync), then
//                           the new one written the same way; wall time, syncs included
//   Match_Restore           start-up: the file read, checked and turned back into a match
// The files go to a directory beside the system's temporary directory, on the disk that holds it; the
// match is a full one (every cell, three monsters with four skills each, guides). `file_bytes` is the
// size of Match.dat.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "persist/File_Writer.h"
#include "persist/Match_File.h"
#include "rules/Fill.h"
#include "rules/Match_Rules.h"

namespace {

namespace fs = std::filesystem;

constexpr Match_Expect Expect{0x5eed'7ab1e5ULL, 201};

Match Full_Match() {
    Match m;
    m.Random.Seed(11);
    Rules::Fill_Board(m.Board, 1, m.Random, 4);
    m.Monster_Count = 3;
    for (int k = 0; k < 3; ++k)
        m.Monsters[static_cast<std::size_t>(k)] = {1 + k,         120,          80, {1, 4, 5, 7},
                                                   {3, 2, 10, 4}, {2, 3, 3, 3}, 2,  1};
    Match_Rules::Next_Preview(m, {});
    Match_Rules::Block_Make(m, {});
    m.Stage = 150;
    m.Drop_Limit = 6;
    m.Total_Score = 40000;
    return m;
}

fs::path Bench_Dir() {
    const fs::path dir = fs::temp_directory_path() / "shapefall-bench-match" / "Data" / "Test";
    fs::create_directories(dir);
    return dir;
}

void Match_Save_Frame_Part(benchmark::State& state) {
    const fs::path file = Bench_Dir() / "Match.dat";
    const Match m = Full_Match();
    File_Writer writer;
    for (auto _ : state) {
        Match snapshot = m;
        snapshot.State = Game_State::Game_Playing_BlockSelect;
        Submit_Match_File(writer, file, snapshot, Expect);
        writer.Deliver(); // as each frame does
    }
    writer.Flush();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(Match_Save_Frame_Part)->Unit(benchmark::kMicrosecond);

void Match_Write_Synced(benchmark::State& state) {
    const fs::path file = Bench_Dir() / "Match.dat";
    Match m = Full_Match();
    for (auto _ : state) {
        ++m.Stage_Score; // a new state each time, as each turn brings
        if (!Write_Match_File(file, m, Expect).ok) state.SkipWithError("the write failed");
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(Match_Write_Synced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

void Match_Restore(benchmark::State& state) {
    const fs::path file = Bench_Dir() / "Match.dat";
    Write_Match_File(file, Full_Match(), Expect);
    for (auto _ : state) {
        Match_File_Load load = Restore_Match_File(file, Expect);
        benchmark::DoNotOptimize(load.match);
    }
}
BENCHMARK(Match_Restore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
