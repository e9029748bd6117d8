// The skills' table (see Skill_Table.h). The bounds of power are what the board can take: the columns
// for the skills that drop into different columns, a column's rows for the one that stacks into one,
// the most life of a monster for the heal, the board's cells for any other.
#include "rules/Skill_Table.h"

#include <algorithm>
#include <array>

#include "rules/Table_Check.h"

namespace Rules {

namespace {

using P = Skill_Plan;
using F = Skill_Family;
using namespace Table_Bounds;

constexpr const char* Columns_Too_Many = "more than the %d columns it drops into";
constexpr const char* Cells_Too_Many = "more than its most, %d (the cells of the board)";

// In the order of their numbers.
constexpr std::array<Skill_Row, 12> Rows{{
    {0, P::Obstacle_Row, false, F::Falling, Board_Cells, Cells_Too_Many,
     "Drops an obstacle into every column", nullptr, nullptr, ""},
    {1, P::Pick_From_Top, false, F::Obstacles, Board_Cells, Cells_Too_Many, "Turns up to ", "cell", "cells",
     " to obstacles"},
    {2, P::Obstacles_In_Columns, false, F::Falling, Board_Columns, Columns_Too_Many, "Drops obstacles into ",
     "column", "columns", ""},
    {3, P::Highest_Tops, false, F::Obstacles, Board_Cells, Cells_Too_Many, "Turns the top cells of ",
     "column", "columns", " to obstacles"},
    {4, P::Spoil_Preview, false, F::Piece, Board_Cells, Cells_Too_Many, "Turns ", "cell", "cells",
     " of the next piece to obstacles"},
    {5, P::Heal, false, F::Heal, Max_Life, "more than its most, %d (the most life of a monster)",
     "Heals itself by ", "", "", ""},
    {6, P::Column_Stack, false, F::Falling, Board_Rows,
     "more than its most, %d (the rows of the column it stacks into)", "Drops ", "obstacle", "obstacles",
     " into one column"},
    {7, P::Recolour, true, F::Recolour, Board_Cells, Cells_Too_Many, "Gives up to ", "cell", "cells",
     " new shapes"},
    {8, P::Lowest_In_Column, false, F::Obstacles, Board_Cells, Cells_Too_Many, "Turns a column's lowest ",
     "cell", "cells", " to obstacles"},
    {12, P::Column_Run_From_Top, false, F::Obstacles, Board_Cells, Cells_Too_Many,
     "Turns cells down a column to obstacles", nullptr, nullptr, ""},
    {14, P::Column_Tops, false, F::Obstacles, Board_Cells, Cells_Too_Many,
     "Turns each column's top cell to an obstacle", nullptr, nullptr, ""},
    {15, P::Unmatched_Drops, true, F::Falling, Board_Columns, Columns_Too_Many, "Drops ", "new cell",
     "new cells", " into the board"},
}};

// The art of each family's icon, in the order of Skill_Family.
constexpr std::array<const char*, 5> Family_Icons{"Disturb", "Icon_Fall", "Icon_Piece", "Heart",
                                                  "Icon_Recolour"};

} // namespace

std::span<const Skill_Row> Skill_Rows() {
    return Rows;
}

const Skill_Row* Skill_Of(int number) {
    const auto row =
        std::find_if(Rows.begin(), Rows.end(), [number](const Skill_Row& r) { return r.Number == number; });
    return row == Rows.end() ? nullptr : &*row;
}

std::string_view Skill_Icon(int number) {
    const Skill_Row* row = Skill_Of(number);
    return row ? Family_Icons[static_cast<std::size_t>(row->Family)] : "";
}

std::string Skill_Line(int number, int power) {
    const Skill_Row* row = Skill_Of(number);
    if (!row) return "";
    std::string line = row->Before;
    if (row->Noun_One) {
        line += std::to_string(power);
        if (*row->Noun_One) line += std::string(" ") + (power == 1 ? row->Noun_One : row->Noun_Many);
    }
    return line + row->After;
}

} // namespace Rules
