// Tokens, ids and their comparison (see Secrets.h).
#include "server/service/Secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "persist/Replay_Format.h"

namespace Server {

namespace {

constexpr const char* Hex = "0123456789abcdef";

// getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from `done` until the buffer is full.
void Fill_Random(unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("the system gives no random bytes");
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string Random_Hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    Fill_Random(raw.data(), raw.size());
    std::string s;
    for (unsigned char c : raw) {
        // High half first: the byte 0xa7 becomes "a7".
        s += Hex[c >> 4];
        s += Hex[c & 15];
    }
    return s;
}

// Clearing the top bit keeps the number positive as a signed key. Zero is drawn again, which
// matches Parse_Id refusing it.
std::int64_t Random_Id() {
    for (;;) {
        unsigned char raw[8];
        Fill_Random(raw, sizeof raw);
        std::uint64_t v = 0;
        for (unsigned char c : raw)
            v = v << 8 | c;
        v &= 0x7fffffffffffffffull;
        if (v != 0) return static_cast<std::int64_t>(v);
    }
}

std::string New_Token() {
    return Random_Hex(32);
}

// The result is 32 raw bytes, not hex, and may contain zero bytes, so it must be handled with its
// length.
std::string Secret_Hash(std::string_view secret) {
    const Digest d = Sha256(secret);
    return std::string(d.begin(), d.end());
}

bool Same_Secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // volatile keeps the compiler from ending the loop at the first difference.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string Id_Text(std::int64_t id) {
    return Replay::Hex64(static_cast<std::uint64_t>(id));
}

// Uppercase digits, zero and values with the top bit set are refused; `id` is written only on
// success.
bool Parse_Id(std::string_view text, std::int64_t& id) {
    if (text.size() != 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    if (v == 0 || v > 0x7fffffffffffffffull) return false;
    id = static_cast<std::int64_t>(v);
    return true;
}

} // namespace Server
