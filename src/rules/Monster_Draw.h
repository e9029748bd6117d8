#pragma once
// The monsters a stage starts with, drawn from its table row and the match's generator.
//
// A stage fills slots 0 .. Monster_Count - 1, each with a kind drawn from the stage's cumulative
// thresholds, a life drawn above the stage's basic life, and its own copies of the kind's skill lists;
// a kind with skills then draws the skill it prepares first. The order of the draws (kind, life, skill,
// slot after slot) is what makes a seed replay the same monsters, so the game's stage and the server's
// check of a replay both draw here.
#include <vector>

#include "base/Random.h"
#include "rules/Match.h"
#include "rules/Tables.h"

namespace Match_Rules {

// The monster kind for a draw r (0 to 99999): the first kind whose cumulative threshold is at least r,
// kind 0 when none is.
int Monster_Kind(const std::vector<int>& thresholds, int r);

// One slot drawn for a stage of row `row`: its kind, its life (which is also its starting life), its
// skill lists and, for a kind with skills, the skill in preparation with its count from 0.
void Draw_Monster(Monster_Slot& slot, const Game_Tables::Stage_Property& row, const Game_Tables& tables,
                  host::Random& random);

// A stage's fresh monsters: every slot emptied, the target on slot 0, then slots 0 .. m.Monster_Count - 1
// drawn in order from m's generator.
void Draw_Monsters(Match& m, const Game_Tables::Stage_Property& row, const Game_Tables& tables);

} // namespace Match_Rules
