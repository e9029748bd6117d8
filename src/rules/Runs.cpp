// Finding runs on a board of codes (see Runs.h for the recording rules).
//
// The one subtle point is the difference between a run that ends at a different cell and one that
// reaches the board's edge: the first is recorded from its first cell and skipped as a whole; the second
// is not recorded while it is longer than five and is met again from the next start cell, one shorter.
#include "rules/Runs.h"

#include <algorithm>

namespace Rules {

namespace {

constexpr int W = Board_Width;
constexpr int H = Board_Height;

void Examine(const Board& board, int idx, Disturb_List& out) {
    if (board[idx] == Code::Disturb) out.Push(static_cast<std::uint8_t>(idx));
}

// The row above a run is looked at unless the run stands in row 0 or in the first row below the dead
// zone (a run there does not reach up into it).
bool Looks_Up(int row) {
    return row != Dead_Line && row > 0;
}

class Recorder {
public:
    Recorder(const Board& board, int combo_before, Check_Result& out, const Combo_Scores& score)
        : m_Board(board), m_Combo(combo_before), m_Out(out), m_Score(score) {}

    void Record(int first, int count, Direction dir) {
        Run run;
        run.First = first;
        run.Count = count;
        run.Dir = dir;
        run.Code = m_Board[first];
        run.Clear_Begin = m_Out.Clear.Size();
        const int stride = dir == Direction::Width ? 1 : W;
        for (int k = 0; k < count; ++k)
            m_Out.Clear.Push(static_cast<std::uint8_t>(first + k * stride));
        run.Combo = ++m_Combo;
        run.Disturb_Begin = m_Out.Disturb.Size();
        Disturb_Check(m_Board, first, count, dir, m_Out.Disturb);
        run.Disturb_Count = m_Out.Disturb.Size() - run.Disturb_Begin;
        run.Damage = Run_Damage(count, m_Score);
        m_Out.Runs.Push(run);
    }

private:
    const Board& m_Board;
    int m_Combo;
    Check_Result& m_Out;
    const Combo_Scores& m_Score;
};

// Length of the run of equal codes from `start`, stepping `stride`, at most `room` cells.
int Run_Length(const Board& board, int start, int stride, int room) {
    const int code = board[start];
    int len = 1;
    while (len < room && board[start + len * stride] == code)
        ++len;
    return len;
}

// One line of the board (a row or a column): `cells` cells from `origin`, `stride` apart.
// `cap_inner` is the most cells a run that ends at a different cell records (5 in a row, all in a
// column).
void Scan_Line(Recorder& rec, const Board& board, int origin, int stride, int cells, int cap_inner,
               Direction dir) {
    int p = 0;
    while (p <= cells - 3) {
        const int start = origin + p * stride;
        if (!Is_Shape(board[start])) {
            ++p;
            continue;
        }
        const int len = Run_Length(board, start, stride, cells - p);
        if (len < 3) {
            ++p;
        } else if (p + len < cells) {
            rec.Record(start, std::min(len, cap_inner), dir);
            p += len;
        } else if (len <= 5) {
            rec.Record(start, len, dir);
            p += len;
        } else {
            ++p;
        }
    }
}

} // namespace

void Find_Runs(const Board& board, int combo_before, Check_Result& out, const Combo_Scores& score) {
    out.Clear.Clear();
    out.Disturb.Clear();
    out.Runs.Clear();
    Recorder rec(board, combo_before, out, score);
    for (int row = 0; row < H; ++row)
        Scan_Line(rec, board, row * W, 1, W, 5, Direction::Width);
    for (int col = 0; col < W; ++col)
        Scan_Line(rec, board, col, W, H, H, Direction::Height);
}

void Disturb_Check(const Board& board, int first, int count, Direction dir, Disturb_List& out) {
    if (first < 0 || first >= Board_Cells || count < 1) return;
    const int row = Board_Row(first);
    const int col = Board_Column(first);
    // A run that would leave the board is no run of this board: nothing to look around.
    if ((dir == Direction::Width ? col : row) + count > (dir == Direction::Width ? W : H)) return;
    if (dir == Direction::Width) {
        if (col > 0) Examine(board, first - 1, out);
        if (col + count - 1 < W - 1) Examine(board, first + count, out);
        if (Looks_Up(row))
            for (int k = 0; k < count; ++k)
                Examine(board, first - W + k, out);
        if (row < H - 1)
            for (int k = 0; k < count; ++k)
                Examine(board, first + W + k, out);
    } else {
        if (col > 0)
            for (int k = 0; k < count; ++k)
                Examine(board, first + k * W - 1, out);
        if (col < W - 1)
            for (int k = 0; k < count; ++k)
                Examine(board, first + k * W + 1, out);
        if (row + count - 1 < H - 1) Examine(board, first + count * W, out);
        if (Looks_Up(row)) Examine(board, first - W, out);
    }
}

} // namespace Rules
