#pragma once
// A replay: one stage as it was played, written down as it happens, in text so that it can be appended
// to line by line and read in a bug report.
//
// A header, then one line per record:
//
//   shapefall replay 1                 the format and its version
//   game 1.0.0                         the game's version
//   tables 5be1f1d0a3c4e2b7            the hash of the tables it was played on
//   seed 1                             the seed the game was started with
//   stage 17 fresh                     the stage's index; "fresh" monsters, or "kept" (a continue)
//   start 5346...                      the match when the stage was prepared, its bytes in hex
//   i 412 35 Left key                  an input: frame, steps, what, where from
//   l 980 12 20                        the time for a piece changed (the relaxed setting): frame, steps, s
//   t 1210 9f86d081884c7d65            the piece handed to the player: frame, hash of the match
//   k 1210 9f86d081884c7d65            the match kept for a resume (Match.dat): frame, its hash
//   r 1210 9f86d081884c7d65            play resumed here after an interruption: the match loaded
//   e 3011 win 9f86d081884c7d65        the end: frame, win or lose, hash of the final match
//
// The frame counts the frames since the stage was prepared (in the process that played it). The steps
// are the fixed steps the drop timer had counted for the piece in hand when the input acted: with the
// order of the records, they say exactly where in the stage each input came, whatever the frame rate,
// and are what a playback goes by. What an input is: a piece command (Left, Right, Rotation, Down) or
// aiming at a monster (Target0, Target1, Target2, by slot); where it came from: a key, a touch, the drop
// timer, or a command of a tool (the bot, a script).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Command.h"

namespace Replay {

inline constexpr int Format_Version = 1;
// A replay of the longest stage the bot plays is some tens of kilobytes; a file beyond this is not one.
inline constexpr std::size_t Max_Replay_Bytes = 8u << 20;

// An input: a piece command or aiming at a monster, recorded by its name.
using Act = Rules::Command;
enum class Origin { Key, Touch, Timer, Command };

struct Header {
    std::string game_version;
    std::uint64_t tables_hash = 0;
    std::uint64_t seed = 0;
    int stage = 0;
    bool fresh = true; // the stage's monsters were set up anew (false: kept from the stage lost)
    std::string start; // the match at the stage's start, as its bytes (persist/Match_Bytes.h)
};

struct Record {
    enum class Kind { Input, Limit, Turn, Resume, Kept, End };
    Kind kind = Kind::Input;
    std::int64_t frame = 0;
    int steps = 0;               // Input, Limit
    Act act = Act::Left;         // Input
    Origin origin = Origin::Key; // Input
    float limit = 0;             // Limit: the new time for a piece, in seconds
    std::uint64_t hash = 0;      // Turn, Resume, Kept, End
    bool win = false;            // End

    // Equal as a playback checks them: everything but the frame.
    bool Same_Event(const Record& other) const;
};

struct File {
    Header header;
    std::vector<Record> records;
    int header_lines = 6; // the line (from 1) of records[k] is header_lines + 1 + k
};

// Why a text is not a replay: the line (from 1) and what is wrong with it.
class Format_Error : public std::runtime_error {
public:
    Format_Error(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), m_Line(line) {}
    int line() const { return m_Line; }

private:
    int m_Line;
};

std::string Header_Text(const Header& header);
// One record's line, with its line feed.
std::string Record_Line(const Record& record);
// What a record says, in a few words ("Left by key at step 35", "the piece handed over").
std::string Describe(const Record& record);

// The whole text; throws Format_Error. A last line cut short (the game stopped in the middle of writing
// it) is left out rather than refused.
File Parse(std::string_view text);

const char* Origin_Name(Origin origin);
std::string Hex64(std::uint64_t value);

} // namespace Replay
