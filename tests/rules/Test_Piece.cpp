// The falling piece: its start from the preview, the board's edges for sideways steps, quarter turns with
// their push back from an edge, and the landing guides.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/Piece.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

// The four turns of the new L, in the order of successive quarter turns.
const Piece L0 = Piece_From_Text({". C T", ". S .", ". . ."}); // cells 1, 2, 4
// Piece cells are numbered row by row, three to a row. A clockwise turn takes (row, col) to (col,
// 2 - row): the circle goes from cell 1 to cell 5, the triangle from 2 to 8, and the square in the
// centre stays.
const Piece L1 = Piece_From_Text({". . .", ". S C", ". . T"}); // cells 4, 5, 8
// From here the filled columns are 0 and 1 instead of 1 and 2. This shift decides which pivots fit
// and when a turn needs a push.
const Piece L2 = Piece_From_Text({". . .", ". S .", "T C ."}); // cells 4, 6, 7
const Piece L3 = Piece_From_Text({"T . .", "C S .", ". . ."}); // cells 0, 3, 4

TEST(Piece, NewPieceTakesThePreviewsLOneColumnToTheRight) {
    const Preview next = Preview_From_Text({"C T", "S .", ". ."});
    EXPECT_EQ(Piece_From_Preview(next), L0);
    // The pivot is the board column of the piece's column 0, so at pivot 2 the new piece fills
    // board columns 3 and 4.
    EXPECT_EQ(Start_Pivot, 2);
}

TEST(Piece, QuarterTurnsGoClockwiseThroughTheFourOrientations) {
    EXPECT_EQ(Rotate(L0), L1);
    EXPECT_EQ(Rotate(L1), L2);
    EXPECT_EQ(Rotate(L2), L3);
    EXPECT_EQ(Rotate(L3), L0);
    // A full piece checks all nine cells, obstacles included. The first column read upwards, S X
    // C, becomes the top row.
    EXPECT_EQ(Rotate(Piece_From_Text({"C T S", "X C T", "S X C"})),
              Piece_From_Text({"S X C", "X C T", "C T S"}));
}

struct Step_Case {
    std::string Name;
    Piece Cells;
    int Pivot;
    Side Dir;
    bool Allowed;
};

