// A stage's first board: every layout puts its obstacles and random cells where it should, the fill never
// makes three equal shapes in a line, and the draws come in the game's order so that a seed replays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Fill.h"
#include "rules/Runs.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

// Rows 8 to 12 of each layout, as the stage designers drew them: R random, X obstacle, . empty.
struct Layout_Case {
    int Map;
    std::vector<std::string> Rows;
};

void PrintTo(const Layout_Case& c, std::ostream* os) {
    *os << "layout " << c.Map;
}

const std::vector<std::string> No_Cells{".......", ".......", ".......", ".......", "......."};

class Layout_Table : public testing::TestWithParam<Layout_Case> {};

TEST_P(Layout_Table, CellsStandWhereTheLayoutPutsThemForManySeeds) {
    const Layout_Case& c = GetParam();
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        host::Random random(seed);
        Board b;
        for (int idx = 0; idx < Board_Cells; ++idx)
            b[idx] = Triangle; // a leftover board
        Fill_Board(b, c.Map, random);
        for (int row = 0; row < Board_Height; ++row)
            for (int col = 0; col < Board_Width; ++col) {
                const char want = row < Layout_First_Row
                                      ? '.'
                                      : c.Rows[static_cast<std::size_t>(row - Layout_First_Row)]
                                              [static_cast<std::size_t>(col)];
                const int code = b.At(row, col);
                const bool ok = want == 'R' ? Is_Shape(code) : want == 'X' ? code == Disturb : code == Empty;
                ASSERT_TRUE(ok) << "seed " << seed << " (" << row << ", " << col << ") wants " << want << "\n"
                                << Grid_To_Text(b);
            }
        // No three equal shapes next to each other, in a row or a column.
        Check_Result runs;
        Find_Runs(b, 0, runs);
        ASSERT_TRUE(runs.Stable()) << "seed " << seed << "\n" << Grid_To_Text(b);
        // A cell in column 1 never repeats column 0 when both were drawn.
        for (int row = Layout_First_Row; row < Board_Height; ++row) {
            const std::string& r = c.Rows[static_cast<std::size_t>(row - Layout_First_Row)];
            if (r[0] == 'R' && r[1] == 'R') {
                ASSERT_NE(b.At(row, 0), b.At(row, 1)) << "seed " << seed << " row " << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Layout_Table,
    testing::Values(Layout_Case{0, {".......", "RRRRRRR", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{1, {".......", "XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{2, {".......", "X.X.X.X", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{3, {".......", "RXRXRXR", "RXRXRXR", "RXRXRXR", "RXRXRXR"}},
                    Layout_Case{4, {".......", "RXRXRXR", "XRXRXRX", "RXRXRXR", "XRXRXRX"}},
                    Layout_Case{5, {".......", "RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{6, {"XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{7, {"RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{8, {".......", ".......", "RRRRRRR", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{9, {".......", ".......", "XXXXXXX", "XXXXXXX", "XXXXXXX"}},
                    Layout_Case{10, {".......", ".......", "XRXRXRX", "RXRXRXR", "XRXRXRX"}},
                    Layout_Case{11, {"RXRXRXR", "RXRXRXR", "XRXRXRX", "RXRXRXR", "RXRXRXR"}},
                    Layout_Case{12, {"XXXXXXX", "RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR"}},
                    Layout_Case{13, {"RRRRRRR", "RRRRRRR", "XXXXXXX", "XXXXXXX", "XXXXXXX"}},
                    Layout_Case{14, {".......", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX"}},
                    Layout_Case{15, {"XRXRXRX", "RXRXRXR", "XRXRXRX", "RXRXRXR", "XRXRXRX"}},
                    Layout_Case{16, {".......", ".......", "XRXRXRX", "RXRXRXR", "XRXRXRX"}},
                    Layout_Case{17, {".......", ".......", "RXRXRXR", "RXRXRXR", "RXRXRXR"}},
                    Layout_Case{18, {".......", ".......", "RRRRRRR", "XXXXXXX", "RRRRRRR"}},
                    Layout_Case{19, No_Cells}, Layout_Case{-1, No_Cells}, Layout_Case{1000, No_Cells}),
    [](const testing::TestParamInfo<Layout_Case>& info) {
        return info.param.Map < 0 ? std::string("Minus") + std::to_string(-info.param.Map)
                                  : std::to_string(info.param.Map);
    });

TEST(Fill, BoardsOfObstaclesAloneDrawNothing) {
    for (int map : {9, 14, 19, -1}) {
        host::Random random(77);
        const std::uint64_t before = random.State();
        Board b;
        Fill_Board(b, map, random);
        EXPECT_EQ(random.State(), before) << "layout " << map;
    }
}

// The random cells take their shapes in this order; each is tested against the cells filled before it,
// so the order decides which board a seed gives.
std::vector<int> Rows_In_Order(std::initializer_list<int> rows) {
    std::vector<int> v;
    for (int row : rows)
        for (int col = 0; col < Board_Width; ++col)
            v.push_back(At(row, col));
    return v;
}

TEST(Fill, LayoutSevenFillsItsTopRowLast) {
    Fill_Plan plan;
    Plan_Fill(7, plan);
    EXPECT_EQ(std::vector<int>(plan.Random_Cells.begin(), plan.Random_Cells.end()),
              Rows_In_Order({10, 11, 12, 8}));
    Plan_Fill(0, plan);
    EXPECT_EQ(std::vector<int>(plan.Random_Cells.begin(), plan.Random_Cells.end()),
              Rows_In_Order({9, 10, 11, 12}));
}

// Replaying the shape test cell by cell in the stated order, obstacles first, gives the same board.
TEST(Fill, DrawsFollowTheFillOrder) {
    struct Order {
        int Map;
        std::vector<int> Cells;
    };
    const std::vector<Order> orders{{7, Rows_In_Order({10, 11, 12, 8})},
                                    {0, Rows_In_Order({9, 10, 11, 12})},
                                    {12, Rows_In_Order({9, 11, 12})}};
    for (const Order& o : orders)
        for (std::uint64_t seed = 1; seed <= 50; ++seed) {
            host::Random a(seed), b(seed);
            Board filled;
            Fill_Board(filled, o.Map, a);
            Board replay;
            for (int idx = 0; idx < Board_Cells; ++idx)
                if (filled[idx] == Disturb) replay[idx] = Disturb;
            for (int idx : o.Cells)
                replay[idx] = static_cast<std::uint8_t>(Consecutive_Block_Check(replay, idx, b));
            ASSERT_EQ(filled, replay) << "layout " << o.Map << " seed " << seed;
            EXPECT_EQ(a.State(), b.State());
        }
}

// Recorded from this fill; any change to the draws or their order changes every stage of every seed.
// Layout 7 draws the same shapes as layout 0, rows 10 to 12 first and row 8 last.
TEST(Fill, GoldenBoardsForSeedOne) {
    host::Random random(1);
    Board b;
    Fill_Board(b, 0, random);
    EXPECT_EQ(b, Board_From_Text({"C S C T C S C", "T C S T T C S", "T S S C C S S", "C T T S C S T"}));
    random.Seed(1);
    Fill_Board(b, 7, random);
    EXPECT_EQ(b, Board_From_Text(
                     {"C T T S C S T", "X X X X X X X", "C S C T C S C", "T C S T T C S", "T S S C C S S"}));
}

struct Shape_Case {
    std::string Name;
    Board Board_;
    int Row;
    int Col;
    std::vector<int> Refused; // codes never returned
};

void PrintTo(const Shape_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Shape_Table : public testing::TestWithParam<Shape_Case> {};

TEST_P(Shape_Table, RefusesWhatWouldMakeThreeAndTakesAGoodFirstDraw) {
    const Shape_Case& c = GetParam();
    const int idx = At(c.Row, c.Col);
    auto refused = [&](int code) {
        for (int r : c.Refused)
            if (r == code) return true;
        return false;
    };
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        host::Random random(seed);
        host::Random peek = random;
        const int first = peek.Range(1, 4);
        const int got = Consecutive_Block_Check(c.Board_, idx, random);
        ASSERT_TRUE(Is_Shape(got));
        ASSERT_FALSE(refused(got)) << "seed " << seed << " gave " << got;
        if (!refused(first)) {
            // An admissible first draw is taken as drawn, and it is the only draw.
            ASSERT_EQ(got, first) << "seed " << seed;
            ASSERT_EQ(random.State(), peek.State());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Shape_Table,
    testing::Values(
        Shape_Case{"TwoEqualOnTheLeft", Board_From_Text({"C C . . . . ."}), 12, 2, {Circle}},
        Shape_Case{"OneEqualInColumnZero", Board_From_Text({"T . . . . . ."}), 12, 1, {Triangle}},
        Shape_Case{"OneEqualFurtherRightIsAllowed", Board_From_Text({"T C . . . . ."}), 12, 2, {}},
        Shape_Case{"TwoEqualAbove",
                   Board_From_Text({"S . . . . . .", "S . . . . . .", ". . . . . . ."}),
                   12,
                   0,
                   {Square}},
        Shape_Case{"LeftAndAboveRefuseTwoShapes",
                   Board_From_Text({". . C . . . .", ". . C . . . .", "T T . . . . ."}),
                   12,
                   2,
                   {Circle, Triangle}},
        Shape_Case{"TwoEqualOnTheRight", Board_From_Text({". . . . . C C"}), 12, 4, {Circle}},
        Shape_Case{"OneEqualInColumnSix", Board_From_Text({". . . . . . S"}), 12, 5, {Square}},
        // The cells before column 0 belong to the row above: they are no left neighbours.
        Shape_Case{
            "RowAboveIsNoLeftNeighbour", Board_From_Text({". . . . . C C", ". . . . . . ."}), 12, 0, {}},
        // Above row Dead_Line + 1 there is no second cell to test: one equal cell is enough.
        Shape_Case{"OneEqualInRowFour",
                   Board_From_Text({". T . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                    ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                    ". . . . . . ."}),
                   5,
                   1,
                   {Triangle}},
        Shape_Case{"DeadZoneCellsAreNotLookedAt",
                   Board_From_Text({". C . . . . .", ". C . . . . .", ". C . . . . .", ". . . . . . .",
                                    ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                    ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                                    ". . . . . . ."}),
                   3,
                   1,
                   {}}),
    [](const testing::TestParamInfo<Shape_Case>& info) { return info.param.Name; });

// With two shapes refused by the board and only two drawable, no shape passes: the test gives up with the
// last one tried instead of drawing for ever.
TEST(Fill, ShapeTestEndsWhenNoShapeCanPass) {
    const Board b = Board_From_Text({". . T . . . .", ". . T . . . .", "C C . . . . ."});
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        host::Random random(seed);
        const int got = Consecutive_Block_Check(b, At(12, 2), random, 3);
        EXPECT_TRUE(got == Circle || got == Triangle);
    }
}

} // namespace
