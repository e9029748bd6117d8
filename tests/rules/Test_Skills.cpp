// The monsters' choices of cells, columns and codes: scan orders, the limits by power, the draws with a
// fixed seed, and skill 15's landing cells and codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "rules/Skills.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

template <typename L>
std::vector<int> Of(const L& list) {
    return std::vector<int>(list.begin(), list.end());
}

// A board whose 35 shape cells fill rows 8 to 12 with a pattern that has no runs, and an obstacle or a
// gap here and there.
const Board Busy = Board_From_Text({
    "C T . S X C T",
    "S X C T S . S",
    "T S T C C T C",
    "C C S T S C T",
    "T S C C T S S",
});

std::vector<int> Shape_Cells(const Board& b) {
    std::vector<int> v;
    for (int i = 0; i < Board_Cells; ++i)
        if (Is_Shape(b[i])) v.push_back(i);
    return v;
}

// Skills 1 and 7 visit the shape cells in their scan order and draw once for each, taking a cell on a low
// enough draw, until `power` are taken. The expected picks follow from an independent copy of the
// generator.
struct Scan_Case {
    std::string Name;
    int Power;
    bool From_Bottom; // skill 7
    std::uint64_t Seed;
};
void PrintTo(const Scan_Case& c, std::ostream* os) {
    *os << c.Name;
}
class Scan_Table : public testing::TestWithParam<Scan_Case> {};

TEST_P(Scan_Table, TakesTheCellsWhoseDrawsAreLowInScanOrderAndStopsAtThePower) {
    const Scan_Case& c = GetParam();
    host::Random random(c.Seed), probe(c.Seed);

    std::vector<int> order = Shape_Cells(Busy);
    if (c.From_Bottom) {
        std::reverse(order.begin(), order.end());
        order.erase(std::remove(order.begin(), order.end(), 0), order.end());
    }
    const int limit = c.From_Bottom ? 14 : 74;
    std::vector<int> expected, codes;
    int draws = 0;
    for (int i : order) {
        ++draws;
        if (probe.Range(0, 100) <= limit && static_cast<int>(expected.size()) < c.Power) {
            expected.push_back(i);
            if (c.From_Bottom) codes.push_back(probe.Range(1, 5));
            if (static_cast<int>(expected.size()) == c.Power) break;
        }
    }

    std::vector<int> got, got_codes;
    if (c.From_Bottom) {
        const Recolour r = Pick_From_Bottom(Busy, c.Power, random);
        got = Of(r.Cells);
        got_codes = Of(r.Codes);
    } else {
        got = Of(Pick_From_Top(Busy, c.Power, random));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got_codes, codes);
    EXPECT_LE(static_cast<int>(got.size()), std::max(c.Power, 0));
    // The same number of draws: the next draw of both generators agrees.
    EXPECT_EQ(random.Next_U32(), probe.Next_U32()) << draws << " draws expected";
}

INSTANTIATE_TEST_SUITE_P(Skills, Scan_Table,
                         testing::Values(Scan_Case{"Top_Power0_DrawsForEveryShapeAndTakesNone", 0, false, 3},
                                         Scan_Case{"Top_Power3_StopsAtTheThird", 3, false, 11},
                                         Scan_Case{"Top_Power100_TakesAboutThreeInFour", 100, false, 5},
                                         Scan_Case{"Bottom_Power0", 0, true, 3},
                                         Scan_Case{"Bottom_Power2", 2, true, 17},
                                         Scan_Case{"Bottom_Power100", 100, true, 23}),
                         [](const auto& info) { return info.param.Name; });

