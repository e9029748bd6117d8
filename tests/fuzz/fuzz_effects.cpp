// The particle effects reader (assets/effects/Effect.json): a bad file is an Effect_Error naming the file.
#include "Fuzz_Support.h"
#include "platform/fx/Particle_System.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Accepts<host::Effect_Error>([&] { host::Parse_Effects(fuzz::Text(data, size), "Fuzz.json"); },
                                      "Fuzz.json: ");
    return 0;
}
