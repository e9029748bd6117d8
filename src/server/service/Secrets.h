#pragma once
// The secrets of the server: new tokens and ids from the system's random source, and the comparison of
// kept hashes that takes the same time whatever the bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/service/Sha256.h"

namespace Server {

// `bytes` random bytes from getrandom(2), as lowercase hex. Throws when the system gives none.
std::string Random_Hex(std::size_t bytes);
// A random id: a positive 63-bit number (the databases' signed 64-bit keys).
std::int64_t Random_Id();

// A token of 256 random bits: 64 hex digits.
std::string New_Token();
// What the server keeps of a token or a key: its SHA-256, as the bytes of a string.
std::string Secret_Hash(std::string_view secret);

// Equal in a time that depends only on the lengths.
bool Same_Secret(std::string_view a, std::string_view b);

// An id as the API writes it (16 lowercase hex digits) and back; nothing when `text` is not one.
std::string Id_Text(std::int64_t id);
bool Parse_Id(std::string_view text, std::int64_t& id);

} // namespace Server
