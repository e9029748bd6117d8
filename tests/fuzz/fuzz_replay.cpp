// A replay (a file a player attaches to a report, read by `shapefall replay`), with the round trip: a
// text is refused with a Format_Error saying at which line, or gives a replay whose header and records,
// written again as the game writes them, read back the same.
#include "Fuzz_Support.h"
#include "persist/Replay_Format.h"

namespace {

bool Same(const Replay::Record& a, const Replay::Record& b) {
    return a.Same_Event(b) && a.frame == b.frame;
}

bool Same(const Replay::Header& a, const Replay::Header& b) {
    return a.game_version == b.game_version && a.tables_hash == b.tables_hash && a.seed == b.seed &&
           a.stage == b.stage && a.fresh == b.fresh && a.start == b.start;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > Replay::Max_Replay_Bytes) return 0; // the tool reads no more than this
    const std::string_view text = fuzz::Text(data, size);
    Replay::File file;
    if (!fuzz::Accepts<Replay::Format_Error>([&] { file = Replay::Parse(text); }, "line ")) return 0;
    std::string again = Replay::Header_Text(file.header);
    for (const Replay::Record& r : file.records)
        again += Replay::Record_Line(r);
    Replay::File back;
    if (!fuzz::Accepts<Replay::Format_Error>([&] { back = Replay::Parse(again); }, "line "))
        fuzz::Fault("a replay read was written again as a text that is refused");
    if (!Same(back.header, file.header) || back.records.size() != file.records.size())
        fuzz::Fault("the replay written again reads differently");
    for (std::size_t k = 0; k < file.records.size(); ++k) {
        if (!Same(back.records[k], file.records[k]))
            fuzz::Fault("record " + std::to_string(k) + " written again reads differently");
        (void)Replay::Describe(file.records[k]);
    }
    return 0;
}
