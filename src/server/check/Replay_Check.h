#pragma once
// A stage's replay played back on the rules alone: the match value and Match_Rules, no controller, no
// views, no waits. It gives what the game's own playback (app/Replay_Playback.h) gives, the same result,
// the same final match and the same first line that departs, in a small part of its time.
//
// The game between two turns changes nothing but what the inputs change and the drop timer's count of
// fixed steps; a turn, once the piece is dropped, is Match_Rules::Drop_Turn. So the playback counts the
// steps as the drop timer does (in floats, as it adds them), gives each recorded input when the count
// has reached the input's steps, drops the piece when the count reaches the time for a piece, and after
// each turn holds what the game would write (the hand-over with the match's hash, or the end) against
// the file's next record.
//
// The subtle point is the order within a fixed step, which is the controller's: first every input the
// count has reached, then the timer's test. A change of the time for a piece acts whenever the count is
// at its steps, during a turn too (the count is then 0), as the game's feed gives it.
#include <optional>
#include <string>

#include "persist/Replay_Format.h"
#include "rules/Match.h"
#include "server/check/Stage_Tables.h"

namespace Server {

struct Check_Outcome {
    enum class Result { Win, Lose, Unfinished };
    Result result = Result::Unfinished;
    Match end; // the match where the playback stopped
    // When a monster's skill decided the stage: the match at the result, before that monster drew its
    // next skill (the end's hash is of this one; the game may also go on to the next stage from it).
    std::optional<Match> at_result;
    std::optional<std::string> departure; // the first line that departs and how; nothing when all held
    int line = 0;                         // that line (from 1), 0 when no one line departs
    int turns = 0;                        // pieces handed back and the end
    int inputs = 0;
    bool trailing = false; // records follow the end (the game never writes any)
};

// Plays `file`'s records on `start` (the replay's start, already read).
Check_Outcome Play_Replay(const Replay::File& file, const Match& start, const Stage_Tables& tables);

const char* Result_Name(Check_Outcome::Result result);

} // namespace Server
