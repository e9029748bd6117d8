#pragma once
// One turn's rules without its waits and views, for the bot, the benchmarks and tests: the landing, the
// chain loop (find runs, clear, collapse, again until the board is stable), the combo bonus and the
// dead-line test. The damage step is Hit_Target (Damage.h) on what the turn dealt; the re-targeting and
// the monsters' turn are not part of it.
#include "rules/Board_Codes.h"
#include "rules/Damage.h"
#include "rules/Landing.h"

namespace Rules {

struct Turn_Result {
    Landing_Result Landing; // the drop's rests (empty when the turn had no drop)
    int Runs = 0;           // runs found in the turn: Check_Combo before the bonus
    int Clears = 0;         // checks that found runs, the first one included
    int Bonus = 0;          // Check_Combo after BlockDamage_Calculate_Combo
    Shape_Damage Found;     // the match's Turn_Damage: the damage of the runs alone
    Shape_Damage Dealt;     // what the turn adds to the account: Found plus Bonus on each shape that dealt
    bool Cleared = false;   // the last clear removed a shape cell (the turn then waits before the test)
    bool Lost = false;      // a cell remains in the dead zone
};

// The steps of a turn's chain, the one road of every turn: Resolve_Turn takes them at once, the game's
// turn routine takes them with its waits, bursts and flights in between.
//
// Chain_Check finds the runs of `board`, numbered on from `runs`; each run's damage is credited to the
// shape of its first cell in `found`, and `runs` rises by their number. False when the board is stable.
// Clearing is Clear_And_Collapse (Collapse.h). Chain_End turns the turn's runs into its bonus, hands
// `found` with the bonus to `account` and returns the bonus.
struct Check_Result;
bool Chain_Check(const Board& board, int& runs, Shape_Damage& found, Check_Result& check,
                 const Combo_Scores& score = Default_Combo_Score);
int Chain_End(int runs, const Shape_Damage& found, Shape_Damage& account);

// Whether any cell of rows 0 to Dead_Line - 1 is filled.
bool Dead_Zone_Filled(const Board& board);

// A turn on a board that has just changed (after a landing, or a monster skill that starts one).
Turn_Result Resolve_Turn(Board& board, const Combo_Scores& score = Default_Combo_Score);

// A drop of `piece` at `pivot`, then the turn.
Turn_Result Play_Turn(Board& board, const Piece& piece, int pivot,
                      const Combo_Scores& score = Default_Combo_Score);

} // namespace Rules
