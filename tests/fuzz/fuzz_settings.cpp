// The player's settings file (Settings.json next to the record), with the round trip: whatever the file
// holds gives settings and throws nothing (a wrong member takes its default), and the settings written
// back are read again unchanged and without a problem.
#include "Fuzz_Support.h"
#include "persist/Player_Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Player_Settings settings;
    std::string written;
    try {
        settings = Settings_From_Json(fuzz::Text(data, size));
        written = Settings_To_Json(settings);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("reading or writing the settings threw: ") + e.what());
    }
    std::string problem;
    if (!(Settings_From_Json(written, &problem) == settings))
        fuzz::Fault("the written settings read back different");
    if (!problem.empty()) fuzz::Fault("the written settings have a problem: " + problem);
    return 0;
}
