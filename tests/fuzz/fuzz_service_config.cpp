// The deployment settings (config/services.json): a bad or missing setting is refused with the file and
// the key ("config/services.json: <key>: <problem>").
#include "Fuzz_Support.h"
#include "services/Service_Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Accepts<std::runtime_error>(
        [&] {
            Service_Config::Parse(std::string(fuzz::Text(data, size)), "config/services.json",
                                  std::filesystem::temp_directory_path());
        },
        "config/services.json: ");
    return 0;
}
