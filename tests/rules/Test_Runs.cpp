// Finding runs: which cells each run records, in which order the runs come, and which obstacles each run
// lists beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Runs.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

// Rows count down from 0 at the top to 12 at the bottom, and a row is seven cells wide, so At(12,
// 0) is 12 * 7 + 0 = 84 and the cell below any other is 7 further on.
constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

// What a case states about one run. Combo is left out because the test derives it from the run's
// place in the list.
struct Expected_Run {
    // Index of the run's leftmost or topmost recorded cell. In a run that is cut to its last five
    // this is not the first matching cell: a full row of seven starts at At(12, 2).
    int First;
    // Cells recorded, which can be fewer than the matching cells on the board.
    int Count;
    Direction Dir;
    int Code;
    // Equals Count up to five and stays at 5 beyond that: the column runs of six and seven cells
    // both expect 5.
    int Damage;
};

// Copying into a vector lets EXPECT_EQ compare length, order and repeated cells in one step and
// print both lists when they differ.
std::vector<int> Clear_Of(const Check_Result& r) {
    return {r.Clear.begin(), r.Clear.end()};
}
std::vector<int> Disturb_Of(const Check_Result& r) {
    return {r.Disturb.begin(), r.Disturb.end()};
}

// One board with everything Find_Runs should record on it. An empty Runs list also means that the
// board must be reported as stable.
struct Runs_Case {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    std::string Name;
    Board Board_;
    std::vector<Expected_Run> Runs; // in the order found
    std::vector<int> Clear;         // Block_Clear
};

