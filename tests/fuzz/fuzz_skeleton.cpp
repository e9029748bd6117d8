// The skeleton data reader (assets/anim/*.json): a bad file is a Skeleton_Error naming the file.
#include "Fuzz_Support.h"
#include "platform/anim/Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Accepts<host::Skeleton_Error>([&] { host::Parse_Skeleton(fuzz::Text(data, size), "Fuzz.json"); },
                                        "Fuzz.json: ");
    return 0;
}
