#pragma once
// Finding runs: the view-free part of Block_Check and Block_DisturbCheck.
//
// Rows are scanned first, top to bottom and left to right, then columns, left to right and top to
// bottom. A run that ends at a different cell is recorded from its first cell and the scan resumes after
// it; a row records at most the first five cells of such a run, a column all of them. A run that reaches
// the last column (or the bottom row) is met again from every following start cell until exactly five
// cells remain, so it records its last five. Each recorded run lists its cells, raises the turn's run
// count, lists the obstacles around its recorded cells, and deals damage by its recorded length.
#include <cstdint>

#include "rules/Board_Codes.h"
#include "rules/Damage.h"

namespace Rules {

enum class Direction : std::uint8_t {
    Width,  // a run in a row; its first cell is its leftmost
    Height, // a run in a column; its first cell is its top cell
};

// Most runs one check can record: two per row (3 + 4 cells fill a row of seven) and four per column
// (4 × 3 cells of different shapes in thirteen rows).
constexpr int Max_Runs = 2 * Board_Height + 4 * Board_Width;
// Each cell is recorded by at most one row run and one column run.
constexpr int Max_Clear = 2 * Board_Cells;
// Each listing of an obstacle belongs to one recorded cell beside it, and a cell lies in at most two
// runs: at most twice the number of side-by-side cell pairs of the board.
constexpr int Max_Disturb = 2 * ((Board_Width - 1) * Board_Height + Board_Width * (Board_Height - 1));

using Clear_List = Fixed_List<std::uint8_t, Max_Clear>;
using Disturb_List = Fixed_List<std::uint8_t, Max_Disturb>;

struct Run {
    int First = 0; // board index of the first recorded cell; the combo text stands here
    int Count = 0; // recorded cells (the lineCount the obstacles are looked for around)
    Direction Dir = Direction::Width;
    int Code = 0;          // the shape of the run
    int Damage = 0;        // Combo_Score by Count, credited to Code
    int Combo = 0;         // the run's number in the turn: Check_Combo after it was raised
    int Clear_Begin = 0;   // its cells are Clear[Clear_Begin] to Clear[Clear_Begin + Count - 1]
    int Disturb_Begin = 0; // its obstacles are Disturb[Disturb_Begin] onwards,
    int Disturb_Count = 0; // this many
};

struct Check_Result {
    Clear_List Clear;               // Block_Clear: every run's cells, in the order found
    Disturb_List Disturb;           // Block_Disturb_Clear: obstacles beside the runs, repeats kept
    Fixed_List<Run, Max_Runs> Runs; // one per run, in the order found (Combo_ScoreList)

    // Block_Check's result: true when the board holds no run.
    bool Stable() const { return Runs.Empty(); }
};

// Finds every run of `board`. `combo_before` is the number of runs the turn has found so far; the runs
// found here are numbered from combo_before + 1. `out` is overwritten.
void Find_Runs(const Board& board, int combo_before, Check_Result& out,
               const Combo_Scores& score = Default_Combo_Score);

// Block_DisturbCheck: appends the obstacles beside the `count` cells of a run that starts at `first`, in
// the game's order of examination. Rows: left end, right end, the row above (not from row 0, nor from
// the dead line's row 3 into the dead zone), the row below. Columns: the column to the left, the column
// to the right, the cell below, the cell above (with the same exceptions).
void Disturb_Check(const Board& board, int first, int count, Direction dir, Disturb_List& out);

} // namespace Rules
