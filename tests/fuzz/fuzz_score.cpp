// The music and sound scores (assets/audio/*.json), read and rendered: a bad score is a Score_Error naming
// the file. A score that asks for more sound than a game needs must be refused too, not rendered: the
// fuzzer's memory and time limits (scripts/fuzz) catch one that is not.
#include "Fuzz_Support.h"
#include "platform/audio/Synth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Accepts<host::Score_Error>([&] { host::Render_Score(fuzz::Text(data, size), "Fuzz.json"); },
                                     "Fuzz.json: ");
    return 0;
}
