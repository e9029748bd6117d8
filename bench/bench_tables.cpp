// Start-up's data costs: both shipped tables read from disk and checked, and the player record encoded,
// decoded, and saved the way the game saves it (temporary file, fsync, rename, directory fsync, backup).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "data/GM_DataLoad.h"
#include "persist/Player_Stream.h"
#include "persist/Save_File.h"
#include "platform/Resources.h"
#include "rules/Table_Check.h"

namespace {

void Tables_Loaded_And_Checked(benchmark::State& state) {
    host::Resources resources(host::Resources::Find_Asset_Root());
    std::size_t rows = 0;
    for (auto _ : state) {
        GM_DataLoad data;
        data.AssetDataLoad(resources);
        Check_Playable(data);
        rows = data.Stage_PropertyList.size() + data.Tile_PropertyList.size();
        benchmark::DoNotOptimize(data.Stage_PropertyList.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(Tables_Loaded_And_Checked)->Unit(benchmark::kMicrosecond);

Player_Property Sample_Record() {
    Player_Property r;
    r.Name = "Player One";
    r.Level_Max = 120;
    r.Level_Continued_Current = 119;
    r.Score_Max = 4321;
    r.Tutorial_Idx = "Tutorial_Idx_01";
    return r;
}

void Record_Encoded_And_Decoded(benchmark::State& state) {
    const Player_Property r = Sample_Record();
    for (auto _ : state) {
        std::string bytes = Player_Property_To_Stream(r);
        Player_Property back = Player_Property_From_Stream(bytes);
        benchmark::DoNotOptimize(back.Level_Max);
    }
}
BENCHMARK(Record_Encoded_And_Decoded);

// One save as the game makes it, on the file system of the temporary directory.
void Save_Written_And_Synced(benchmark::State& state) {
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shapefall-bench-" + std::to_string(rd()));
    const std::filesystem::path file = dir / "PlayerData.dat";
    Player_Property r = Sample_Record();
    for (auto _ : state) {
        ++r.Score_Max;
        host::File_Result written = Write_Player_File(file, r);
        if (!written.ok) {
            state.SkipWithError(written.error.c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(Save_Written_And_Synced)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
