#pragma once
// The whole check of one stage's replay against the run it is sent to: the format, the game's version
// and tables, the start the run must have there, and the playback on the rules. What the server stores
// follows from the verdict alone.
//
// The checks run in order and the first that fails is the verdict, with the line of the replay to blame:
// the text (Replay::Parse, its own line), the version (line 2), the tables (line 3), the stage (line 5),
// the start (line 6), then the records as played (the first one that departs, or the last line when the
// stage does not end). Records after the end are refused too: the game never writes any.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/check/Stage_Start.h"

namespace Server {

// Where a run stands, as the check needs it: before its first stage, the seed and the stage it begins
// at; after one, the last accepted stage's start and end matches (as bytes) and whether it was won, and
// when a monster's skill decided it, the match at its result too (the game may go on from either).
struct Run_State {
    std::uint64_t seed = 0;
    int first_stage = 0; // from 0
    int accepted = 0;    // stages accepted so far
    std::string last_start, last_end, last_end_at_result;
    bool last_won = false;
};

struct Verdict {
    bool accepted = false;
    std::string error;  // why not, one sentence
    int line = 0;       // the replay's line to blame, 0 for none
    bool retry = false; // the server's fault, not the replay's: the same stage may be sent again later
    // When accepted:
    int stage = 0; // from 0
    bool won = false;
    int turns = 0;
    Start_Kind kind = Start_Kind::First;
    std::string start, end;    // the matches as bytes
    std::string end_at_result; // empty unless a skill decided the stage (Check_Outcome::at_result)
};

Verdict Check_Stage(std::string_view text, const Run_State& run, const Stage_Tables& tables);

} // namespace Server
