// The landing of a piece, pass by pass (see Landing.h).
//
// In the pass with depth d a falling cell of piece row r tries row r + d: if that cell is empty it moves
// in (leaving row r + d - 1 when d > 0) and rests there if it is the bottom row; if it is filled, the
// cell rests where it stands, in row r + d - 1. So a cell that falls n rows onto the bottom rests in
// pass n + 1, and one that falls n rows onto another cell in pass n + 2.
#include "game/rules/Landing.h"

namespace Rules {

namespace {

constexpr int W = Board_Width;
constexpr int H = Board_Height;

} // namespace

bool Landing::Pass(Board& board, Pass_Steps* steps) {
    ++m_Passes;
    if (steps) steps->Clear();
    for (int i = Piece::Size - 1; i >= 0; --i) {
        const auto ui = static_cast<std::size_t>(i);
        const int code = m_Piece[i];
        if (code == Code::Empty || m_Done[ui]) {
            m_Done[ui] = true;
            continue;
        }
        Fall_Step step;
        step.Piece_Cell = i;
        step.Code = code;
        const int row = i / Piece::Width + m_Depth;
        const int col = m_Pivot + i % Piece::Width;
        if (col < 0 || col >= W || (m_Depth == 0 && board.At(row, col) != Code::Empty)) {
            step.Blocked = true;
            m_Done[ui] = true;
        } else if (row < H && board.At(row, col) == Code::Empty) {
            if (m_Depth > 0) {
                step.Left = Board_Index(row - 1, col);
                board[step.Left] = Code::Empty;
            }
            step.Entered = Board_Index(row, col);
            board[step.Entered] = static_cast<std::uint8_t>(code);
            if (row == H - 1) {
                step.Rest = step.Entered;
                m_Done[ui] = true;
            }
        } else if (row < H) {
            step.Rest = Board_Index(row - 1, col);
            m_Done[ui] = true;
        }
        if (steps) steps->Push(step);
    }
    if (m_Depth < H) ++m_Depth;
    for (bool done : m_Done)
        if (!done) return true;
    return false;
}

Landing_Result Land_Piece(Board& board, const Piece& piece, int pivot) {
    Landing_Result result;
    Landing landing(piece, pivot);
    Pass_Steps steps;
    bool falling = true;
    while (falling) {
        falling = landing.Pass(board, &steps);
        for (const Fall_Step& s : steps) {
            if (s.Rest >= 0) result.Rests.Push({s.Piece_Cell, s.Rest, s.Code, landing.Passes()});
            if (s.Blocked) result.Blocked.Push(s.Piece_Cell);
        }
    }
    result.Passes = landing.Passes();
    return result;
}

} // namespace Rules
