// Clearing the runs a check found and closing the gaps: what is cleared once, which effect carries the
// sound, and which cell moves where.
#include <gtest/gtest.h>

#include <vector>

#include "base/Random.h"
#include "rules/Collapse.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

// Rows count down from the top and hold seven cells each, so At(12, 0) is 84, the bottom left
// corner. The bare numbers 72 and 79 used below are (10, 2) and (11, 2).
constexpr int At(int row, int col) {
    return Board_Index(row, col);
}

struct Cleared {
    int Index;
    int Code;
    bool Sound;
    bool operator==(const Cleared&) const = default;
};

// Copies either effect list into a vector in recorded order, so one comparison checks cells,
// codes, sound and order together.
template <typename L>
std::vector<Cleared> Cleared_Of(const L& list) {
    std::vector<Cleared> v;
    for (const Cleared_Cell& c : list)
        v.push_back({c.Index, c.Code, c.Sound});
    return v;
}

void PrintTo(const Cleared& c, std::ostream* os) {
    *os << "{" << c.Index << ", " << c.Code << (c.Sound ? ", sound}" : "}");
}

// Runs the check and the clearing on a copy of the given board and keeps each stage's outcome, so
// a test states only the board and what it expects.
struct Clear_Run {
    Board Before;
    Check_Result Check;
    Clear_Result Out;
    bool Result = false;

    explicit Clear_Run(const Board& b) : Before(b) {
        Board board = b;
        // The search has to come first: it fills Check, which the clearing then reads as its list
        // of cells.
        Find_Runs(board, 0, Check);
        Result = Clear_And_Collapse(board, Check, Out);
        After = board;
    }
    Board After;
};

TEST(Clear_And_Collapse, RunOfThreeWithACellAbove) {
    Clear_Run r(Board_From_Text({". T . . . . .", "C C C . . . ."}));
    EXPECT_EQ(r.After, Board_From_Text({". T . . . . ."}));
    EXPECT_TRUE(r.Result);
    // One "Block" effect per cell; only the last position of Block_Clear carries the sound.
    EXPECT_EQ(Cleared_Of(r.Out.Cells),
              (std::vector<Cleared>{{84, Circle, false}, {85, Circle, false}, {86, Circle, true}}));
    EXPECT_TRUE(r.Out.Disturbs.Empty());
    // The triangle at (11, 1) stands over the cleared cell 85 and drops one row into it. Columns 0
    // and 2 have nothing above their gaps, so they report no move.
    ASSERT_EQ(r.Out.Moves.Size(), 1);
    EXPECT_EQ(r.Out.Moves[0].From, At(11, 1));
    EXPECT_EQ(r.Out.Moves[0].To, At(12, 1));
    EXPECT_EQ(r.Out.Moves[0].Code, Triangle);
}

TEST(Clear_And_Collapse, ACrossingCellIsClearedOnceAndItsSecondListingPlaysNoSound) {
    // Block_Clear is 84 85 86 (the row), then 72 79 86 (the column): 86 comes again last.
    Clear_Run r(Board_From_Text({". . S . . . .", ". . S . . . .", "S S S . . . ."}));
    ASSERT_EQ(r.Check.Clear.Size(), 6);
    // Six listings give five effects. The sound belongs to the last listing, but that is 86 again,
    // already cleared and skipped, so no cell carries it.
    EXPECT_EQ(Cleared_Of(r.Out.Cells), (std::vector<Cleared>{{84, Square, false},
                                                             {85, Square, false},
                                                             {86, Square, false},
                                                             {72, Square, false},
                                                             {79, Square, false}}));
    EXPECT_EQ(r.After, Board{});
    EXPECT_TRUE(r.Result);
}

TEST(Clear_And_Collapse, ObstaclesAreClearedPerListingAfterTheRuns) {
    // The obstacle at (12, 3) touches the row run and the column run: two listings, two effects.
    Clear_Run r(Board_From_Text({". . . . T . .", ". . . . T . .", "C C C X T X ."}));
    // Unlike shapes, a repeated obstacle is recorded again. Its first listing has already emptied
    // (12, 3), so the second one reads the code Empty. The last listing, (12, 5), carries the
    // sound.
    EXPECT_EQ(Cleared_Of(r.Out.Disturbs),
              (std::vector<Cleared>{
                  {At(12, 3), Disturb, false}, {At(12, 3), Empty, false}, {At(12, 5), Disturb, true}}));
    EXPECT_EQ(r.After, Board{});
}

