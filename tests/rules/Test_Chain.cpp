// A whole turn without its waits: chains, the damage per shape with the combo bonus, the dead-line test,
// and the damage step on the target.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/Chain.h"
#include "rules/Fill.h"
#include "rules/Piece.h"
#include "rules/Runs.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace Rules {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in namespace Rules;
// it makes a failed comparison show the three counts.
inline void PrintTo(const Shape_Damage& d, std::ostream* os) {
    *os << "{C " << d.Circle << ", T " << d.Triangle << ", S " << d.Square << "}";
}
} // namespace Rules

namespace {

// One row of the table, initialised by position, so the order of the fields matters. Damage
// triples read circle, triangle, square.
struct Damage_Case {
    std::string Name;
    // The trailing underscore keeps the member from hiding the type Board, which After still needs
    // below.
    Board Board_;
    int Runs;
    // Counts rounds of clearing, not runs: three runs that vanish together are one clear, while a
    // chain of two is two.
    int Clears;
    int Bonus;
    // Damage before the combo bonus; Dealt adds the bonus to each shape that had a run and leaves
    // the others at zero.
    Shape_Damage Found;
    Shape_Damage Dealt;
    Board After;
};

void PrintTo(const Damage_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Damage_Table : public testing::TestWithParam<Damage_Case> {};

// Resolve_Turn gets a board without a landing, so each case starts from a position that is already
// at rest. It works in place, hence the copy compared with After.
TEST_P(Damage_Table, RunsAndTheComboBonusMakeTheTurnsDamage) {
    const Damage_Case& c = GetParam();
    Board b = c.Board_;
    const Turn_Result t = Resolve_Turn(b);
    EXPECT_EQ(t.Runs, c.Runs);
    EXPECT_EQ(t.Clears, c.Clears);
    EXPECT_EQ(t.Bonus, c.Bonus);
    EXPECT_EQ(t.Found, c.Found);
    EXPECT_EQ(t.Dealt, c.Dealt);
    EXPECT_EQ(b, c.After);
    EXPECT_EQ(t.Cleared, c.Runs > 0);
    EXPECT_FALSE(t.Lost);
}

// A cell shared by two runs counts in both: the three square runs hold nine cells but find 3 + 3 +
// 4 = 10, and the bonus of 4 makes 14. The X cells between runs vanish with them, yet add neither
// a run nor damage. The lambda's names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rules, Damage_Table,
    testing::Values(Damage_Case{"NoRun",
                                Board_From_Text({"C T . . . . .", "C T S . . . ."}),
                                0,
                                0,
                                0,
                                {},
                                {},
                                Board_From_Text({"C T . . . . .", "C T S . . . ."})},
                    Damage_Case{"OneRunOfFiveTriangles",
                                Board_From_Text({"T T T T T S ."}),
                                1,
                                1,
                                0,
                                {0, 5, 0},
                                {0, 5, 0},
                                Board_From_Text({". . . . . S ."})},
                    // The clear drops a circle between two circles: a chain, two runs, bonus 2.
                    Damage_Case{"ChainOfTwoCircleRuns",
                                Board_From_Text({". . C . . . .", ". . T C C . .", "C C C S S . ."}),
                                2,
                                2,
                                2,
                                {6, 0, 0},
                                {8, 0, 0},
                                Board_From_Text({". . T S S . ."})},
                    Damage_Case{
                        "ThreeSquareRunsOfThreeThreeAndFour",
                        Board_From_Text({"S . . . . . .", "S . . . . . .", "S . . . . . .", "S S S . S S S"}),
                        3,
                        1,
                        4,
                        {0, 0, 10},
                        {0, 0, 14},
                        Board{}},
                    Damage_Case{"TwoShapesBothGetTheBonus",
                                Board_From_Text({"C C C S S S ."}),
                                2,
                                1,
                                2,
                                {3, 0, 3},
                                {5, 0, 5},
                                Board{}},
                    Damage_Case{"TwoCircleRunsAndFourSquares",
                                Board_From_Text({"C C C . . . .", "X X X . . . .", "C C C S S S S"}),
                                3,
                                1,
                                4,
                                {6, 0, 4},
                                {10, 0, 8},
                                Board{}},
                    Damage_Case{"FourRunsGiveTheBonusOfThree",
                                Board_From_Text({"T T T S S S .", "X X X X X X .", "C C C S S S ."}),
                                4,
                                1,
                                4,
                                {3, 3, 6},
                                {7, 7, 10},
                                Board{}}),
    [](const testing::TestParamInfo<Damage_Case>& info) { return info.param.Name; });

// A single run earns no bonus, two earn 2, and from three on it stays at 4. A run's own damage is
// its length, capped at 5.
TEST(Damage, ComboBonusByRunsOfTheTurn) {
    const int bonus[] = {0, 0, 2, 4, 4, 4};
    for (int runs = 0; runs < 6; ++runs)
        EXPECT_EQ(Combo_Bonus(runs), bonus[runs]) << runs;
    for (int cells = 3; cells <= 7; ++cells)
        EXPECT_EQ(Run_Damage(cells), cells < 5 ? cells : 5) << cells;
}

// Column 3 filled from row 3 down without a run; column 4 empty.
const Board Full_Column =
    Board_From_Text({". . . X . . .", ". . . C . . .", ". . . T . . .", ". . . X . . .", ". . . C . . .",
                     ". . . T . . .", ". . . X . . .", ". . . C . . .", ". . . T . . .", ". . . X . . ."});
// With pivot 2 the circle and the square come down in board column 3 and the triangle in column 4.
// Each column falls on its own, so the triangle can go to the bottom while the other two stay on
// top.
const Piece New_Piece = Piece_From_Text({". C T", ". S .", ". . ."});

// Column 3 is filled up to row 3, so the square stops at row 2 and the circle at row 1, both in
// the dead zone. No run forms to bring them down.
TEST(Turn, ALandingThatLeavesACellInTheDeadZoneIsLost) {
    Board b = Full_Column;
    const Turn_Result t = Play_Turn(b, New_Piece, 2);
    EXPECT_EQ(t.Runs, 0);
    EXPECT_TRUE(t.Lost);
    EXPECT_EQ(b.At(2, 3), Square);
    EXPECT_EQ(b.At(1, 3), Circle);
}

TEST(Turn, ARunThatLetsTheDeadZoneFallIsNotLost) {
    // The square lands on two squares in rows 3 and 4; their run clears and the circle falls to row 4.
    Board b = Board_From_Text({". . . S . . .", ". . . S . . .", ". . . C . . .", ". . . T . . .",
                               ". . . X . . .", ". . . C . . .", ". . . T . . .", ". . . X . . .",
                               ". . . C . . .", ". . . T . . ."});
    const Turn_Result t = Play_Turn(b, New_Piece, 2);
    EXPECT_EQ(t.Runs, 1);
    // One run of three squares: 3 damage and no bonus.
    EXPECT_EQ(t.Dealt, (Shape_Damage{0, 0, 3}));
    // The dead zone is tested after the clears and falls. Tested right after the landing, this
    // turn would be lost, with cells in rows 1 and 2.
    EXPECT_FALSE(t.Lost);
    EXPECT_EQ(b, Board_From_Text({". . . C . . .", ". . . C . . .", ". . . T . . .", ". . . X . . .",
                                  ". . . C . . .", ". . . T . . .", ". . . X . . .", ". . . C . . .",
                                  ". . . T T . ."}));
}

// One filled cell at a time, on a fresh board, so the edge of the dead zone is checked at every
// index.
TEST(Turn, AnyCellOfTheThreeTopRowsLoses) {
    for (int idx = 0; idx < Board_Cells; ++idx) {
        Board b;
        b[idx] = Disturb;
        EXPECT_EQ(Dead_Zone_Filled(b), Board_Row(idx) < Dead_Line) << idx;
    }
    EXPECT_FALSE(Dead_Zone_Filled(Board{}));
}

TEST(Turn, ALandingWithoutARunDealsNothing) {
    Board b;
    const Turn_Result t = Play_Turn(b, New_Piece, 2);
    EXPECT_EQ(t.Landing.Passes, 13);
    EXPECT_EQ(t.Runs, 0);
    EXPECT_FALSE(t.Cleared);
    EXPECT_EQ(t.Dealt, Shape_Damage{});
    EXPECT_FALSE(t.Lost);
}

// Account is the damage due by shape, and Expected holds the damage, the life left and whether the
// target lives.
struct Hit_Case {
    std::string Name;
    int Type;
    int Life;
    Shape_Damage Account;
    Target_Hit Expected;
};

void PrintTo(const Hit_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Hit_Table : public testing::TestWithParam<Hit_Case> {};

// The damage is the sum of all three shapes plus the target's own shape once more: a square target
// with {1, 0, 4} takes 1 + 4 + 4 = 9, and life 10 becomes 1. Life stops at 0, but the damage is
// reported whole, even beyond the life there was. Type 0 matches no shape, so nothing doubles.
TEST_P(Hit_Table, TheTargetTakesItsOwnShapeDouble) {
    const Hit_Case& c = GetParam();
    // Hit_Target empties the account it is given, so it works on a copy of the case.
    Shape_Damage account = c.Account;
    const Target_Hit hit = Hit_Target(c.Type, c.Life, account);
    EXPECT_EQ(hit.Damage, c.Expected.Damage);
    EXPECT_EQ(hit.Life, c.Expected.Life);
    EXPECT_EQ(hit.Alive, c.Expected.Alive);
    EXPECT_EQ(account, Shape_Damage{}); // used up either way
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Hit_Table,
    testing::Values(Hit_Case{"SquareMonsterSurvives", Square, 10, {1, 0, 4}, {9, 1, true}},
                    Hit_Case{"SquareMonsterDies", Square, 10, {0, 0, 5}, {10, 0, false}},
                    Hit_Case{"DamageBeyondLifeCountsWhole", Circle, 3, {0, 20, 0}, {20, 0, false}},
                    Hit_Case{"OwnShapeBeyondLifeCountsDouble", Triangle, 3, {0, 20, 0}, {40, 0, false}},
                    Hit_Case{"NothingDueChangesNothing", Circle, 7, {}, {0, 7, true}},
                    Hit_Case{"ExactLifeKills", Circle, 8, {4, 0, 0}, {8, 0, false}},
                    Hit_Case{"NoShapeDoublesNothing", 0, 50, {2, 3, 4}, {9, 41, true}}),
    [](const testing::TestParamInfo<Hit_Case>& info) { return info.param.Name; });

int Filled(const Board& b) {
    int n = 0;
    for (int idx = 0; idx < Board_Cells; ++idx)
        n += b[idx] != Empty;
    return n;
}

// True when no filled cell has an empty one directly below it. The loop starts at the second row
// because it looks one row up.
bool Settled(const Board& b) {
    for (int idx = Board_Width; idx < Board_Cells; ++idx)
        if (b[idx] == Empty && b[idx - Board_Width] != Empty) return false;
    return true;
}

// Depends on the order of the cells and on their stored values, so renumbering the shapes changes
// the golden hashes even if play stays the same. The product wraps modulo 2^64.
std::uint64_t Hash(const Board& b) {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (std::uint8_t c : b.Cells)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Random games from a first fill: random pieces, each dropped at a random placement. Returns the hash of
// the board after every turn until the game is lost or `turns` are played.
std::vector<std::uint64_t> Play_Random_Game(std::uint64_t seed, int map, int turns) {
    // One generator serves the fill, the pieces and the placements, so an extra draw anywhere
    // shifts everything after it.
    host::Random random(seed);
    Board b;
    Fill_Board(b, map, random);
    std::vector<std::uint64_t> hashes;
    Placement_List places;
    Check_Result check;
    for (int turn = 0; turn < turns; ++turn) {
        Preview next;
        for (int k = 0; k < 3; ++k)
            next[k] = static_cast<std::uint8_t>(random.Range(1, 4));
        Placements(Piece_From_Preview(next), Start_Pivot, places);
        const Placement& p = places[random.Range(0, places.Size())];
        const int before = Filled(b);
        // The landing is tried on a copy, because Play_Turn below lands the same piece on b
        // itself.
        Board landed = b;
        const Landing_Result l = Land_Piece(landed, p.Cells, p.Pivot);
        // A landing writes each piece cell once and overwrites nothing.
        EXPECT_EQ(Filled(landed), before + 3);
        EXPECT_TRUE(l.Blocked.Empty());
        const Turn_Result t = Play_Turn(b, p.Cells, p.Pivot);
        EXPECT_TRUE(Settled(b)) << Grid_To_Text(b);
        // The turn must have cleared every run, chains included, so a new search finds none.
        Find_Runs(b, 0, check);
        EXPECT_TRUE(check.Stable()) << Grid_To_Text(b);
        EXPECT_EQ(t.Lost, Dead_Zone_Filled(b));
        EXPECT_GE(t.Dealt.Total(), t.Found.Total());
        EXPECT_EQ(t.Clears > 0, t.Runs > 0);
        hashes.push_back(Hash(b));
        // The checks here are EXPECTs, since ASSERT cannot be used in a function that returns a
        // value; this break stops a game that has gone wrong.
        if (t.Lost || testing::Test::HasFailure()) break;
    }
    return hashes;
}

TEST(Turn, RandomGamesLeaveSettledStableBoards) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // The seed also picks the layout, cycling through 0 to Layout_Count - 1.
        Play_Random_Game(seed, static_cast<int>(seed % Layout_Count), 200);
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
}

// Recorded from these rules: any change to a rule or to the order of the draws changes them.
TEST(Turn, GoldenRandomGame) {
    // The vectors must match in length too, so this game has to last all twelve turns.
    const std::vector<std::uint64_t> hashes = Play_Random_Game(7, 0, 12);
    const std::vector<std::uint64_t> golden{
        10442649868411497480ULL, 11120504935431269278ULL, 5150754805892092575ULL,  17375279805959981068ULL,
        13747126819105183573ULL, 7129928984073316616ULL,  13969708030102198581ULL, 14900829602731186333ULL,
        5313815496226590479ULL,  16160531934481236450ULL, 2634250418465089681ULL,  17025651864886527535ULL};
    EXPECT_EQ(hashes, golden);
}

} // namespace
