// Line detection on the real game: what Block_Check lists for boards drawn as text (the recording
// rules of long runs at an edge and inside, columns, crossings, the obstacles around a run in their
// order of examination, and the dead-line row), with the combo entries and the damage of each run.
#include <gtest/gtest.h>

#include "support/Play_Setup.h"

namespace {

// The board is one list, row after row: I(3, 0) is 21, and the last cell, I(12, 6), is 90.
constexpr int I(int row, int col) {
    return row * 7 + col;
}

// Members left out at the end of a case take their defaults, so a case with squares must still
// write the zeros for circles and triangles before them. The lists are compared in order, which
// makes the order in which runs and obstacles are found part of what is tested.
struct Check_Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<int> clear;
    std::vector<int> combo_cells; // the first cell of each run, in order; combo numbers count from 1
    int circle = 0, triangle = 0, square = 0;
    std::vector<int> disturb = {};
};

TEST(Line_Detection, BlockCheckListsRunsObstaclesCombosAndDamage) {
    // The last text line lies in row 12, so nine lines start in row 4. In the case with six
    // triangles above a square, all six cells clear but the damage stops at 5. In the crossing,
    // I(12, 2) belongs to both runs, so three circles across and three down give damage 6 from
    // five cells. Around a row run obstacles are listed left, right, above, below; around a column
    // run left, right, below, above. Diagonal ones are left out, as is row 2 beside a run in row
    // 3.
    const std::vector<Check_Case> cases = {
        {"empty board", {"......."}, {}, {}},
        {"only obstacles", {"XXXXXXX", "XXXXXXX", "XXXXXXX"}, {}, {}},
        {"three circles at the bottom left", {"CCC...."}, {I(12, 0), I(12, 1), I(12, 2)}, {I(12, 0)}, 3},
        {"three obstacles, or a square between pairs", {"XXX....", "TTSTT.."}, {}, {}},
        {"four squares in a column are one run of four",
         {"S......", "S......", "S......", "S......"},
         {I(9, 0), I(10, 0), I(11, 0), I(12, 0)},
         {I(9, 0)},
         0,
         0,
         4},
        {"six inside a row keep their first five",
         {"CCCCCCT"},
         {I(12, 0), I(12, 1), I(12, 2), I(12, 3), I(12, 4)},
         {I(12, 0)},
         5},
        {"six to the row's end keep their last five",
         {"TCCCCCC"},
         {I(12, 2), I(12, 3), I(12, 4), I(12, 5), I(12, 6)},
         {I(12, 2)},
         5},
        {"a whole row of seven keeps its last five",
         {"CCCCCCC"},
         {I(12, 2), I(12, 3), I(12, 4), I(12, 5), I(12, 6)},
         {I(12, 2)},
         5},
        {"six in a column above another cell clear whole",
         {"T......", "T......", "T......", "T......", "T......", "T......", "S......"},
         {I(6, 0), I(7, 0), I(8, 0), I(9, 0), I(10, 0), I(11, 0)},
         {I(6, 0)},
         0,
         5},
        {"six in a column to the bottom keep their last five",
         {"T......", "T......", "T......", "T......", "T......", "T......"},
         {I(8, 0), I(9, 0), I(10, 0), I(11, 0), I(12, 0)},
         {I(8, 0)},
         0,
         5},
        {"a crossing cell is listed twice",
         {"..C....", "..C....", "CCC...."},
         {I(12, 0), I(12, 1), I(12, 2), I(10, 2), I(11, 2), I(12, 2)},
         {I(12, 0), I(10, 2)},
         6},
        {"obstacles around a row run, no diagonals",
         {"XXXXX..", "XCCCX..", "XXXXX..", ".......", ".......", "......."},
         {I(8, 1), I(8, 2), I(8, 3)},
         {I(8, 1)},
         3,
         0,
         0,
         {I(8, 0), I(8, 4), I(7, 1), I(7, 2), I(7, 3), I(9, 1), I(9, 2), I(9, 3)}},
        {"a run in row 3 does not look into the dead zone",
         {"XXX....", "SSS....", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
          ".......", "......."},
         {I(3, 0), I(3, 1), I(3, 2)},
         {I(3, 0)},
         0,
         0,
         3},
        {"a run in row 4 lists the obstacle in row 3",
         {"X......", "SSS....", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
          "......."},
         {I(4, 0), I(4, 1), I(4, 2)},
         {I(4, 0)},
         0,
         0,
         3,
         {I(3, 0)}},
        {"a column run lists the obstacles below and above it",
         {".X.....", ".C.....", ".C.....", ".C.....", ".X.....", ".......", ".......", ".......", "......."},
         {I(5, 1), I(6, 1), I(7, 1)},
         {I(5, 1)},
         3,
         0,
         0,
         {I(8, 1), I(4, 1)}},
        {"a column run looks left, right, below, above",
         {"X.X....", "XCX....", "XCX....", "XCX....", "XXX....", ".......", ".......", ".......", "......."},
         {I(5, 1), I(6, 1), I(7, 1)},
         {I(5, 1)},
         3,
         0,
         0,
         {I(5, 0), I(6, 0), I(7, 0), I(5, 2), I(6, 2), I(7, 2), I(8, 1)}},
        {"a run in row 0 examines nothing above",
         {"CCC....", "X......", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
          ".......", ".......", ".......", "......."},
         {I(0, 0), I(0, 1), I(0, 2)},
         {I(0, 0)},
         3,
         0,
         0,
         {I(1, 0)}},
    };
    // Each board gets a game of its own, and the trace puts the case's name into a failure
    // message, since all cases share the same checks.
    for (const Check_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        const Rules::Board board = Grid_From_Text<Rules::Board>(c.board);
        play.Board(board);
        GM_ControlCenter& gm = f.gm();
        // Starting from 2 shows that the count goes on instead of beginning again: the crossing's
        // two runs get the numbers 3 and 4, and the count ends at 4.
        gm.m_Match.Check_Combo = 2; // two runs earlier in the turn: these count on from 3
        gm.m_Match.Turn_Damage = {};
        // The return value is true when the board has no run. Obstacles alone do not make it
        // false, as the case of three full rows of them shows.
        const bool stable = gm.Block_Check();
        EXPECT_EQ(stable, c.clear.empty());
        EXPECT_EQ(gm.Block_Clear, c.clear);
        EXPECT_EQ(gm.Block_Disturb_Clear, c.disturb);
        EXPECT_EQ(gm.m_Match.Check_Combo, 2 + static_cast<int>(c.combo_cells.size()));
        // Stops the test on a wrong size, because the loop below reads both lists with the same
        // index.
        ASSERT_EQ(gm.Combo_ScoreList.size(), c.combo_cells.size());
        for (std::size_t k = 0; k < c.combo_cells.size(); ++k) {
            EXPECT_EQ(gm.Combo_ScoreList[k].Combo_Idx, 3 + static_cast<int>(k));
            // The combo text belongs at the first cell of its run, so its position is compared
            // with that of the block object there.
            EXPECT_EQ(
                gm.Combo_ScoreList[k].Combo_Pos,
                gm.Block_All[static_cast<std::size_t>(c.combo_cells[k])].Block_GameObject->local_position);
        }
        EXPECT_EQ(gm.m_Match.Turn_Damage.Circle, c.circle);
        EXPECT_EQ(gm.m_Match.Turn_Damage.Triangle, c.triangle);
        EXPECT_EQ(gm.m_Match.Turn_Damage.Square, c.square);
        EXPECT_EQ(play.Board_Codes(), board); // nothing is changed
    }
}

TEST(Line_Detection, EveryCheckStartsItsListsAfresh) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    // The three circles have an obstacle at their right end, so this one board puts entries into
    // the clear list, the obstacle list and the combo list. The board after it has no run and must
    // find all three empty again.
    play.Board(Board_From_Text({"CCCX..."}));
    ASSERT_FALSE(gm.Block_Check());
    play.Board(Board_From_Text({"CTCX..."}));
    EXPECT_TRUE(gm.Block_Check());
    EXPECT_TRUE(gm.Block_Clear.empty());
    EXPECT_TRUE(gm.Block_Disturb_Clear.empty());
    EXPECT_TRUE(gm.Combo_ScoreList.empty());
    // The first check counted one run and the second none, so 1 remains. Unlike the lists, this
    // number has to outlast a single check, because later runs of the turn are numbered on from
    // it.
    EXPECT_EQ(gm.m_Match.Check_Combo, 1); // the turn's count is kept
}

} // namespace
