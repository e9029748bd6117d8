// The scenario file, read as the runner reads it: JSON first (a failure, a syntax error or a number out
// of range, is refused with where it is), then every field checked (a bad one is a Bad_Scenario). Anything
// else escaping would stop the runner with exit 1 and a raw message instead of exit 2 and the field at fault.
#include "Fuzz_Support.h"
#include "app/Scenario_File.h"
#include "base/Json_Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::Json_Failure failure;
    std::optional<nlohmann::json> j;
    try {
        j = host::Parse_Json(fuzz::Text(data, size), failure);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("an exception escaped the JSON reader: ") + e.what());
    }
    if (!j) {
        if (failure.problem.empty()) fuzz::Fault("a JSON failure without a problem");
        return 0;
    }
    // The shipped game has 201 stages.
    fuzz::Accepts<scenario::Bad_Scenario>([&] { scenario::Read_Scenario(*j, 201); });
    return 0;
}
