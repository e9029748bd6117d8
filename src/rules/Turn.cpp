// One turn's rules without waits (see Turn.h). The order is Turn_Pass's: every run of every check adds
// to the turn's counters, the bonus comes once at the end, and the dead-line test looks at the board the
// chain has left. Nothing here allocates: the lists live in the objects on the stack.
#include "rules/Turn.h"

#include "rules/Collapse.h"
#include "rules/Runs.h"

namespace Rules {

bool Dead_Zone_Filled(const Board& board) {
    for (int idx = 0; idx < Board_Width * Dead_Line; ++idx)
        if (board[idx] != Code::Empty) return true;
    return false;
}

bool Chain_Check(const Board& board, int& runs, Shape_Damage& found, Check_Result& check,
                 const Combo_Scores& score) {
    Find_Runs(board, runs, check, score);
    for (const Run& run : check.Runs)
        Credit_Damage(found, run.Code, run.Damage);
    runs += check.Runs.Size();
    return !check.Stable();
}

int Chain_End(int runs, const Shape_Damage& found, Shape_Damage& account) {
    const int bonus = Combo_Bonus(runs);
    Add_Turn_Damage(found, bonus, account);
    return bonus;
}

Turn_Result Resolve_Turn(Board& board, const Combo_Scores& score) {
    Turn_Result t;
    Check_Result check;
    Clear_Result clear;
    while (Chain_Check(board, t.Runs, t.Found, check, score)) {
        ++t.Clears;
        t.Cleared = Clear_And_Collapse(board, check, clear);
    }
    t.Bonus = Chain_End(t.Runs, t.Found, t.Dealt);
    t.Lost = Dead_Zone_Filled(board);
    return t;
}

Turn_Result Play_Turn(Board& board, const Piece& piece, int pivot, const Combo_Scores& score) {
    Landing_Result landing = Land_Piece(board, piece, pivot);
    Turn_Result t = Resolve_Turn(board, score);
    t.Landing = landing;
    return t;
}

} // namespace Rules
