// The match in progress (Match.dat next to the record), with the round trip: bytes are refused with a
// Match_Bytes_Error or give a match that writes back and reads again unchanged. The input is read twice:
// as it is, and with its length field and checksum made to agree, so that the fuzzer reaches the fields
// behind the checksum.
#include "Fuzz_Support.h"
#include "persist/Match_Bytes.h"

namespace {

constexpr Match_Expect Expect{0x6675'7a7a'6d61'7463ULL, 201}; // the corpus's tables

std::uint64_t Fnv(std::string_view b) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : b) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

void Read(const std::string& bytes) {
    Match m;
    if (!fuzz::Accepts<Match_Bytes_Error>([&] { m = Match_From_Bytes(bytes, Expect); })) return;
    Match again;
    if (!fuzz::Accepts<Match_Bytes_Error>(
            [&] { again = Match_From_Bytes(Match_To_Bytes(m, Expect.tables_hash), Expect); }))
        fuzz::Fault("a match read was written back as bytes that are refused");
    if (!(again == m)) fuzz::Fault("the match written back read differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(fuzz::Text(data, size));
    Read(bytes);
    constexpr std::size_t Header = 24, Sum = 8;
    if (bytes.size() < Header + Sum || bytes.size() > Max_Match_Bytes) return 0;
    const std::size_t length = bytes.size() - Header - Sum;
    for (int k = 0; k < 4; ++k)
        bytes[20 + static_cast<std::size_t>(k)] = static_cast<char>(length >> (8 * k));
    const std::uint64_t sum = Fnv(std::string_view(bytes).substr(0, Header + length));
    for (int k = 0; k < 8; ++k)
        bytes[Header + length + static_cast<std::size_t>(k)] = static_cast<char>(sum >> (8 * k));
    Read(bytes);
    return 0;
}
