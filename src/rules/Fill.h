#pragma once
// A stage's starting board: the view-free part of Block_All_Init and Consecutive_Block_Check.
//
// The stage's layout number (Map_Property) decides which of the five bottom rows start with random
// shapes and which with obstacles; rows 0 to 7 start empty, and so does every row of a number outside the
// table. All obstacles are placed first; then the random cells take their shapes one after another in
// ascending index order (layout 7: rows 10 to 12 before row 8), each redrawn while it would make three
// equal cells in a row or a column with the cells already filled.
#include <array>
#include <cstdint>

#include "base/Random.h"
#include "rules/Board_Codes.h"

namespace Rules {

constexpr int Layout_Count = 19;
constexpr int Layout_First_Row = Board_Height - 5;
constexpr int Default_Block_Type_Number = 4; // shapes are drawn from 1 up to this, exclusive

// The rows Layout_First_Row to 12 of layout `map`, columns 0 to 6: 'R' a random shape, 'X' an obstacle,
// '.' empty. Null for a number outside 0 to 18.
using Layout_Rows = std::array<const char*, 5>;
const Layout_Rows* Fill_Layout(int map);

struct Fill_Plan {
    Fixed_List<std::uint8_t, 5 * Board_Width> Random_Cells; // in the order they are filled
    Fixed_List<std::uint8_t, 5 * Board_Width> Obstacles;    // ascending
};
void Plan_Fill(int map, Fill_Plan& out);

// A shape for board cell `idx` against the cells already filled; the board is not changed. A draw is
// rejected when it equals both cells to its left, both cells to its right or both cells above; one equal
// neighbour is enough when there is no second cell on that side (the neighbour stands in column 0 or 6,
// or in row Dead_Line + 1). After a rejection shapes are drawn until one not tried before comes up; the
// first rejected shape is not remembered as tried, so it may come up once more. Should every shape have
// been tried and rejected (only possible with fewer than three shapes, or on boards the fill never
// makes), the last one is taken. `block_type_number` runs from 2 to 64.
int Consecutive_Block_Check(const Board& board, int idx, host::Random& random,
                            int block_type_number = Default_Block_Type_Number);

// Block_All_Init: empties the board and lays out layout `map`, drawing from `random` in the game's order.
void Fill_Board(Board& board, int map, host::Random& random,
                int block_type_number = Default_Block_Type_Number);

} // namespace Rules
