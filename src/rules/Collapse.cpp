// Clearing runs and collapsing the columns (see Collapse.h for the order).
//
// The collapse handles rows from the bottom up, so every empty cell it fills is filled with its final
// code: each column ends with its filled cells packed at the bottom in their former order. Once the
// upward search of a column finds nothing, nothing is left above, and the column is not searched again.
#include "rules/Collapse.h"

#include <array>

namespace Rules {

namespace {

constexpr int W = Board_Width;

} // namespace

bool Clear_And_Collapse(Board& board, const Check_Result& check, Clear_Result& out) {
    out.Cells.Clear();
    out.Disturbs.Clear();
    out.Moves.Clear();
    out.Shapes_Cleared = false;

    const int n = check.Clear.Size();
    for (int i = 0; i < n; ++i) {
        const int x = check.Clear[i];
        const int v = board[x];
        if (v == Code::Empty) continue; // listed before: a crossing of two runs
        out.Cells.Push({x, v, i == n - 1});
        if (Is_Shape(v)) out.Shapes_Cleared = true;
        board[x] = Code::Empty;
    }

    const int m = check.Disturb.Size();
    for (int i = 0; i < m; ++i) {
        const int x = check.Disturb[i];
        out.Disturbs.Push({x, board[x], i == m - 1});
        board[x] = Code::Empty;
    }

    Collapse(board, &out.Moves);
    return out.Shapes_Cleared;
}

void Collapse(Board& board, Move_List* moves) {
    std::array<bool, W> settled{}; // nothing filled is left above the cells handled so far
    for (int row = Board_Height - 1; row >= 1; --row) {
        for (int col = 0; col < W; ++col) {
            const int to = row * W + col;
            if (settled[static_cast<std::size_t>(col)] || board[to] != Code::Empty) continue;
            int from = to - W;
            while (from >= 0 && board[from] == Code::Empty)
                from -= W;
            if (from < 0) {
                settled[static_cast<std::size_t>(col)] = true;
                continue;
            }
            board[to] = board[from];
            board[from] = Code::Empty;
            if (moves) moves->Push({from, to, board[to]});
        }
    }
}

} // namespace Rules
