// The chain as steps (see Chain.h). Every run of every check adds to the turn's counters, the bonus
// comes once at the end, and the dead-line test looks at the board the chain has left.
#include "rules/Chain.h"

namespace Rules {

Chain::Step Chain::Next(Board& board, int& runs, Shape_Damage& found, const Combo_Scores& score) {
    if (m_Clear_Next) {
        m_Clear_Next = false;
        ++m_Clears;
        m_Cleared = Clear_And_Collapse(board, m_Check, m_Clear);
        return Step::Cleared;
    }
    Find_Runs(board, runs, m_Check, score);
    for (const Run& run : m_Check.Runs)
        Credit_Damage(found, run.Code, run.Damage);
    runs += m_Check.Runs.Size();
    if (m_Check.Stable()) return Step::Stable;
    m_Clear_Next = true;
    return Step::Runs_Found;
}

int Chain_End(int runs, const Shape_Damage& found, Shape_Damage& account) {
    const int bonus = Combo_Bonus(runs);
    Add_Turn_Damage(found, bonus, account);
    return bonus;
}

bool Dead_Zone_Filled(const Board& board) {
    for (int idx = 0; idx < Board_Width * Dead_Line; ++idx)
        if (board[idx] != Code::Empty) return true;
    return false;
}

Turn_Result Resolve_Turn(Board& board, const Combo_Scores& score) {
    Turn_Result t;
    Chain chain;
    while (chain.Next(board, t.Runs, t.Found, score) != Chain::Step::Stable) {
    }
    t.Clears = chain.Clears();
    t.Cleared = chain.Cleared();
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