void PrintTo(const Step_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Step_Table : public testing::TestWithParam<Step_Case> {};

// Can_Step is given no board, so filled cells cannot stop a step; only the piece's own filled
// columns count.
TEST_P(Step_Table, OnlyTheBoardsEdgesStopASideStep) {
    const Step_Case& c = GetParam();
    EXPECT_EQ(Can_Step(c.Cells, c.Pivot, c.Dir), c.Allowed);
}

// L0 fills columns 5 and 6 at pivot 4, so a step right would need column 7. At pivot -1 it fills
// columns 0 and 1, so a negative pivot is valid while the piece's column 0 is empty. A piece
// without filled cells has nothing to stop it, even at pivot 9.
INSTANTIATE_TEST_SUITE_P(Rules, Step_Table,
                         testing::Values(Step_Case{"NewPieceRightFrom3", L0, 3, Side::Right, true},
                                         Step_Case{"NewPieceRightFrom4", L0, 4, Side::Right, false},
                                         Step_Case{"NewPieceLeftFrom0", L0, 0, Side::Left, true},
                                         Step_Case{"NewPieceLeftFromMinus1", L0, -1, Side::Left, false},
                                         Step_Case{"LeftColumnsRightFrom4", L2, 4, Side::Right, true},
                                         Step_Case{"LeftColumnsRightFrom5", L2, 5, Side::Right, false},
                                         Step_Case{"LeftColumnsLeftFrom1", L2, 1, Side::Left, true},
                                         Step_Case{"LeftColumnsLeftFrom0", L2, 0, Side::Left, false},
                                         Step_Case{"RightColumnsLeftFrom0", L1, 0, Side::Left, true},
                                         Step_Case{"EmptyPieceAnywhere", Piece{}, 9, Side::Right, true}),
                         [](const testing::TestParamInfo<Step_Case>& info) { return info.param.Name; });

// The range a player reaches by sideways steps alone.
std::pair<int, int> Reach(const Piece& p, int pivot) {
    // Both ends start at the given pivot and walk outwards until a step is refused. The piece
    // needs a filled cell, since an empty one meets no edge to end the loops.
    int lo = pivot, hi = pivot;
    while (Can_Step(p, lo, Side::Left))
        --lo;
    while (Can_Step(p, hi, Side::Right))
        ++hi;
    return {lo, hi};
}

TEST(Piece, NewPieceStepsRightTwiceAndLeftThreeTimes) {
    EXPECT_EQ(Reach(L0, Start_Pivot), std::make_pair(-1, 4));
    // L2 fills the piece's columns 0 and 1, so its whole range lies one pivot further right than
    // that of L0.
    EXPECT_EQ(Reach(L2, Start_Pivot), std::make_pair(0, 5));
}

struct Turn_Case {
    std::string Name;
    Piece Before;
    int Pivot;
    Piece After;
    int Pivot_After;
    Push Pushed;
};

void PrintTo(const Turn_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Turn_Table : public testing::TestWithParam<Turn_Case> {};

TEST_P(Turn_Table, ATurnPushesBackFromAnEdgeAtMostOnce) {
    const Turn_Case& c = GetParam();
    // Turn_Piece changes the piece in place and returns the new pivot, so it works on a copy of
    // the case's piece.
    Piece p = c.Before;
    // Rotation_Push expects the piece already turned, with the pivot from before the turn.
    EXPECT_EQ(Rotation_Push(Rotate(c.Before), c.Pivot), c.Pushed);
    EXPECT_EQ(Turn_Piece(p, c.Pivot), c.Pivot_After);
    EXPECT_EQ(p, c.After);
}

// L1 at pivot -1 fits in columns 0 and 1, but L2 would reach column -1, so it is pushed right to
// pivot 0. L3 at pivot 5 fits in columns 5 and 6, but L0 would reach column 7, so it is pushed
// left to pivot 4.
INSTANTIATE_TEST_SUITE_P(Rules, Turn_Table,
                         testing::Values(Turn_Case{"AtMinus1IntoTheLeftColumns", L1, -1, L2, 0, Push::Right},
                                         Turn_Case{"At5FromLeftColumnsNeedsNoPush", L2, 5, L3, 5, Push::None},
                                         Turn_Case{"At5IntoTheRightColumns", L3, 5, L0, 4, Push::Left},
                                         Turn_Case{"InTheMiddle", L0, 2, L1, 2, Push::None},
                                         Turn_Case{"AtMinus1FromTheRightColumns", L0, -1, L1, -1,
                                                   Push::None}),
                         [](const testing::TestParamInfo<Turn_Case>& info) { return info.param.Name; });

struct Guide_Case {
    std::string Name;
    Board Board_;
    Piece Cells;
    int Pivot;
    std::vector<std::pair<int, int>> Guides; // piece cell, board cell, in the order marked
};

void PrintTo(const Guide_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Guide_Table : public testing::TestWithParam<Guide_Case> {};

TEST_P(Guide_Table, GuidesStandInTheLowestFreeCells) {
    const Guide_Case& c = GetParam();
    Guide_List out;
    Find_Guides(c.Board_, c.Cells, c.Pivot, out);
    std::vector<std::pair<int, int>> got;
    for (const Guide& g : out) {
        got.emplace_back(g.Piece_Cell, g.Index);
        // A guide carries the code of its own piece cell, so it can be drawn as that shape.
        EXPECT_EQ(g.Code, c.Cells[g.Piece_Cell]);
    }
    EXPECT_EQ(got, c.Guides);
}

// Column 3 filled from row 3 down.
const Board Full_Column_3 =
    Board_From_Text({". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . X . . .", ". . . C . . .",
                     ". . . T . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .", ". . . S . . .",
                     ". . . C . . .", ". . . T . . .", ". . . S . . ."});

// A cell that already has a guide counts as taken, which puts the circle's guide in row 11 above
// the square's. Guides stop at row 3: in the last case the square takes (3, 3) and the circle gets
// none, although rows 0 to 2 are empty.
INSTANTIATE_TEST_SUITE_P(Rules, Guide_Table,
                         testing::Values(
                             // Lower piece cells first: the square's guide, then the triangle's, then the
                             // circle's above the square's.
                             Guide_Case{"EmptyBoardStacksTwoGuidesInOneColumn",
                                        Board{},
                                        L0,
                                        2,
                                        {{4, At(12, 3)}, {2, At(12, 4)}, {1, At(11, 3)}}},
                             Guide_Case{"OnTopOfTheCells",
                                        Board_From_Text({". . . S . . .", ". . . C T . ."}),
                                        L0,
                                        2,
                                        {{4, At(10, 3)}, {2, At(11, 4)}, {1, At(9, 3)}}},
                             Guide_Case{"FullColumnShowsNoGuide", Full_Column_3, L0, 2, {{2, At(12, 4)}}},
                             // The scan starts at the bottom, so a hole under a cell takes the guide.
                             Guide_Case{"HoleBelowACell",
                                        Board_From_Text({". . . . C . .", ". . . . . . ."}),
                                        L0,
                                        2,
                                        {{4, At(12, 3)}, {2, At(12, 4)}, {1, At(11, 3)}}},
                             Guide_Case{"OneFreeCellForTwoPieceCells",
                                        Board_From_Text({". . . . . . .", ". . . . . . .", ". . . . . . .",
                                                         ". . . . . . .", ". . . C . . .", ". . . T . . .",
                                                         ". . . S . . .", ". . . C . . .", ". . . T . . .",
                                                         ". . . S . . .", ". . . C . . .", ". . . T . . .",
                                                         ". . . S . . ."}),
                                        L0,
                                        2,
                                        {{4, At(3, 3)}, {2, At(12, 4)}}}),
                         [](const testing::TestParamInfo<Guide_Case>& info) { return info.param.Name; });

TEST(Piece, PlacementsCoverEveryTurnAndReachablePivotOnce) {
    Placement_List out;
    Placements(L0, Start_Pivot, out);
    // The edge checks below leave six pivots for each turn: -1 to 4 for L0 and L1, 0 to 5 for L2
    // and L3. As this set refuses duplicates, a count of 24 can only mean that every pair is
    // there.
    std::set<std::pair<int, int>> seen;
    // Indexed by the number of quarter turns from L0, so Turns and Cells of a placement must
    // agree.
    const Piece turns[4] = {L0, L1, L2, L3};
    for (const Placement& p : out) {
        EXPECT_EQ(p.Cells, turns[p.Turns]);
        EXPECT_TRUE(seen.insert({p.Turns, p.Pivot}).second) << p.Turns << " " << p.Pivot;
        for (int i = 0; i < Piece::Size; ++i)
            if (p.Cells[i] != Empty) {
                // The remainder i % 3 is the cell's column in the piece. Only filled cells are
                // tested, because empty ones may hang over an edge.
                EXPECT_GE(p.Pivot + i % 3, 0);
                EXPECT_LT(p.Pivot + i % 3, Board_Width);
            }
    }
    // Six pivots for each of the four turns.
    EXPECT_EQ(out.Size(), 24);
}

} // namespace
