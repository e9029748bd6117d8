// Where falling cells come to rest, in which pass, and in which order their landing effects play: the
// drop of a piece and the cells that skills drop into the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Landing.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

struct Rest {
    int Index;
    int Code;
    int Pass;
    bool operator==(const Rest&) const = default;
};

void PrintTo(const Rest& r, std::ostream* os) {
    *os << "{(" << Board_Row(r.Index) << ", " << Board_Column(r.Index) << "), " << Cell_Char(r.Code)
        << ", pass " << r.Pass << "}";
}

std::vector<Rest> Rests_Of(const Landing_Result& l) {
    std::vector<Rest> v;
    for (const auto& r : l.Rests)
        v.push_back({r.Index, r.Code, r.Pass});
    return v;
}

// The new piece: a circle in cell 1, a triangle in cell 2, a square in cell 4.
const Piece New_Piece = Piece_From_Text({". C T", ". S .", ". . ."});

struct Drop_Case {
    std::string Name;
    Board Before;
    Piece Cells;
    int Pivot;
    Board After;
    std::vector<Rest> Rests; // in the order of the landing effects
    int Passes;
};

void PrintTo(const Drop_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Drop_Table : public testing::TestWithParam<Drop_Case> {};

TEST_P(Drop_Table, CellsRestWhereAndWhenTheyShould) {
    const Drop_Case& c = GetParam();
    Board b = c.Before;
    const Landing_Result l = Land_Piece(b, c.Cells, c.Pivot);
    EXPECT_EQ(b, c.After);
    EXPECT_EQ(Rests_Of(l), c.Rests);
    EXPECT_EQ(l.Passes, c.Passes);
    EXPECT_EQ(l.Waits(), c.Passes - 1);
    EXPECT_TRUE(l.Blocked.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Drop_Table,
    testing::Values(
        // The square reaches the bottom in pass 12; the circle follows it and stops on it one pass later,
        // after the triangle (cell 2 is handled before cell 1).
        Drop_Case{"EmptyBoard",
                  Board{},
                  New_Piece,
                  2,
                  Board_From_Text({". . . C . . .", ". . . S T . ."}),
                  {{At(12, 3), Square, 12}, {At(12, 4), Triangle, 13}, {At(11, 3), Circle, 13}},
                  13},
        // The square stops on column 3's cells and the circle on the square in the same pass.
        Drop_Case{"UnevenColumns",
                  Board_From_Text({". . . X . . .", ". . . T X . .", ". . . S C . ."}),
                  New_Piece,
                  2,
                  Board_From_Text({". . . C . . .", ". . . S . . .", ". . . X T . .", ". . . T X . .",
                                   ". . . S C . ."}),
                  {{At(9, 3), Square, 10}, {At(8, 3), Circle, 10}, {At(10, 4), Triangle, 12}},
                  12},
        Drop_Case{"TurnedPieceAtTheLeftEdge",
                  Board{},
                  Piece_From_Text({". . .", "T C .", "S . ."}),
                  0,
                  Board_From_Text({"T . . . . . .", "S C . . . . ."}),
                  {{At(12, 0), Square, 11}, {At(12, 1), Circle, 12}, {At(11, 0), Triangle, 12}},
                  12},
        // A column filled from row 3 down: the cells stay in the dead zone.
        Drop_Case{"FullColumnKeepsTheCellsInTheDeadZone",
                  Board_From_Text({". . . X . . .", ". . . C . . .", ". . . T . . .", ". . . X . . .",
                                   ". . . C . . .", ". . . T . . .", ". . . X . . .", ". . . C . . .",
                                   ". . . T . . .", ". . . X . . ."}),
                  New_Piece,
                  2,
                  Board_From_Text({". . . . . . .", ". . . C . . .", ". . . S . . .", ". . . X . . .",
                                   ". . . C . . .", ". . . T . . .", ". . . X . . .", ". . . C . . .",
                                   ". . . T . . .", ". . . X . . .", ". . . C . . .", ". . . T . . .",
                                   ". . . X T . ."}),
                  {{At(2, 3), Square, 3}, {At(1, 3), Circle, 3}, {At(12, 4), Triangle, 13}},
                  13}),
    [](const testing::TestParamInfo<Drop_Case>& info) { return info.param.Name; });

TEST(Landing, FirstPassCopiesThePieceIntoTheDeadZoneRows) {
    Board b;
    Landing landing(New_Piece, 2);
    Pass_Steps steps;
    EXPECT_TRUE(landing.Pass(b, &steps));
    EXPECT_EQ(landing.Depth(), 1);
    ASSERT_EQ(steps.Size(), 3);
    const std::vector<std::pair<int, int>> expected{{4, At(1, 3)}, {2, At(0, 4)}, {1, At(0, 3)}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(steps[k].Id, expected[static_cast<std::size_t>(k)].first);
        EXPECT_EQ(steps[k].Entered, expected[static_cast<std::size_t>(k)].second);
        EXPECT_EQ(steps[k].Left, -1);
        EXPECT_EQ(steps[k].Rest, -1);
    }
    EXPECT_EQ(b, Board_From_Text({". . . C T . .", ". . . S . . .", ". . . . . . .", ". . . . . . .",
                                  ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                  ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                  ". . . . . . ."}));
    // The second pass moves every cell down one row, leaving the row above empty.
    EXPECT_TRUE(landing.Pass(b, &steps));
    EXPECT_EQ(steps[0].Left, At(1, 3));
    EXPECT_EQ(steps[0].Entered, At(2, 3));
    EXPECT_EQ(steps[2].Left, At(0, 3));
    EXPECT_EQ(steps[2].Entered, At(1, 3));
}

TEST(Landing, AnEmptyPieceEndsAfterOnePass) {
    Board b;
    const Landing_Result l = Land_Piece(b, Piece{}, 2);
    EXPECT_EQ(l.Passes, 1);
    EXPECT_TRUE(l.Rests.Empty());
    EXPECT_EQ(b, Board{});
}

// The precondition broken: a cell whose start cell is filled enters nowhere and overwrites nothing.
TEST(Landing, ACellThatCannotEnterIsBlocked) {
    Board b;
    b.At(0, 3) = Disturb;
    const Landing_Result l = Land_Piece(b, New_Piece, 2);
    ASSERT_EQ(l.Blocked.Size(), 1);
    EXPECT_EQ(l.Blocked[0], 1);
    EXPECT_EQ(b.At(0, 3), Disturb);
    EXPECT_EQ(Rests_Of(l), (std::vector<Rest>{{At(12, 3), Square, 12}, {At(12, 4), Triangle, 13}}));
}

struct Skill_Drop_Case {
    std::string Name;
    Board Before;
    std::vector<int> Columns;
    std::vector<int> Codes;
    Board After;
    int Passes;
};

void PrintTo(const Skill_Drop_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Skill_Drop_Table : public testing::TestWithParam<Skill_Drop_Case> {};

TEST_P(Skill_Drop_Table, CellsEnterAtTheDeadLineAndFallTogether) {
    const Skill_Drop_Case& c = GetParam();
    Board b = c.Before;
    const Landing_Result l =
        Drop_Cells(b, c.Columns.data(), c.Codes.data(), static_cast<int>(c.Columns.size()));
    EXPECT_EQ(b, c.After);
    EXPECT_EQ(l.Passes, c.Passes);
}

const std::vector<int> All_Columns{0, 1, 2, 3, 4, 5, 6};
const std::vector<int> Seven_Obstacles(7, Disturb);

INSTANTIATE_TEST_SUITE_P(
    Rules, Skill_Drop_Table,
    testing::Values(
        // Rows 3 to 12 in ten passes, nine waits.
        Skill_Drop_Case{"ObstacleInEveryColumnOfAnEmptyBoard", Board{}, All_Columns, Seven_Obstacles,
                        Board_From_Text({"X X X X X X X"}), 10},
        Skill_Drop_Case{"ColumnFilledUpToRowThreeReceivesNothing",
                        Board_From_Text({". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . .",
                                         ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .",
                                         ". . . S . . .", ". . . C . . ."}),
                        All_Columns, Seven_Obstacles,
                        Board_From_Text({". . . C . . .", ". . . T . . .", ". . . S . . .", ". . . C . . .",
                                         ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .",
                                         ". . . S . . .", "X X X C X X X"}),
                        10},
        Skill_Drop_Case{"ObstacleRestsOnAColumnFromRowEight",
                        Board_From_Text({". . . . . C .", ". . . . . T .", ". . . . . S .", ". . . . . C .",
                                         ". . . . . T ."}),
                        All_Columns, Seven_Obstacles,
                        Board_From_Text({". . . . . X .", ". . . . . C .", ". . . . . T .", ". . . . . S .",
                                         ". . . . . C .", "X X X X X T X"}),
                        10},
        Skill_Drop_Case{"ShapesInChosenColumns",
                        Board_From_Text({". . . . . . .", "X . . . . . ."}),
                        {0, 4},
                        {Circle, Square},
                        Board_From_Text({"C . . . . . .", "X . . . S . ."}),
                        10}),
    [](const testing::TestParamInfo<Skill_Drop_Case>& info) { return info.param.Name; });

// One column, one cell after the other: each lands on the one before; once the column is full up to
// row 3 the others rest at their first pass.
TEST(Skill_Drop, CellsDroppedOneAfterAnotherStackUp) {
    Board b;
    const int column = 2;
    const int code = Disturb;
    std::vector<int> passes;
    for (int k = 0; k < 12; ++k)
        passes.push_back(Drop_Cells(b, &column, &code, 1).Passes);
    for (int row = 3; row < Board_Height; ++row)
        EXPECT_EQ(b.At(row, column), Disturb) << row;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(b.At(row, column), Empty) << row;
    // Onto the bottom: 10 passes; onto the cell in row 12: rows 3 to 11 in 9 passes, and one more.
    EXPECT_EQ(passes, (std::vector<int>{10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
}

} // namespace
