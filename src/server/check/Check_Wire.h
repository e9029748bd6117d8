#pragma once
// What goes between the server and a checker process over their pipes: a request (the run's state and
// the replay's text) and its verdict, each one frame: a length (u32, little-endian) and that many bytes.
// Inside, integers are u64 little-endian and strings a length and their bytes. A frame that does not
// read back whole is refused: the peer is not a checker (or has died half-way).
#include <optional>
#include <string>
#include <string_view>

#include "server/check/Stage_Check.h"

namespace Server::Wire {

// The largest frame either side sends or takes: a replay, its state and some room.
constexpr std::size_t Max_Frame = 1u << 20;

std::string Request(std::string_view text, const Run_State& run);
bool Read_Request(std::string_view frame, std::string& text, Run_State& run);

std::string Answer(const Verdict& v);
bool Read_Answer(std::string_view frame, Verdict& v);

// Whole frames over a file descriptor, retrying short reads and writes and signals. False when the
// other end has gone (or sent a frame over Max_Frame).
bool Write_Frame(int fd, std::string_view payload);
bool Read_Frame(int fd, std::string& payload);

} // namespace Server::Wire