TEST(Skills, ScansStartAtTheirEndsAndSkillSevenNeverVisitsIndexZero) {
    // Power 1 with every shape cell taken at once would need a draw of 74 or less; over many seeds the
    // first pick of skill 1 is most often the first shape cell, skill 7's most often the last one, and
    // skill 7 never picks index 0.
    Board b = Board_From_Text({"C . . . . . S"});
    b[0] = Code::Triangle;
    int top_first = 0, bottom_last = 0, zero = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        host::Random r1(seed), r7(seed);
        const Skill_Cells top = Pick_From_Top(b, 1, r1);
        if (!top.Empty() && top[0] == 0) ++top_first;
        const Recolour bottom = Pick_From_Bottom(b, 1, r7);
        if (!bottom.Cells.Empty() && bottom.Cells[0] == At(12, 6)) ++bottom_last;
        for (int i : bottom.Cells)
            if (i == 0) ++zero;
    }
    EXPECT_NEAR(top_first / 400.0, 0.75, 0.07);
    EXPECT_NEAR(bottom_last / 400.0, 0.15, 0.05);
    EXPECT_EQ(zero, 0);
}

TEST(Skills, RateOfTheDrawsAndTheNewCodesOfSkillSeven) {
    // Over many boards: skill 1 takes three in four shape cells, skill 7 takes about 15 in 100 and gives
    // each of the four codes (the obstacle among them) alike, its own code included.
    int taken1 = 0, taken7 = 0, visited = 0;
    std::set<int> codes;
    int same = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        host::Random r(seed);
        taken1 += Pick_From_Top(Busy, 1000, r).Size();
        const Recolour rc = Pick_From_Bottom(Busy, 1000, r);
        taken7 += rc.Cells.Size();
        for (int k = 0; k < rc.Cells.Size(); ++k) {
            codes.insert(rc.Codes[k]);
            if (rc.Codes[k] == Busy[rc.Cells[k]]) ++same;
        }
        visited += static_cast<int>(Shape_Cells(Busy).size());
    }
    EXPECT_NEAR(static_cast<double>(taken1) / visited, 0.75, 0.03);
    EXPECT_NEAR(static_cast<double>(taken7) / visited, 0.15, 0.02);
    EXPECT_EQ(codes, (std::set<int>{1, 2, 3, 4}));
    EXPECT_GT(same, 0);
}

struct Tops_Case {
    std::string Name;
    Board Before;
    int Power;
    std::vector<int> Tops;    // skill 14: column order
    std::vector<int> Highest; // skill 3 at Power
};
void PrintTo(const Tops_Case& c, std::ostream* os) {
    *os << c.Name;
}
class Tops_Table : public testing::TestWithParam<Tops_Case> {};

TEST_P(Tops_Table, ColumnTopsInColumnOrderAndTheHighestFirst) {
    const Tops_Case& c = GetParam();
    EXPECT_EQ(Of(Column_Tops(c.Before)), c.Tops);
    EXPECT_EQ(Of(Highest_Tops(c.Before, c.Power)), c.Highest);
}

INSTANTIATE_TEST_SUITE_P(
    Skills, Tops_Table,
    testing::Values(Tops_Case{"SevenColumns_PowerTwo_SameRowLeftFirst",
                              Board_From_Text({". . S . . . C", "C . T . T . S", "T C S C S T C"}),
                              2,
                              {At(11, 0), At(12, 1), At(10, 2), At(12, 3), At(11, 4), At(12, 5), At(10, 6)},
                              {At(10, 2), At(10, 6)}},
                    Tops_Case{
                        "ObstacleOnTop_TheShapeBelowIt",
                        Board_From_Text({"X . . . . . .", "X . . . . . .", "C . . X . . .", "T . . X . . ."}),
                        5,
                        {At(11, 0)},
                        {At(11, 0)}},
                    Tops_Case{"EmptyAndObstacleColumnsGiveNothing_PowerZero",
                              Board_From_Text({". X . . . . .", "S X . . . . T"}),
                              0,
                              {At(12, 0), At(12, 6)},
                              {}},
                    Tops_Case{"PowerAboveTheCount",
                              Board_From_Text({"C . . . . . .", "S . . . . . T"}),
                              9,
                              {At(11, 0), At(12, 6)},
                              {At(11, 0), At(12, 6)}}),
    [](const auto& info) { return info.param.Name; });

TEST(Skills, PreviewReachIsThePowerWithinTheSixCells) {
    EXPECT_EQ(Preview_Reach(10), 6);
    EXPECT_EQ(Preview_Reach(6), 6);
    EXPECT_EQ(Preview_Reach(2), 2);
    EXPECT_EQ(Preview_Reach(0), 0);
    EXPECT_EQ(Preview_Reach(-3), 0);
}

