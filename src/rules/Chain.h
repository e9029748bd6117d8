#pragma once
// A turn's chain on a board of codes: the runs are found, cleared, and the columns collapse, again and
// again until the board is stable (a collapse may form new runs: a chain, still the same turn). Then the
// number of the turn's runs becomes a combo bonus on each shape that dealt damage, and the dead line is
// tested on the board the chain has left.
//
// Chain is that loop as steps, the one order of it: the match's turn (rules/Turn.h) takes its steps
// with the bursts, flights and waits in between; Resolve_Turn and Play_Turn take them at once for the
// bot, the benchmarks and tests (the damage step, the re-targeting and the monsters' turn belong to the
// match's turn, not here). Nothing here allocates: the lists live in the objects.
#include "rules/Board_Codes.h"
#include "rules/Collapse.h"
#include "rules/Damage.h"
#include "rules/Landing.h"
#include "rules/Runs.h"

namespace Rules {

class Chain {
public:
    enum class Step {
        Runs_Found, // Check() lists the runs of the board; the next step clears them
        Cleared,    // Clear() says what was cleared and how the columns fell; the next step looks again
        Stable,     // the board holds no run (Check() is empty): the chain is over
    };

    // The next step on `board`. A check numbers its runs on from `runs` and credits each run's damage to
    // the shape of its first cell in `found`; `runs` rises by their number. After Stable the chain starts
    // again from a check.
    Step Next(Board& board, int& runs, Shape_Damage& found, const Combo_Scores& score = Default_Combo_Score);

    const Check_Result& Check() const { return m_Check; }
    const Clear_Result& Clear() const { return m_Clear; }
    int Clears() const { return m_Clears; }    // checks that found runs
    bool Cleared() const { return m_Cleared; } // the last clear removed a shape cell

private:
    Check_Result m_Check;
    Clear_Result m_Clear;
    bool m_Clear_Next = false; // runs were found: the next step clears them
    int m_Clears = 0;
    bool m_Cleared = false;
};

// The chain's end: the turn's runs become its bonus (returned), and `found` with the bonus goes into
// `account`, the damage waiting for the target.
int Chain_End(int runs, const Shape_Damage& found, Shape_Damage& account);

// Whether any cell of rows 0 to Dead_Line - 1 is filled.
bool Dead_Zone_Filled(const Board& board);

struct Turn_Result {
    Landing_Result Landing; // the drop's rests (empty when the turn had no drop)
    int Runs = 0;           // runs found in the turn: Check_Combo before the bonus
    int Clears = 0;         // checks that found runs, the first one included
    int Bonus = 0;          // Check_Combo after the chain's end
    Shape_Damage Found;     // the match's Turn_Damage: the damage of the runs alone
    Shape_Damage Dealt;     // what the turn adds to the account: Found plus Bonus on each shape that dealt
    bool Cleared = false;   // the last clear removed a shape cell (the turn then waits before the test)
    bool Lost = false;      // a cell remains in the dead zone
};

// The chain of a board that has just changed (after a landing, or a monster skill that starts one), its
// end and the dead-line test.
Turn_Result Resolve_Turn(Board& board, const Combo_Scores& score = Default_Combo_Score);

// A drop of `piece` at `pivot`, then the chain.
Turn_Result Play_Turn(Board& board, const Piece& piece, int pivot,
                      const Combo_Scores& score = Default_Combo_Score);

} // namespace Rules
