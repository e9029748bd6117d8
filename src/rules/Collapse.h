#pragma once
// Clearing the runs a check found and closing the gaps: the view-free part of Block_LeftMove.
//
// In the order of the game: the runs' cells (a cell listed twice is cleared once, at its first
// listing), then the obstacles beside the runs (one effect per listing), then the collapse: rows from
// the bottom (12) up to row 1, columns 0 to 6 within a row; an empty cell takes the nearest filled cell
// above it in its column. The collapse moves codes only; a view re-skins the same cells.
#include <cstdint>

#include "rules/Board_Codes.h"
#include "rules/Runs.h"

namespace Rules {

// One cleared cell, in the order of the clearing.
struct Cleared_Cell {
    int Index = 0; // board index
    int Code = 0; // the code it held: the number of its "Block" effect; a shape also flies "Tail" and "Stock"
    bool Sound =
        false; // the "Block" (and, for a shape, "Stock") effect carries sound: the list's last position
};

// One move of the collapse: `To` takes `Code` (skin of Code), then `From` becomes empty (skin "Box").
struct Cell_Move {
    int From = 0;
    int To = 0;
    int Code = 0;
};

// Every move brings one cell to its final place, so a collapse moves each cell at most once.
using Move_List = Fixed_List<Cell_Move, Board_Cells>;

struct Clear_Result {
    Fixed_List<Cleared_Cell, Max_Clear>
        Cells; // the runs' cells; positions of already-empty cells are left out
    // One entry per listing in Block_Disturb_Clear. Each plays "Block" effect 4; Code is what the cell held
    // at that moment (0 when it was listed before).
    Fixed_List<Cleared_Cell, Max_Disturb> Disturbs;
    Move_List Moves;
    bool Shapes_Cleared = false; // Block_LeftMove's result: some shape cell was cleared
};

// Clears what `check` lists from `board` and collapses it. `out` is overwritten. Returns
// out.Shapes_Cleared.
bool Clear_And_Collapse(Board& board, const Check_Result& check, Clear_Result& out);

// The collapse alone. `moves` (may be null) receives the moves in the game's order.
void Collapse(Board& board, Move_List* moves);

} // namespace Rules