TEST(Skills, LowestInColumnGoesUpTheDrawnColumnToRowOne) {
    // Every column holds shapes from row 1 down with an obstacle in row 10: the pick is the column's
    // shape cells from the bottom, the obstacle passed over, row 0 never.
    Board b;
    for (int c = 0; c < Board_Width; ++c) {
        for (int r = 0; r < Board_Height; ++r)
            b.At(r, c) = static_cast<std::uint8_t>(1 + (r + c) % 3);
        b.At(10, c) = Code::Disturb;
    }
    for (int power : {0, 2, 5, 30}) {
        host::Random random(power + 7), probe(power + 7);
        const int column = probe.Range(0, Board_Width);
        const Column_Pick pick = Lowest_In_Column(b, power, random);
        EXPECT_EQ(pick.Column, column);
        std::vector<int> expected;
        for (int r = 12; r >= 1 && static_cast<int>(expected.size()) < power; --r)
            if (r != 10) expected.push_back(At(r, column));
        EXPECT_EQ(Of(pick.Cells), expected) << "power " << power;
    }
}

TEST(Skills, ColumnRunFromTheTopShape) {
    // Column 2 only: its top shape is in row 7 under an obstacle, an obstacle in row 9 and a gap in
    // row 10 are left as they are.
    const Board b = Board_From_Text({
        ". . X . . . .",
        ". . C . . . .",
        ". . T . . . .",
        ". . X . . . .",
        ". . . . . . .",
        ". . S . . . .",
        ". . C . . . .",
    });
    struct Case {
        int Power;
        std::vector<int> Cells;
    };
    for (const Case& c :
         {Case{1, {At(7, 2)}}, Case{0, {At(7, 2)}}, Case{4, {At(7, 2), At(8, 2)}},
          Case{5, {At(7, 2), At(8, 2), At(11, 2)}}, Case{20, {At(7, 2), At(8, 2), At(11, 2), At(12, 2)}}}) {
        // A seed whose first four draws find column 2 at some attempt.
        for (std::uint64_t seed = 1; seed < 200; ++seed) {
            host::Random probe(seed);
            bool hit = false;
            for (int a = 0; a < 4 && !hit; ++a)
                hit = probe.Range(0, Board_Width) == 2;
            if (!hit) continue;
            host::Random random(seed);
            EXPECT_EQ(Of(Column_Run_From_Top(b, c.Power, random)), c.Cells) << "power " << c.Power;
            break;
        }
    }
    // Four draws that miss column 2 choose nothing; on an empty board exactly four draws are made.
    for (std::uint64_t seed = 1; seed < 300; ++seed) {
        host::Random probe(seed);
        bool hit = false;
        for (int a = 0; a < 4; ++a)
            hit = hit || probe.Range(0, Board_Width) == 2;
        if (hit) continue;
        host::Random random(seed);
        EXPECT_TRUE(Column_Run_From_Top(b, 3, random).Empty());
        break;
    }
    host::Random random(9), probe(9);
    EXPECT_TRUE(Column_Run_From_Top(Board{}, 3, random).Empty());
    for (int a = 0; a < 4; ++a)
        probe.Range(0, Board_Width);
    EXPECT_EQ(random.Next_U32(), probe.Next_U32());
}

TEST(Skills, DropColumnsAreDifferentAndAtMostSeven) {
    EXPECT_EQ(Of(Obstacle_Row().Columns), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Of(Obstacle_Row().Codes), std::vector<int>(7, Code::Disturb));
    for (int power : {0, 3, 7, 12}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            host::Random random(seed);
            const Skill_Drop d = Obstacles_In_Columns(power, random);
            const std::set<int> distinct(d.Columns.begin(), d.Columns.end());
            EXPECT_EQ(d.Columns.Size(), std::min(power, 7));
            EXPECT_EQ(static_cast<int>(distinct.size()), d.Columns.Size());
            EXPECT_EQ(Of(d.Codes), std::vector<int>(static_cast<std::size_t>(d.Columns.Size()), 4));
        }
    }
}

