// The choices of the monsters' skills (see Skills.h). The subtle point is the order of the draws: a scan
// draws for every shape cell it visits, before it knows whether the cell can still be taken, and stops
// only once the last cell has been taken; a column draw repeats until the column is new. Changing either
// order changes every later draw of the game.
#include "rules/Skills.h"

#include <algorithm>

namespace Rules {

namespace {

// Short names for the board's seven columns and thirteen rows, so an index runs from 0 to 90.
constexpr int W = Board_Width;
constexpr int H = Board_Height;

// Obstacles are passed over, so the row returned may lie below one. Callers test for a negative
// result before they build an index from it.
int Top_Shape(const Board& board, int column) {
    for (int row = 0; row < H; ++row)
        if (Is_Shape(board.At(row, column))) return row;
    return -1;
}

bool Contains(const Fixed_List<int, Max_Drop_Columns>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// At least one column must still be free, or the loop never ends. The callers keep to this through
// Drop_Column_Count: their last draw sees at most six columns taken.
int Draw_New_Column(const Fixed_List<int, Max_Drop_Columns>& taken, host::Random& random) {
    int c = random.Range(0, W);
    while (Contains(taken, c))
        c = random.Range(0, W);
    return c;
}

} // namespace

Skill_Cells Pick_From_Top(const Board& board, int power, host::Random& random) {
    Skill_Cells out;
    for (int i = 0; i < Board_Cells; ++i) {
        if (!Is_Shape(board[i])) continue;
        const int draw = random.Range(0, 100);
        // The draw is made before this test, so a cell costs the same whether or not it is taken.
        // With power 0 the size test fails each time and the break is never reached, so the scan
        // runs to the end.
        if (draw <= 74 && out.Size() < power) {
            out.Push(i);
            if (out.Size() == power) break;
        }
    }
    return out;
}

Skill_Cells Column_Tops(const Board& board) {
    Skill_Cells out;
    for (int c = 0; c < W; ++c) {
        const int row = Top_Shape(board, c);
        if (row >= 0) out.Push(Board_Index(row, c));
    }
    return out;
}

Skill_Cells Highest_Tops(const Board& board, int power) {
    Skill_Cells tops = Column_Tops(board);
    // Indices run row by row, so plain ascending order is highest first, then leftmost: row 5,
    // column 2 (index 37) sorts before row 6, column 0 (index 42).
    std::sort(&tops[0], &tops[0] + tops.Size());
    Skill_Cells out;
    for (int k = 0; k < tops.Size() && k < power; ++k)
        out.Push(tops[k]);
    return out;
}

int Preview_Reach(int power) {
    return std::clamp(power, 0, Preview::Size);
}

Recolour Pick_From_Bottom(const Board& board, int power, host::Random& random) {
    Recolour out;
    for (int i = Board_Cells - 1; i >= 1; --i) {
        if (!Is_Shape(board[i])) continue;
        const int draw = random.Range(0, 100);
        if (draw <= 14 && out.Cells.Size() < power) {
            out.Cells.Push(i);
            // The upper end of Range is exclusive, hence the + 1 that lets an obstacle come out.
            // This second draw happens only for a cell that is taken, so Cells and Codes keep the
            // same length.
            out.Codes.Push(random.Range(Code::Circle, Code::Disturb + 1));
            if (out.Cells.Size() == power) break;
        }
    }
    return out;
}

// One draw only, whatever the column holds: Column is set even when Cells stays empty.
Column_Pick Lowest_In_Column(const Board& board, int power, host::Random& random) {
    Column_Pick out;
    out.Column = random.Range(0, W);
    for (int row = H - 1; row >= 1 && out.Cells.Size() < power; --row)
        if (Is_Shape(board.At(row, out.Column))) out.Cells.Push(Board_Index(row, out.Column));
    return out;
}

Skill_Cells Column_Run_From_Top(const Board& board, int power, host::Random& random) {
    Skill_Cells out;
    // Earlier columns are not remembered, so an empty column can be drawn again and uses up
    // another attempt.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int c = random.Range(0, W);
        const int r = Top_Shape(board, c);
        if (r < 0) continue;
        out.Push(Board_Index(r, c));
        // k counts rows, not cells taken: with power 3 and the top shape in row 5, an obstacle in
        // row 6 leaves just rows 5 and 7. The second test stops the run at the bottom row.
        for (int k = 1; k < power && r + k < H; ++k)
            if (Is_Shape(board.At(r + k, c))) out.Push(Board_Index(r + k, c));
        break;
    }
    return out;
}

// The upper limit is also the capacity of the lists in Skill_Drop and what lets Draw_New_Column
// finish.
int Drop_Column_Count(int power) {
    return std::clamp(power, 0, Max_Drop_Columns);
}

Skill_Drop Obstacle_Row() {
    Skill_Drop out;
    for (int c = 0; c < W; ++c) {
        out.Columns.Push(c);
        out.Codes.Push(Code::Disturb);
    }
    return out;
}

Skill_Drop Obstacles_In_Columns(int power, host::Random& random) {
    Skill_Drop out;
    const int n = Drop_Column_Count(power);
    for (int k = 0; k < n; ++k) {
        // The output list doubles as the list of taken columns, so each column must be pushed
        // before the next one is drawn.
        out.Columns.Push(Draw_New_Column(out.Columns, random));
        out.Codes.Push(Code::Disturb);
    }
    return out;
}

int Landing_Cell(const Board& board, int column) {
    for (int row = H - 1; row >= Dead_Line + 1; --row)
        if (board.At(row, column) == Code::Empty) return Board_Index(row, column);
    return -1;
}

// An empty neighbour is listed too, but its code equals no candidate and so strikes nothing out.
int Unmatched_Code(const Board& board, int landing, host::Random& random) {
    const int row = Board_Row(landing);
    const int col = Board_Column(landing);
    Fixed_List<int, 3> neighbours;
    if (col > 0) neighbours.Push(board.At(row, col - 1));
    if (col < W - 1) neighbours.Push(board.At(row, col + 1));
    if (row < H - 1) neighbours.Push(board.At(row + 1, col));

    Fixed_List<int, 4> candidates;
    for (int code = Code::Circle; code <= Code::Disturb; ++code)
        candidates.Push(code);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The position is drawn in the shrunken list, so its order matters. With neighbours 1 and
        // 3, position 2 first gives 3, which is struck out; position 2 of the remaining 1, 2, 4
        // then gives 4.
        const int pos = random.Range(0, candidates.Size());
        const int code = candidates[pos];
        if (std::find(neighbours.begin(), neighbours.end(), code) == neighbours.end()) return code;
        // Strike the candidate out, keeping the others in their order.
        Fixed_List<int, 4> rest;
        for (int k = 0; k < candidates.Size(); ++k)
            if (k != pos) rest.Push(candidates[k]);
        candidates = rest;
    }
    // Unreachable: three neighbours strike out at most three of the four candidates.
    return candidates.Empty() ? Code::Disturb : candidates[0];
}

Skill_Drop Unmatched_Drops(const Board& board, int power, host::Random& random) {
    Skill_Drop out;
    const int n = Drop_Column_Count(power);
    for (int k = 0; k < n; ++k) {
        const int column = Draw_New_Column(out.Columns, random);
        out.Columns.Push(column);
        const int landing = Landing_Cell(board, column);
        // The fresh Skill_Drop throws away the columns and codes gathered so far, and the
        // remaining draws are not made. Past this line Columns and Codes are of equal length again
        // after the push below.
        if (landing < 0) return Skill_Drop{};
        out.Codes.Push(Unmatched_Code(board, landing, random));
    }
    return out;
}

} // namespace Rules
