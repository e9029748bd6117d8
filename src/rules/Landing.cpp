// Falling cells, pass by pass (see Landing.h).
//
// In the pass with depth d a falling cell with start row s tries row s + d: if that cell is empty it moves
// in (leaving row s + d - 1 when d > 0) and rests there if it is the bottom row; if it is filled, the cell
// rests where it stands, in row s + d - 1. So a cell that falls n rows onto the bottom rests in pass
// n + 1, and one that falls n rows onto another cell in pass n + 2.
#include "rules/Landing.h"

namespace Rules {

namespace {

constexpr int W = Board_Width;
constexpr int H = Board_Height;

} // namespace

bool Cell_Fall::Pass(Board& board, Pass_Steps* steps) {
    ++m_Passes;
    if (steps) steps->Clear();
    bool falling = false;
    for (int k = 0; k < m_Cells.Size(); ++k) {
        bool& done = m_Done[static_cast<std::size_t>(k)];
        if (done) continue;
        const Falling_Cell& cell = m_Cells[k];
        Fall_Step step;
        step.Id = cell.Id;
        step.Code = cell.Code;
        const int row = cell.Start_Row + m_Depth;
        const int col = cell.Column;
        if (col < 0 || col >= W || row < 0 || (m_Depth == 0 && board.At(row, col) != Code::Empty)) {
            step.Blocked = true;
            done = true;
        } else if (row < H && board.At(row, col) == Code::Empty) {
            if (m_Depth > 0) {
                step.Left = Board_Index(row - 1, col);
                board[step.Left] = Code::Empty;
            }
            step.Entered = Board_Index(row, col);
            board[step.Entered] = static_cast<std::uint8_t>(cell.Code);
            if (row == H - 1) {
                step.Rest = step.Entered;
                done = true;
            }
        } else if (row < H) {
            step.Rest = Board_Index(row - 1, col);
            done = true;
        }
        falling = falling || !done;
        if (steps) steps->Push(step);
    }
    if (m_Depth < H) ++m_Depth;
    return falling;
}

Landing::Landing(const Piece& piece, int pivot) {
    for (int i = Piece::Size - 1; i >= 0; --i)
        if (piece[i] != Code::Empty) Add({i, i / Piece::Width, pivot + i % Piece::Width, piece[i]});
}

Landing_Result Fall_All(Board& board, Cell_Fall& fall) {
    Landing_Result result;
    Pass_Steps steps;
    bool falling = true;
    while (falling) {
        falling = fall.Pass(board, &steps);
        for (const Fall_Step& s : steps) {
            if (s.Rest >= 0) result.Rests.Push({s.Id, s.Rest, s.Code, fall.Passes()});
            if (s.Blocked) result.Blocked.Push(s.Id);
        }
    }
    result.Passes = fall.Passes();
    return result;
}

Landing_Result Land_Piece(Board& board, const Piece& piece, int pivot) {
    Landing landing(piece, pivot);
    return Fall_All(board, landing);
}

Landing_Result Drop_Cells(Board& board, const int* columns, const int* codes, int count) {
    Cell_Fall fall;
    for (int k = 0; k < count; ++k)
        fall.Add({k, Dead_Line, columns[k], codes[k]});
    return Fall_All(board, fall);
}

} // namespace Rules
