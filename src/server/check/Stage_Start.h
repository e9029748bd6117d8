#pragma once
// Where a run's next stage must start: the match as the game prepares a stage, on the rules alone.
//
// The game prepares a stage in one order (its row, the monsters when they are fresh, the board's fill,
// the preview, the first piece) and every draw comes from the match's generator, so the prepared match
// follows from the match it is prepared on. A run's first stage is prepared on a new game's match whose
// generator is seeded with the run's seed; every later one on the match where the last stage ended: the
// next stage after a win; after a loss a retry (the account emptied, the continue offered again), the
// continue when it was on offer (the account emptied, the monsters kept) or the first stage again.
//
// The one freedom a player has is the time for a piece: the relaxed setting gives twice the stage's. A
// run's first stage may also start in any state of play but a turn's (the screen the game was started
// from: the lobby's pause, a result), which the banner's end replaces.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/Match.h"
#include "server/check/Stage_Tables.h"

namespace Server {

// Stage `index` (from 0) prepared on `m` as the game's Stage_Prepare does; fresh monsters or the ones
// `m` has. The time for a piece is the stage's.
Match Prepare_Stage(Match m, int index, bool fresh, const Stage_Tables& tables);

// The first stage of a run: stage `index` on a new game's match seeded with `seed`.
Match First_Start(std::uint64_t seed, int index, const Stage_Tables& tables);

// How a stage may follow the last one of its run.
enum class Start_Kind { First, Next, Retry, Continue, Back_To_First };
// In words ("a retry"), and as the API names it ("retry").
const char* Start_Kind_Name(Start_Kind kind);
const char* Start_Kind_Word(Start_Kind kind);

struct Allowed_Start {
    Start_Kind kind;
    Match match;
};

// What may follow a stage that ended as `end` (the result applied) after starting as `start`: after a
// win the next stage (none after the last one); after a loss a retry, the continue when `start` still
// had it on offer, and the first stage again.
std::vector<Allowed_Start> Starts_After(const Match& start, const Match& end, bool won,
                                        const Stage_Tables& tables);

// Which of `allowed` the replay's `start` is, the time for a piece being the stage's or twice it;
// nothing when it is none of them.
std::optional<Start_Kind> Match_Start(const Match& start, const std::vector<Allowed_Start>& allowed,
                                      const Stage_Tables& tables);

// Why `start` is none of `allowed`, in a sentence: the nearest one and the first field that differs.
std::string Start_Difference(const Match& start, const std::vector<Allowed_Start>& allowed);

} // namespace Server
