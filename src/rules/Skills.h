#pragma once
// The monsters' skills without their flights, effects and waits: which cells a skill picks, which columns
// it drops into and which codes the dropped cells get. Every draw comes from the game's one generator,
// in the order the skills make them, so that a seed replays the same skills.
//
// Board indices run row by row from the top (Board_Codes.h). A "shape cell" is a circle, a triangle or a
// square; obstacles and empty cells are passed over by every choice here. Rows 0 to Dead_Line - 1 are
// empty while monsters act (a turn that leaves a cell there has lost the stage), so the choices never
// need to treat them apart, except where a scan leaves out row 0 or index 0 as the skills do.
#include "base/Random.h"
#include "rules/Board_Codes.h"

namespace Rules {

// Board cells chosen by a skill, in the order it changes them.
using Skill_Cells = Fixed_List<int, Board_Cells>;

// Skill 1: shape cells from index 0 up, top row first and left to right; each is taken when a draw from
// 0 to 99 gives 74 or less, until `power` are taken. Every visited shape cell costs one draw, also when
// nothing more can be taken (power 0 or less draws for every shape cell and takes none).
Skill_Cells Pick_From_Top(const Board& board, int power, host::Random& random);

// The first shape cell of each column going down from row 0, columns 0 to 6 (skill 14; a column without
// a shape cell gives nothing).
Skill_Cells Column_Tops(const Board& board);

// Skill 3: the column tops, highest on the board first and on one row the left one first, cut to the
// first `power` (none for power 0 or less).
Skill_Cells Highest_Tops(const Board& board, int power);

// Skill 4: how many preview cells it reaches: `power`, at most the preview's six cells, 0 for less than
// one.
int Preview_Reach(int power);

// Skill 7: shape cells from index 90 down to 1 (index 0 is never visited), bottom row first and right to
// left; each is taken when a draw from 0 to 99 gives 14 or less, and then draws its new code from 1 to 4
// (which may be its own, or an obstacle), until `power` are taken.
struct Recolour {
    Skill_Cells Cells;
    Fixed_List<int, Board_Cells> Codes; // the new code of each chosen cell
};
Recolour Pick_From_Bottom(const Board& board, int power, host::Random& random);

// Skill 8: a random column, then its shape cells from row 12 up to row 1, lowest first, at most `power`.
struct Column_Pick {
    int Column = 0;
    Skill_Cells Cells;
};
Column_Pick Lowest_In_Column(const Board& board, int power, host::Random& random);

// Skill 12: up to four draws of a column until one holds a shape cell; from that column's top shape cell
// (row r) the shape cells of rows r to r + power - 1 (the top one alone for power 1 or less). Obstacles
// and empty cells in that range stay as they are. Nothing when four draws found only empty columns.
Skill_Cells Column_Run_From_Top(const Board& board, int power, host::Random& random);

// Skills 2 and 15 drop into different columns; there are only seven, so a larger power asks for seven.
constexpr int Max_Drop_Columns = Board_Width;
int Drop_Column_Count(int power);

// Skills 2 (code 4) and 0 and 6 (one column): the falling cells, cell k into Columns[k] with Codes[k].
struct Skill_Drop {
    Fixed_List<int, Max_Drop_Columns> Columns;
    Fixed_List<int, Max_Drop_Columns> Codes;
};

// Skill 0: an obstacle into every column, columns 0 to 6 in order.
Skill_Drop Obstacle_Row();

// Skill 2: Drop_Column_Count(power) obstacles, each column drawn again until it is new.
Skill_Drop Obstacles_In_Columns(int power, host::Random& random);

// Skill 15's landing cell of column `column`: going up from row 12 to row Dead_Line + 1, the first empty
// cell; -1 when there is none (the column is filled up to row Dead_Line + 1).
int Landing_Cell(const Board& board, int column);

// Skill 15's code for a cell landing in `landing`: from the candidates 1 to 4 a position is drawn; a
// candidate equal to the code of a neighbour of the landing cell (left, right, below, where they exist)
// is struck out and another is drawn, at most five draws. With at most three neighbours the fourth draw
// always succeeds.
int Unmatched_Code(const Board& board, int landing, host::Random& random);

// Skill 15: Drop_Column_Count(power) cells into different random columns, each with a code that matches
// none of its landing cell's neighbours on the board as it stands. All or nothing: when a drawn column
// has no landing cell, no cell is dropped at all, not even into the columns drawn before.
Skill_Drop Unmatched_Drops(const Board& board, int power, host::Random& random);

} // namespace Rules
