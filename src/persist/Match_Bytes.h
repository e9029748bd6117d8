#pragma once
// A match (rules/Match.h) as bytes and back: the stage in progress exactly as it stands between two
// turns, so that it can be written down and played on later as if nothing had happened.
//
//   Match_To_Bytes(match, Tables_Hash(data))    the bytes of a match played on those tables
//   Match_From_Bytes(bytes, {hash, stages})     the match again, or a Match_Bytes_Error saying why not
//
// Everything of a match is written: the board, the piece with its pivot and guides, the preview, the
// three monster slots with their skill lists and counts, the target, the damage of the turn and the
// account, the scores, the drop limit and the time counted towards it, the state of play, the stage, the
// continue on offer and the generator's state. Nothing else is needed to play the stage on: the stage's
// table row follows from the stage's index, and the views show what the match says.
//
// The layout, every integer little-endian, every float by its bits:
//   "SFMATCH\n"            8 bytes
//   version                u32 (Match_Bytes_Version)
//   tables hash            u64 (Tables_Hash of the tables the match was played on)
//   payload length         u32
//   payload                the fields in the order of Visit_Fields (rules/Match_Fields.h)
//   checksum               u64, FNV-1a of every byte before it
// A reader refuses a file of another version or other tables before it looks at the payload, and any
// file whose checksum, lengths or values do not hold (a byte flipped, a file cut short, a value no game
// can reach). One walk of the fields writes and reads the payload, the walk the hash takes too.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/Match.h"

struct Game_Tables;

inline constexpr std::uint32_t Match_Bytes_Version = 1;
// A match is about a kilobyte; a file longer than this is not one.
inline constexpr std::size_t Max_Match_Bytes = 64 * 1024;

// A hash of both tables as the game read them (every field of every row, in order): a match or a
// replay recorded on other tables would not play the same. The same on every machine and build.
std::uint64_t Tables_Hash(const Game_Tables& data);

class Match_Bytes_Error : public std::runtime_error {
public:
    enum class Kind {
        Damaged,       // not a match: cut short, a byte changed, a value out of range, not ours at all
        Other_Version, // a match of another version of the format
        Other_Tables,  // a match played on other tables
    };
    Match_Bytes_Error(Kind kind, const std::string& what) : std::runtime_error(what), m_Kind(kind) {}
    Kind kind() const { return m_Kind; }

private:
    Kind m_Kind;
};

std::string Match_To_Bytes(const Match& match, std::uint64_t tables_hash);

// What the reader expects: the tables' hash and the number of stages in the stage table.
struct Match_Expect {
    std::uint64_t tables_hash = 0;
    int stages = 1;
};

// The match in `bytes`; throws a Match_Bytes_Error ("byte N: what" for a damaged one).
Match Match_From_Bytes(std::string_view bytes, const Match_Expect& expect);
