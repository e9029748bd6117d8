// The save file's reader, with the round trip: a record that it accepts is written back, and what is
// written is read as the same record and written again as the same bytes (an input in the writer's own
// form thus comes back byte for byte; the other forms the reader takes, a reference or other object ids,
// come back in the writer's form). The writer must also take every
// record the reader gives (a record that loads but can never be saved again would be stuck).
#include "Fuzz_Support.h"
#include "persist/Nrbf.h"
#include "persist/Player_Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Player_Property record;
    if (!fuzz::Accepts<nrbf::Error>([&] { record = Player_Property_From_Stream(fuzz::Text(data, size)); }))
        return 0;
    std::string written;
    try {
        written = Player_Property_To_Stream(record);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("an accepted record cannot be written: ") + e.what());
    }
    Player_Property again;
    try {
        again = Player_Property_From_Stream(written);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("the written record is refused: ") + e.what());
    }
    if (!(again == record)) fuzz::Fault("the written record reads back different");
    if (Player_Property_To_Stream(again) != written)
        fuzz::Fault("writing the record twice gives other bytes");
    return 0;
}
