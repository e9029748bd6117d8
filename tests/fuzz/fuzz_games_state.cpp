// The games service's state file (games_service.json in the data directory), loaded as the service loads
// it at start-up: whatever the file holds, loading returns a state (a damaged file costs its contents, never
// the game) and throws nothing. The file lies in a directory of this process's own, emptied before every
// input, since loading may set a damaged file aside next to it.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Fuzz_Support.h"
#include "base/Log.h"
#include "services/Local_Services.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const host::Log::Capture quiet; // the warnings of a bad file, kept off the fuzzer's output
    static const fs::path dir =
        fs::temp_directory_path() / ("shapefall-fuzz-games-state-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "games_service.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        Load_Local_Games_State(file);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("loading the state threw: ") + e.what());
    }
    return 0;
}