TEST(Skills, LandingCellIsTheLowestEmptyCellDownToRowFour) {
    const Board b = Board_From_Text({
        ". . . . . . C", // row 4
        ". . . . . . S",
        ". . . . . . C",
        ". . . T . . S",
        ". . . . . . C", // a gap under the triangle of column 3
        ". . . . . . S",
        ". . . . . . C",
        ". . . . . . S",
        "C . . S . . C",
    });
    EXPECT_EQ(Landing_Cell(b, 0), At(11, 0));
    EXPECT_EQ(Landing_Cell(b, 1), At(12, 1));
    EXPECT_EQ(Landing_Cell(b, 3), At(11, 3));
    EXPECT_EQ(Landing_Cell(b, 6), -1); // filled from row 4 down
    Board row3 = b;
    row3.At(3, 6) = Code::Empty; // row 3 is never a landing cell
    EXPECT_EQ(Landing_Cell(row3, 6), -1);
}

TEST(Skills, UnmatchedCodeNeverEqualsALandingNeighbour) {
    // Landing cells with three, two and one neighbours of distinct codes: every seed gives the one code
    // left (or one of those left), and over the seeds every code left comes up.
    const Board b = Board_From_Text({
        "C . T . . . .",
        "C S T . . . .",
        "T X C . . S .",
    });
    struct Case {
        int Landing;
        std::set<int> Allowed;
    };
    for (const Case& c : {Case{At(11, 1), {3}},       // left C, right T, below X
                          Case{At(11, 0), {1, 4}},    // right S, below T, nothing left of it
                          Case{At(12, 6), {1, 2, 4}}, // left S, nothing right or below
                          Case{At(11, 5), {1, 2, 4}}, // empty beside it, S below
                          Case{At(10, 1), {4}}}) {    // left C, right T, below S
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            host::Random random(seed);
            const int code = Unmatched_Code(b, c.Landing, random);
            EXPECT_TRUE(c.Allowed.count(code)) << "landing " << c.Landing << " code " << code;
            seen.insert(code);
        }
        EXPECT_EQ(seen, c.Allowed) << "landing " << c.Landing;
    }
}

TEST(Skills, UnmatchedDropsAreAllOrNothing) {
    // Column 4 is filled from row 4 down: any drop of all seven columns meets it and drops nothing;
    // smaller drops that miss it drop into different columns, each cell unlike its landing neighbours.
    Board b = Board_From_Text({
        ". . . . C . .",
        ". . . . S . .",
        ". . . . C . .",
        ". . . . S . .",
        ". . . . T . .",
        ". . . . C . .",
        ". . . . S . .",
        ". . . . T . .",
        "C T . S C S .",
    });
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        host::Random random(seed);
        EXPECT_TRUE(Unmatched_Drops(b, 7, random).Columns.Empty());
        EXPECT_TRUE(Unmatched_Drops(b, 9, random).Columns.Empty());
    }
    int dropped = 0, refused = 0;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        host::Random random(seed);
        const Skill_Drop d = Unmatched_Drops(b, 3, random);
        if (d.Columns.Empty()) {
            ++refused;
            continue;
        }
        ++dropped;
        ASSERT_EQ(d.Columns.Size(), 3);
        ASSERT_EQ(d.Codes.Size(), 3);
        const std::set<int> distinct(d.Columns.begin(), d.Columns.end());
        EXPECT_EQ(distinct.size(), 3u);
        EXPECT_EQ(distinct.count(4), 0u) << "seed " << seed;
        for (int k = 0; k < 3; ++k) {
            const int e = Landing_Cell(b, d.Columns[k]);
            const int r = Board_Row(e), c = Board_Column(e);
            if (c > 0) {
                EXPECT_NE(d.Codes[k], b.At(r, c - 1));
            }
            if (c < 6) {
                EXPECT_NE(d.Codes[k], b.At(r, c + 1));
            }
            if (r < 12) {
                EXPECT_NE(d.Codes[k], b.At(r + 1, c));
            }
        }
    }
    EXPECT_GT(dropped, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
