#pragma once
// SHA-256 (FIPS 180-4), for the tokens and keys the server keeps only as hashes, and the replays' digests.
#include <array>
#include <cstdint>
#include <string_view>

namespace Server {

using Digest = std::array<std::uint8_t, 32>;
Digest Sha256(std::string_view data);

} // namespace Server