TEST(Clear_And_Collapse, NothingListedOnASettledBoardChangesNothing) {
    // Every column is packed from the bottom and no three equal shapes stand in a line, so there
    // is neither a run to clear nor a gap to close.
    const Board b = Board_From_Text({"C . . . . . .", "T C . X . . .", "X S T C . . ."});
    Clear_Run r(b);
    EXPECT_TRUE(r.Check.Stable());
    EXPECT_FALSE(r.Result);
    EXPECT_EQ(r.After, b);
    EXPECT_TRUE(r.Out.Cells.Empty());
    EXPECT_TRUE(r.Out.Moves.Empty());
}

TEST(Collapse, ObstaclesFallLikeShapesAndKeepTheirOrder) {
    Board b =
        Board_From_Text({"S . . . . . .", ". . . . . . .", "X . . . . . .", ". . . . . . .", ". . . . . . .",
                         ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                         ". . . . . . .", ". . . . . . .", ". . . . . . ."});
    Move_List moves;
    Collapse(b, &moves);
    EXPECT_EQ(b, Board_From_Text({"S . . . . . .", "X . . . . . ."}));
    ASSERT_EQ(moves.Size(), 2);
    // The lower cell moves first and takes row 12; the square then stops on it in row 11.
    EXPECT_EQ(moves[0].From, At(2, 0));
    EXPECT_EQ(moves[0].To, At(12, 0));
    EXPECT_EQ(moves[1].From, At(0, 0));
    EXPECT_EQ(moves[1].To, At(11, 0));
}

TEST(Collapse, MovesRowsFromTheBottomAndColumnsFromTheLeft) {
    Board b = Board_From_Text({". C . . . T .", ". T . . . . .", ". . . . . S .", ". . . . . . ."});
    Move_List moves;
    Collapse(b, &moves);
    EXPECT_EQ(b, Board_From_Text({". C . . . T .", ". T . . . S ."}));
    std::vector<std::pair<int, int>> got;
    for (const Cell_Move& m : moves)
        got.emplace_back(m.From, m.To);
    // The order follows the destination row, not the source row: both moves into row 12 come
    // before those into row 11. By source row, the square from (11, 5) would have come first.
    EXPECT_EQ(
        got,
        (std::vector<std::pair<int, int>>{
            {At(10, 1), At(12, 1)}, {At(11, 5), At(12, 5)}, {At(9, 1), At(11, 1)}, {At(9, 5), At(11, 5)}}));
}

// Each column ends packed at the bottom in its former order, whatever holes it had.
TEST(Collapse, PacksEveryColumnOnRandomBoards) {
    // A fixed seed makes the same 500 boards on each run, so the round number in a failure is
    // enough to find the board again.
    host::Random random(2024);
    for (int round = 0; round < 500; ++round) {
        Board b;
        for (int idx = 0; idx < Board_Cells; ++idx)
            b[idx] = static_cast<std::uint8_t>(random.Range(0, 5));
        Board expected;
        for (int col = 0; col < Board_Width; ++col) {
            // The expected board is built without Collapse: the column's filled cells are read
            // from top to bottom, which keeps their order.
            std::vector<std::uint8_t> kept;
            for (int row = 0; row < Board_Height; ++row)
                if (b.At(row, col) != Empty) kept.push_back(b.At(row, col));
            // The row of the topmost kept cell: with 13 rows and 3 kept cells the stack starts at
            // row 10 and ends at row 12. An empty column starts at 13 and writes nothing.
            int row = Board_Height - static_cast<int>(kept.size());
            for (std::uint8_t code : kept)
                expected.At(row++, col) = code;
        }
        Move_List moves;
        Collapse(b, &moves);
        ASSERT_EQ(b, expected) << "round " << round;
        for (const Cell_Move& m : moves) {
            ASSERT_EQ(Board_Column(m.From), Board_Column(m.To));
            // Within a column a larger index is a lower row, so this demands a real fall: a cell
            // that stays where it is must not be listed.
            ASSERT_LT(m.From, m.To);
        }
    }
}

} // namespace
