#pragma once
// Cells falling down their columns: where the cells of a dropped piece come to rest (the view-free part
// of Block_Down), and the cells that monster skills drop into the board.
//
// Every falling cell enters the board in its start row and moves one row per pass, each on its own, until
// the cell below is filled or it reaches the bottom row. A piece's cells start in their own rows (piece
// row r over board row r, column pivot + c) and are handled 8 down to 0 in every pass, so a lower cell
// moves before the cell above it, which then follows into the row just left. A skill's cells start in
// row Dead_Line and are handled in the order they were drawn. The game waits 0.02 s after every pass but
// the last.
//
// A cell that cannot enter the board at all (its start cell is filled, or its column is off the board) is
// blocked: it is written nowhere, plays no landing effect and needs no more handling. A skill meets this
// in a column filled up to row Dead_Line; a drop never does in play, because a turn that leaves the
// dead-zone rows filled ends the stage.
#include <array>

#include "rules/Board_Codes.h"

namespace Rules {

struct Falling_Cell {
    int Id = 0;        // the piece cell of a drop, or the number of a skill's cell
    int Start_Row = 0; // the row it enters in the first pass
    int Column = 0;
    int Code = 0;
};

// What one falling cell did in one pass. For a drop, handling a cell first hides its piece view.
struct Fall_Step {
    int Id = 0;
    int Code = 0;
    int Left = -1;    // board cell it left (becomes empty, skin "Box"), or -1
    int Entered = -1; // board cell it moved into (takes Code and its skin), or -1
    int Rest = -1;    // board cell where it came to rest in this pass, or -1
    bool Blocked = false;
};

// A drop has at most nine cells; a skill drops at most one cell per column.
constexpr int Max_Falling = Piece::Size;
using Pass_Steps = Fixed_List<Fall_Step, Max_Falling>;

// Cells falling together, pass by pass, for the controller's stepped routines.
class Cell_Fall {
public:
    // Cells are handled in the order they are added.
    void Add(const Falling_Cell& cell) { m_Cells.Push(cell); }

    // Runs one pass on `board`; `steps` (may be null) receives the steps of the cells still falling, in
    // order. Returns true while a cell is still falling: wait, then run the next pass.
    bool Pass(Board& board, Pass_Steps* steps);

    int Depth() const { return m_Depth; } // rows fallen so far: the next pass tries Start_Row + Depth
    int Passes() const { return m_Passes; }

private:
    Fixed_List<Falling_Cell, Max_Falling> m_Cells;
    std::array<bool, Max_Falling> m_Done{}; // CurrentBlock_Check: at rest (or blocked)
    int m_Depth = 0;
    int m_Passes = 0;
};

// The landing of a piece: its filled cells 8 down to 0. Depth() is Block_Down's Depth.
class Landing : public Cell_Fall {
public:
    Landing(const Piece& piece, int pivot);
};

struct Landing_Result {
    struct Rest {
        int Id = 0;    // piece cell (or skill cell)
        int Index = 0; // board cell
        int Code = 0;  // a drop's landing effect is Code + 4
        int Pass = 0;  // from 1
    };
    Fixed_List<Rest, Max_Falling> Rests;  // in the order of the landing effects
    Fixed_List<int, Max_Falling> Blocked; // cells that could not enter the board
    int Passes = 0;

    int Waits() const { return Passes > 0 ? Passes - 1 : 0; }
};

// A whole fall at once.
Landing_Result Fall_All(Board& board, Cell_Fall& fall);

// The whole landing of `piece` at `pivot`.
Landing_Result Land_Piece(Board& board, const Piece& piece, int pivot);

// A skill's group fall: cell k enters row Dead_Line of columns[k] with codes[k]; the columns must differ.
Landing_Result Drop_Cells(Board& board, const int* columns, const int* codes, int count);

} // namespace Rules
