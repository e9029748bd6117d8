#pragma once
// The falling piece: its start from the preview, sideways steps, quarter turns and landing guides.
//
// Only the board's edges limit the piece above the board; its contents never do. The piece's column 0
// stands over board column `pivot` (the match's Pivot), which may lie off the board while the piece's
// outer columns are empty.
#include "rules/Board_Codes.h"

namespace Rules {

// The pivot of a new piece: the L's two columns stand over board columns 3 and 4.
constexpr int Start_Pivot = Board_Width / 2 - 1;

// Block_Make's layout: preview cells 0, 1, 2 become piece cells 1, 2, 4; all other cells are empty.
Piece Piece_From_Preview(const Preview& next);

enum class Side { Left, Right };

// Whether a sideways step from `pivot` keeps every filled cell on the board ("Right", "Left").
bool Can_Step(const Piece& piece, int pivot, Side side);

// Block_Rotation's quarter turn clockwise: cell i goes to (2 + 3i) mod 10, that is (row r, column c)
// to (row c, column 2 - r).
Piece Rotate(const Piece& piece);

// The push back after a turn: the step a turned piece at `pivot` takes to bring a filled outer column
// back onto the board ("Right" when column 0 is off the left edge, else "Left" when column 2 is off the
// right edge), or Push::None. The step is a full Block_Move, edge test included.
enum class Push { None, Left, Right };
Push Rotation_Push(const Piece& turned, int pivot);

// A turn as Block_Move("Rotation") does it: the quarter turn, then the push back if one is needed and
// allowed. Returns the new pivot.
int Turn_Piece(Piece& piece, int pivot);

// The landing guides (Arrow_Indicate), after the old guides are gone: for piece cells 8 down to 0, the
// lowest empty board cell in rows 12 up to Dead_Line of the cell's column that is not already a guide.
struct Guide {
    int Piece_Cell = 0;
    int Index = 0; // board cell showing the guide
    int Code = 0;  // the shape it shows
    bool operator==(const Guide&) const = default;
};
using Guide_List = Fixed_List<Guide, Piece::Size>;
void Find_Guides(const Board& board, const Piece& piece, int pivot, Guide_List& out);

// Every position a player can give a piece before dropping it: each of the four turns (made from the
// start position, pushes included), then every pivot reachable by sideways steps.
struct Placement {
    Piece Cells;
    int Pivot = 0;
    int Turns = 0; // quarter turns from the start
};
// A piece with a filled cell has at most Board_Width pivots per turn; an empty piece has the one it has.
using Placement_List = Fixed_List<Placement, 4 * Board_Width>;
void Placements(const Piece& start, int start_pivot, Placement_List& out);

} // namespace Rules
