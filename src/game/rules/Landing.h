#pragma once
// Where the cells of a dropped piece come to rest: the view-free part of Block_Down.
//
// The piece's filled cells enter the board in their own rows (piece row r over board row r, column
// pivot + c) and fall one row per pass, each on its own, until the cell below is filled or they reach
// the bottom row. Each pass handles the piece cells 8 down to 0, so a lower cell moves before the cell
// above it, which then follows into the row just left. The game waits 0.02 s after every pass but the
// last.
//
// A cell that cannot enter the board at all (its starting cell is filled, or its column is off the
// board) is blocked: it is written nowhere, plays no landing effect and needs no more handling. A drop
// never meets this in play, because a turn that leaves the dead-zone rows filled ends the stage.
#include <array>

#include "game/rules/Board_Codes.h"

namespace Rules {

// What one piece cell did in one pass. Handling a cell first hides its piece view.
struct Fall_Step {
    int Piece_Cell = 0;
    int Code = 0;
    int Left = -1;    // board cell it left (becomes empty, skin "Box"), or -1
    int Entered = -1; // board cell it moved into (takes Code and its skin), or -1
    int Rest = -1;    // board cell where it came to rest in this pass (landing effect Code + 4), or -1
    bool Blocked = false;
};

using Pass_Steps = Fixed_List<Fall_Step, Piece::Size>;

// The landing pass by pass, for the controller's stepped routine.
class Landing {
public:
    Landing(const Piece& piece, int pivot) : m_Piece(piece), m_Pivot(pivot) {}

    // Runs one pass on `board`; `steps` (may be null) receives the steps of the cells handled, in order.
    // Returns true while a cell is still falling: wait, then run the next pass.
    bool Pass(Board& board, Pass_Steps* steps);

    int Depth() const { return m_Depth; }
    int Passes() const { return m_Passes; }

private:
    Piece m_Piece;
    int m_Pivot;
    std::array<bool, Piece::Size> m_Done{}; // CurrentBlock_Check: empty or at rest
    int m_Depth = 0;
    int m_Passes = 0;
};

struct Landing_Result {
    struct Rest {
        int Piece_Cell = 0;
        int Index = 0; // board cell
        int Code = 0;  // the landing effect is Code + 4
        int Pass = 0;  // from 1
    };
    Fixed_List<Rest, Piece::Size> Rests;   // in the order of the landing effects
    Fixed_List<int, Piece::Size> Blocked;  // piece cells that could not enter the board
    int Passes = 0;

    int Waits() const { return Passes > 0 ? Passes - 1 : 0; }
};

// The whole landing at once.
Landing_Result Land_Piece(Board& board, const Piece& piece, int pivot);

} // namespace Rules