// googletest finds this overload by the argument's type and prints the case's name in messages,
// instead of a dump of the whole struct. It has to stay in the same namespace as the type.
void PrintTo(const Runs_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Runs_Table : public testing::TestWithParam<Runs_Case> {};

// Checks the flat Clear list first and then each run against its own slice of that list, so a
// wrong cell and a wrong slice boundary show up separately.
TEST_P(Runs_Table, RecordsTheRunsAndTheirCellsInOrder) {
    const Runs_Case& c = GetParam();
    Check_Result r;
    // The 0 says that no runs were found earlier in the turn, which is why the numbering below
    // starts at 1.
    Find_Runs(c.Board_, 0, r);
    EXPECT_EQ(r.Stable(), c.Runs.empty());
    EXPECT_EQ(Clear_Of(r), c.Clear);
    // Has to be an ASSERT: the loop indexes c.Runs by the positions of r.Runs, so differing sizes
    // would read past the end of the expected list.
    ASSERT_EQ(r.Runs.Size(), static_cast<int>(c.Runs.size()));
    for (int k = 0; k < r.Runs.Size(); ++k) {
        const Rules::Run& got = r.Runs[k];
        const Expected_Run& want = c.Runs[static_cast<std::size_t>(k)];
        SCOPED_TRACE("run " + std::to_string(k));
        EXPECT_EQ(got.First, want.First);
        EXPECT_EQ(got.Count, want.Count);
        EXPECT_EQ(got.Dir, want.Dir);
        EXPECT_EQ(got.Code, want.Code);
        EXPECT_EQ(got.Damage, want.Damage);
        EXPECT_EQ(got.Combo, k + 1);
        // The run's own cells are its slice of Block_Clear.
        const int stride = want.Dir == Direction::Width ? 1 : Board_Width;
        // In the crossing case the second run has Clear_Begin 3 and First 71, and its stride of 7
        // gives 71, 78 and 85. Cell 85 is also in the first run's slice, since the slices are kept
        // separate and a shared cell is stored twice.
        for (int j = 0; j < got.Count; ++j)
            EXPECT_EQ(r.Clear[got.Clear_Begin + j], got.First + j * stride);
    }
}

constexpr auto H = Direction::Width;
constexpr auto V = Direction::Height;

// Board texts are aligned to the bottom, so a single line is row 12 and thirteen lines fill the
// board. The long runs pin down an uneven rule. A row run is cut to five cells: the last five if
// it touches the right edge, otherwise the first five. A column run of six or seven that ends
// above row 12 is kept whole, but six cells reaching row 12 keep only the last five, rows 8 to 12.
// Row runs are recorded before column runs, whatever their height on the board.
INSTANTIATE_TEST_SUITE_P(
    Rules, Runs_Table,
    testing::Values(
        Runs_Case{"EmptyBoard", Board{}, {}, {}},
        Runs_Case{
            "ObstaclesOnly", Board_From_Text({"X X X X X X X", "X X X X X X X", "X X X X X X X"}), {}, {}},
        Runs_Case{"ThreeCirclesAtTheBottomLeft",
                  Board_From_Text({"C C C . . . ."}),
                  {{At(12, 0), 3, H, Circle, 3}},
                  {84, 85, 86}},
        Runs_Case{"BrokenRunsAreNoRuns",
                  Board_From_Text({"T T S T T . .", "C C . C . . .", "X X X S S . ."}),
                  {},
                  {}},
        Runs_Case{"FourSquaresInAColumnAreOneRunOfFour",
                  Board_From_Text({"S . . . . . .", "S . . . . . .", "S . . . . . .", "S . . . . . ."}),
                  {{At(9, 0), 4, V, Square, 4}},
                  {At(9, 0), At(10, 0), At(11, 0), At(12, 0)}},
        Runs_Case{"SixInsideARowClearTheFirstFive",
                  Board_From_Text({"C C C C C C T"}),
                  {{At(12, 0), 5, H, Circle, 5}},
                  {At(12, 0), At(12, 1), At(12, 2), At(12, 3), At(12, 4)}},
        Runs_Case{"SevenInsideARowAfterAnObstacle",
                  Board_From_Text({"X C C C C C C"}),
                  {{At(12, 2), 5, H, Circle, 5}},
                  {At(12, 2), At(12, 3), At(12, 4), At(12, 5), At(12, 6)}},
        Runs_Case{"SixAtTheRightEdgeClearTheLastFive",
                  Board_From_Text({"T C C C C C C"}),
                  {{At(12, 2), 5, H, Circle, 5}},
                  {At(12, 2), At(12, 3), At(12, 4), At(12, 5), At(12, 6)}},
        Runs_Case{"AWholeRowOfSevenClearsColumnsTwoToSix",
                  Board_From_Text({"S S S S S S S"}),
                  {{At(12, 2), 5, H, Square, 5}},
                  {At(12, 2), At(12, 3), At(12, 4), At(12, 5), At(12, 6)}},
        Runs_Case{"FiveAtTheRightEdgeAreRecordedWhole",
                  Board_From_Text({"T S C C C C C"}),
                  {{At(12, 2), 5, H, Circle, 5}},
                  {At(12, 2), At(12, 3), At(12, 4), At(12, 5), At(12, 6)}},
        Runs_Case{"TwoRunsInOneRow",
                  Board_From_Text({"C C C T T T T"}),
                  {{At(12, 0), 3, H, Circle, 3}, {At(12, 3), 4, H, Triangle, 4}},
                  {At(12, 0), At(12, 1), At(12, 2), At(12, 3), At(12, 4), At(12, 5), At(12, 6)}},
        Runs_Case{"SixInsideAColumnAreClearedWhole",
                  Board_From_Text({"T . . . . . .", "T . . . . . .", "T . . . . . .", "T . . . . . .",
                                   "T . . . . . .", "T . . . . . .", "S . . . . . ."}),
                  {{At(6, 0), 6, V, Triangle, 5}},
                  {At(6, 0), At(7, 0), At(8, 0), At(9, 0), At(10, 0), At(11, 0)}},
        Runs_Case{"SevenInsideAColumnAreClearedWhole",
                  Board_From_Text({". T . . . . .", ". T . . . . .", ". T . . . . .", ". T . . . . .",
                                   ". T . . . . .", ". T . . . . .", ". T . . . . .", ". C . . . . ."}),
                  {{At(5, 1), 7, V, Triangle, 5}},
                  {At(5, 1), At(6, 1), At(7, 1), At(8, 1), At(9, 1), At(10, 1), At(11, 1)}},
        Runs_Case{"SixAtTheBottomOfAColumnClearTheLastFive",
                  Board_From_Text({"T . . . . . .", "T . . . . . .", "T . . . . . .", "T . . . . . .",
                                   "T . . . . . .", "T . . . . . ."}),
                  {{At(8, 0), 5, V, Triangle, 5}},
                  {At(8, 0), At(9, 0), At(10, 0), At(11, 0), At(12, 0)}},
        Runs_Case{"ACrossingIsListedOnceByEachRun",
                  Board_From_Text({". C . . . . .", ". C . . . . .", "C C C . . . ."}),
                  {{At(12, 0), 3, H, Circle, 3}, {At(10, 1), 3, V, Circle, 3}},
                  {At(12, 0), At(12, 1), At(12, 2), At(10, 1), At(11, 1), At(12, 1)}},
        Runs_Case{"RowsTopDownThenColumnsLeftToRight",
                  Board_From_Text({"S . . . . . T", "S . T T T . T", "S C C C . . T", "T T . . . . ."}),
                  {{At(10, 2), 3, H, Triangle, 3},
                   {At(11, 1), 3, H, Circle, 3},
                   {At(9, 0), 3, V, Square, 3},
                   {At(9, 6), 3, V, Triangle, 3}},
                  {At(10, 2), At(10, 3), At(10, 4), At(11, 1), At(11, 2), At(11, 3), At(9, 0), At(10, 0),
                   At(11, 0), At(9, 6), At(10, 6), At(11, 6)}},
        Runs_Case{"RunsInTheDeadZoneCountToo",
                  Board_From_Text({"C C C . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                   ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                   ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                   ". . . . . . ."}),
                  {{At(0, 0), 3, H, Circle, 3}},
                  {0, 1, 2}}),
    [](const testing::TestParamInfo<Runs_Case>& info) { return info.param.Name; });

// The second argument is the count of runs already found in the turn. With 2 before it, the
// circles become run 3 and the triangles run 4, so a chain keeps counting across checks.
TEST(Runs, AreNumberedAfterTheRunsTheTurnAlreadyFound) {
    const Board b = Board_From_Text({"C C C T T T ."});
    Check_Result r;
    Find_Runs(b, 2, r);
    ASSERT_EQ(r.Runs.Size(), 2);
    EXPECT_EQ(r.Runs[0].Combo, 3);
    EXPECT_EQ(r.Runs[1].Combo, 4);
}

// The same Check_Result is used twice on purpose. The first board leaves a run, three cells to
// clear and the obstacle at At(12, 0) in it, and all of that must be gone after the second call.
TEST(Runs, AnotherCheckStartsItsListsAfresh) {
    Check_Result r;
    Find_Runs(Board_From_Text({"X C C C . . ."}), 0, r);
    ASSERT_FALSE(r.Stable());
    // An earlier run count of 1 must not make an empty board unstable: stability depends on this
    // check's runs alone.
    Find_Runs(Board{}, 1, r);
    EXPECT_TRUE(r.Stable());
    EXPECT_TRUE(r.Clear.Empty());
    EXPECT_TRUE(r.Disturb.Empty());
}

// A board with at least one run, and the obstacles expected beside all its runs, joined in the
// order in which the runs were found.
struct Disturb_Case {
    std::string Name;
    Board Board_;
    std::vector<int> Disturb; // Block_Disturb_Clear in the order of examination
};

void PrintTo(const Disturb_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Disturb_Table : public testing::TestWithParam<Disturb_Case> {};

TEST_P(Disturb_Table, ListsTheObstaclesBesideTheRecordedCells) {
    const Disturb_Case& c = GetParam();
    Check_Result r;
    Find_Runs(c.Board_, 0, r);
    // Keeps a case that expects an empty Disturb list from passing merely because no run was
    // found.
    ASSERT_FALSE(r.Stable());
    EXPECT_EQ(Disturb_Of(r), c.Disturb);
    // The runs' slices must follow one another without gap or overlap. With an obstacle beside two
    // runs, the first has begin 0 and count 1, the second begin 1 and count 1, and the sum of 2
    // matches the list's size, so no entry belongs to no run.
    int listed = 0;
    for (const Rules::Run& run : r.Runs) {
        EXPECT_EQ(run.Disturb_Begin, listed);
        listed += run.Disturb_Count;
    }
    EXPECT_EQ(listed, r.Disturb.Size());
}

// The cases around rows 0 to 4 fix where looking upward stops. Only the step from row 3 to row 2
// is blocked, for row and column runs alike: a run in row 4 still sees row 3, and one in row 1
// still sees row 0. Looking down and sideways has no such limit apart from the board's edges.
INSTANTIATE_TEST_SUITE_P(
    Rules, Disturb_Table,
    testing::Values(
        // Ends first, then the row above, then the row below; no diagonal.
        Disturb_Case{"RowRunSurrounded",
                     Board_From_Text({"X X X X X . .", "X C C C X . .", "X X X X X . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . ."}),
                     {At(8, 0), At(8, 4), At(7, 1), At(7, 2), At(7, 3), At(9, 1), At(9, 2), At(9, 3)}},
        // Left side, right side (top to bottom), the cell below, then the cell above.
        Disturb_Case{"ColumnRunSurrounded",
                     Board_From_Text({"X X X . . . .", "X T X . . . .", "X T X . . . .", "X T X . . . .",
                                      "X X X . . . .", ". . . . . . ."}),
                     {At(8, 0), At(9, 0), At(10, 0), At(8, 2), At(9, 2), At(10, 2), At(11, 1), At(7, 1)}},
        Disturb_Case{"ColumnRunInRowsFiveToSevenLooksAtRowsFourAndEight",
                     Board_From_Text({". . . X . . .", ". . . S . . .", ". . . S . . .", ". . . S . . .",
                                      ". . . X . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . ."}),
                     {At(8, 3), At(4, 3)}},
        Disturb_Case{"RowRunInRowThreeDoesNotLookIntoTheDeadZone",
                     Board_From_Text({". X X X . . .", ". C C C . . .", ". X . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . ."}),
                     {At(4, 1)}},
        Disturb_Case{"RowRunInRowFourLooksAtRowThree",
                     Board_From_Text({". X . . . . .", ". C C C . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . ."}),
                     {At(3, 1)}},
        Disturb_Case{"ColumnRunFromRowThreeDoesNotLookIntoTheDeadZone",
                     Board_From_Text({"X . . . . . .", "C . . . . . .", "C . . . . . .", "C . . . . . .",
                                      "X . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . ."}),
                     {At(6, 0)}},
        Disturb_Case{"RowRunInRowOneLooksAtRowZero",
                     Board_From_Text({"X . X . . . .", "T T T X . . .", "X . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . ."}),
                     {At(1, 3), At(0, 0), At(0, 2), At(2, 0)}},
        Disturb_Case{"RowRunInRowZeroLooksOnlyBelow",
                     Board_From_Text({". . . . C C C", ". . . . X . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                      ". . . . . . ."}),
                     {At(1, 4)}},
        // Only the five recorded cells are looked around: the left end falls on the sixth circle.
        Disturb_Case{"SixAtTheEdgeLookAroundTheirLastFive", Board_From_Text({"X C C C C C C"}), {}},
        Disturb_Case{"ObstacleBesideTwoRunsIsListedTwice",
                     Board_From_Text({". . . . T . .", ". . . . T . .", "C C C X T . ."}),
                     {At(12, 3), At(12, 3)}},
        Disturb_Case{"ColumnRunAtTheBottomHasNoCellBelow",
                     Board_From_Text({"X . . . . . .", "S . . . . . .", "S . . . . . .", "S . . . . . ."}),
                     {At(9, 0)}}),
    [](const testing::TestParamInfo<Disturb_Case>& info) { return info.param.Name; });

// Calls Disturb_Check directly with runs that cannot lie on the board, and expects each to be
// refused as a whole rather than trimmed to the cells that fit.
TEST(Disturb_Check, RunsThatWouldLeaveTheBoardListNothing) {
    // Both bottom rows are full of obstacles, so examining even the part of a run that lies on the
    // board would list something.
    const Board b = Board_From_Text({"X X X X X X X", "X X X X X X X"});
    Disturb_List out;
    // Would need columns 5, 6 and 7, but the last column is 6.
    Disturb_Check(b, At(12, 5), 3, Direction::Width, out);
    // Would need rows 11, 12 and 13, but the last row is 12.
    Disturb_Check(b, At(11, 0), 3, Direction::Height, out);
    // A start just before the first cell, and below one just past the last, cover both ends of the
    // index range.
    Disturb_Check(b, -1, 3, Direction::Width, out);
    Disturb_Check(b, Board_Cells, 3, Direction::Width, out);
    EXPECT_TRUE(out.Empty());
}

} // namespace
