// The turn of a match as steps: the order of a turn's steps and their pauses for the ways a turn goes
// (no run, a clear, a chain, a loss, a kill with the mark passed on, a win, the monsters counting and
// using their skills), and what a check lists (the runs' cells, the obstacles beside them in their order
// of examination, the combo numbers and the damage per shape), on boards drawn as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Match_Rules.h"
#include "rules/Turn.h"
#include "support/Board_Text.h"

namespace {

using Match_Rules::Pause;
using Match_Rules::Step_Kind;
using Match_Rules::Turn;

// Only the number of stages is set. With 10 of them stage 4 is not the last, which
// AStageEndsWithWhatItsResultShows needs to see a continue offered and stage 5 come next.
Match_Rules::Setup Rules_Setup() {
    Match_Rules::Setup s;
    s.Stages = 10;
    return s;
}

// Skill, Power and Turns run in parallel: entry k of each belongs to the same skill. The defaults
// give a monster that outlasts the runs in these tests and has no skill (-1), so its turn goes
// from Block_Make to Hand_Over with no Monster_Skill_Check between them.
struct Monster {
    int Type = 2;
    int Life = 1000;
    std::vector<int> Skill{-1};
    std::vector<int> Power{0};
    std::vector<int> Turns{1};
};

// A stage in play on `board` with `monsters`, the piece empty (its landing adds nothing, so the turn is
// the board's own) unless a test gives one.
Match Stage(const Rules::Board& board, const std::vector<Monster>& monsters = {{}}) {
    Match m;
    m.Board = board;
    // A fixed seed makes each run of a case draw the same numbers. A test that needs other draws
    // seeds again after this call.
    m.Random.Seed(7);
    m.Monster_Count = static_cast<int>(monsters.size());
    // The slots are filled by index, so a case may not list more monsters than Match has slots;
    // Monster_Count says how many of them are in play.
    for (std::size_t k = 0; k < monsters.size(); ++k) {
        Monster_Slot& s = m.Monsters[k];
        s.Type = monsters[k].Type;
        // Monsters start at full life. The heal case therefore heals a monster that lacks nothing,
        // and still expects the whole row of skill steps.
        s.Life = s.Life_Max = monsters[k].Life;
        s.Skill = monsters[k].Skill;
        s.Skill_Power = monsters[k].Power;
        s.Skill_Turn = monsters[k].Turns;
    }
    m.Preview = Preview_From_Text({"C T", "S .", ". ."});
    return m;
}

// The enum's value is the index, so the table needs a name for each enumerator, in the enum's
// order. A step added to the enum must be added here at the same place, or the names after it
// shift.
std::string Name(Step_Kind k) {
    static const char* const names[] = {"Block_Down",
                                        "Block_Check",
                                        "Block_LeftMove",
                                        "BlockDamage_Calculate_Combo",
                                        "Lost",
                                        "Stage_Tile_Check",
                                        "Retarget",
                                        "Won",
                                        "Stage_End",
                                        "Block_Make",
                                        "Monster_Skill_Check",
                                        "Monster_SkillUse",
                                        "Skill_Fall",
                                        "Skill_Apply",
                                        "Resolved",
                                        "Skill_End",
                                        "Skill_Done",
                                        "Hand_Over"};
    return names[static_cast<int>(k)];
}

// Indexed by value like the steps above. The first entry is empty, so a step without a pause
// prints as its bare name: "Block_Check" beside "Block_Check/Burst".
std::string Name(Pause p) {
    static const char* const names[] = {"",        "/Pass", "/Burst",  "/Collapse", "/Test",
                                        "/Damage", "/Win",  "/Flight", "/Heal",     "/Frame"};
    return names[static_cast<int>(p)];
}

// The steps of a whole turn, each with its pause, repeated steps counted ("Block_Down/Pass*12").
std::vector<std::string> Steps_Of(Turn turn, Match& m) {
    // The turn is a copy and is played until Next returns false, but `m` is the caller's own
    // match, so its state and board can be examined afterwards.
    std::vector<std::string> out;
    int repeats = 1;
    while (turn.Next(m, Rules_Setup())) {
        const std::string step = Name(turn.Last().What) + Name(turn.Last().Then);
        // The second of equal steps matches the entry itself, later ones match it with its count:
        // "Skill_Fall/Pass", then "Skill_Fall/Pass*2", then "*3". The star in the prefix keeps
        // "Block_Check" from being taken for a repeat of "Block_Check/Burst".
        if (!out.empty() && (out.back() == step || out.back().rfind(step + "*", 0) == 0)) {
            out.back() = step + "*" + std::to_string(++repeats);
            continue;
        }
        repeats = 1;
        out.push_back(step);
    }
    return out;
}

// State is the match's state once the turn has ended. Its default is the one a hand-over leaves,
// so only the cases that are won or lost name another.
struct Order_Case {
    const char* Name;
    std::vector<std::string> Board;
    std::vector<Monster> Monsters;
    std::vector<std::string> Steps;
    Game_State State = Game_State::Game_Playing_BlockSelect;
};

// Comparing the whole list, and not only looking for certain steps, also catches a step too many,
// a step out of place or a pause on the wrong step.
TEST(Match_Turn, ADropsTurnTakesItsStepsInTheGamesOrderWithTheirPauses) {
    // Three life is exactly what one run of three circles takes from a monster of type 2, so "CCC"
    // kills it with nothing left over. In the dead zone case the same run would win if damage came
    // before the check for a loss.
    const Monster weak{2, 3};
    // In the chain case the bottom CCC goes first. In column 2 the S then falls to row 12 and the
    // C to row 11, where it meets the two circles of columns 3 and 4: a second run. What remains
    // is S, S, T, so a third Block_Check finds nothing and the damage is counted. The skill cases
    // differ by their turns: 3 only counts down, while 1 comes due in this very turn.
    const std::vector<Order_Case> cases = {
        {"no run: the damage step, the next piece, the hand-over a frame later",
         {"X.....X"},
         {{}},
         {"Block_Down", "Block_Check", "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Block_Make",
          "Hand_Over/Frame"}},
        {"one clear",
         {"CCC...."},
         {{}},
         {"Block_Down", "Block_Check/Burst", "Block_LeftMove/Collapse", "Block_Check",
          "BlockDamage_Calculate_Combo/Test", "Stage_Tile_Check/Damage", "Block_Make", "Hand_Over/Frame"}},
        {"a clear and its chain",
         {"..C....", "..SCC..", "CCCST.."},
         {{}},
         {"Block_Down", "Block_Check/Burst", "Block_LeftMove/Collapse", "Block_Check/Burst",
          "Block_LeftMove/Collapse", "Block_Check", "BlockDamage_Calculate_Combo/Test",
          "Stage_Tile_Check/Damage", "Block_Make", "Hand_Over/Frame"}},
        {"a cell in the dead zone loses before any damage",
         {".......", ".......", "......X", "......X", "......X", "......X", "......X", "......X", "......X",
          "......X", "......X", "......X", "CCC...X"},
         {weak},
         {"Block_Down", "Block_Check/Burst", "Block_LeftMove/Collapse", "Block_Check",
          "BlockDamage_Calculate_Combo/Test", "Lost", "Stage_End/Frame"},
         Game_State::Game_Result_Lose},
        {"a dead target passes the mark; the next takes nothing",
         {"CCC...."},
         {weak, {}},
         {"Block_Down", "Block_Check/Burst", "Block_LeftMove/Collapse", "Block_Check",
          "BlockDamage_Calculate_Combo/Test", "Stage_Tile_Check/Damage", "Retarget",
          "Stage_Tile_Check/Damage", "Block_Make", "Hand_Over/Frame"}},
        {"the last death wins",
         {"CCC...."},
         {weak},
         {"Block_Down", "Block_Check/Burst", "Block_LeftMove/Collapse", "Block_Check",
          "BlockDamage_Calculate_Combo/Test", "Stage_Tile_Check/Damage", "Won/Win", "Stage_End/Frame"},
         Game_State::Game_Result_Win},
        {"a monster counts down",
         {"X......"},
         {{2, 50, {5}, {10}, {3}}},
         {"Block_Down", "Block_Check", "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Block_Make",
          "Monster_Skill_Check", "Hand_Over/Frame"}},
        {"a due heal: the skill rests, so the hand-over owes no frame",
         {"X......"},
         {{2, 50, {5}, {10}, {1}}},
         {"Block_Down", "Block_Check", "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Block_Make",
          "Monster_Skill_Check", "Monster_SkillUse/Heal", "Skill_Apply", "Skill_End", "Skill_Done",
          "Hand_Over"}},
        {"a skill that resolves the board (drops nothing) ends its resolution a frame later",
         {"X......"},
         {{2, 50, {15}, {0}, {1}}},
         {"Block_Down", "Block_Check", "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Block_Make",
          "Monster_Skill_Check", "Monster_SkillUse/Flight", "Skill_Fall", "Block_Check",
          "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Resolved/Frame", "Skill_End",
          "Skill_Done", "Hand_Over"}},
        {"obstacles one after another into a column: a rest after every pass",
         {"X......"},
         {{2, 50, {6}, {2}, {1}}},
         {"Block_Down", "Block_Check", "BlockDamage_Calculate_Combo", "Stage_Tile_Check/Damage", "Block_Make",
          "Monster_Skill_Check", "Monster_SkillUse/Flight", "Skill_Fall/Pass*20", "Skill_End", "Skill_Done",
          "Hand_Over"}},
    };
    for (const Order_Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Boards with fewer than 13 rows stand at the bottom: the last line drawn is row 12, so a
        // single line is the floor.
        Match m = Stage(Grid_From_Text<Rules::Board>(c.Board), c.Monsters);
        EXPECT_EQ(Steps_Of(Turn::Drop(), m), c.Steps);
        // This must follow Steps_Of, which is what plays the match to its end.
        EXPECT_EQ(m.State, c.State);
    }
}

TEST(Match_Turn, TheDroppedPiecesCellsFallOnePassAtATime) {
    Match m = Stage(Board_From_Text({"X.....X"}));
    m.Piece = Piece_From_Text({". C T", ". S .", ". . ."});
    // With pivot 2 the piece's left column lies over board column 2, so C and S fall in column 3
    // and T in column 4.
    m.Pivot = 2;
    // A guide and a drop count that are not empty or zero beforehand, so that the checks below
    // prove the first step clears them.
    m.Guides.Push({1, Rules::Board_Index(11, 3), Rules::Circle});
    m.Drop_Count = 3.5f;
    Turn turn = Turn::Drop();
    ASSERT_TRUE(turn.Next(m, Rules_Setup()));
    EXPECT_EQ(m.State, Game_State::Game_Playing_BlockCheck);
    EXPECT_EQ(m.Drop_Count, 0);
    EXPECT_TRUE(m.Guides.Empty());
    EXPECT_EQ(turn.Guides_Gone().Size(), 1) << "the first pass says which guides went, to clear them";
    // The C, the S and the T all move in the first pass; the two obstacles already lie on the
    // floor and are not listed.
    EXPECT_EQ(turn.Fall().Size(), 3);
    EXPECT_EQ(turn.Last().Then, Pause::Pass);
    int passes = 1;
    // Counts the first step, made above, and those up to and including the first that owes no Pass
    // pause.
    while (turn.Last().What == Step_Kind::Block_Down && turn.Last().Then == Pause::Pass) {
        ASSERT_TRUE(turn.Next(m, Rules_Setup()));
        EXPECT_TRUE(turn.Guides_Gone().Empty());
        ++passes;
    }
    // T has the longest way, twelve rows from row 0 to row 12 at one row a pass. Twelve steps thus
    // pause for a pass, and the thirteenth finds all at rest.
    EXPECT_EQ(passes, 13);
    EXPECT_EQ(m.Board, Board_From_Text({"...C...", "X..ST.X"}));
}

TEST(Match_Turn, AStageEndsWithWhatItsResultShows) {
    Match m = Stage(Board_From_Text({"CCC...."}), {{2, 3}});
    m.Stage = 4;
    m.Stage_Score = 10;
    Turn turn = Turn::Drop();
    // Next runs before Last is read, so the condition looks at the step just taken. The loop also
    // ends if the turn runs out, which is why the step is asserted again below.
    while (turn.Next(m, Rules_Setup()) && turn.Last().What != Step_Kind::Stage_End) {
    }
    ASSERT_EQ(turn.Last().What, Step_Kind::Stage_End);
    EXPECT_TRUE(turn.Last().Outcome.Win);
    // The outcome keeps the stage that was played, 4, while the match itself has already moved on
    // to 5.
    EXPECT_EQ(turn.Last().Outcome.Played, 4);
    EXPECT_TRUE(turn.Last().Outcome.Continue_Offered);
    EXPECT_EQ(m.Stage, 5);
    // The stage's 10 and the 3 damage of the killing run, added to a total that began at 0.
    EXPECT_EQ(m.Total_Score, 13);
    EXPECT_FALSE(turn.Next(m, Rules_Setup())) << "a decided stage takes no step more";
}

TEST(Match_Turn, AStageDecidedInsideASkillsResolutionIsNotHandedOver) {
    // Skill 15 drops cells that may clear the board; with the monster at life 1 a run kills it.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Turn::Monsters() starts at the monsters' part with no drop before it. The board is
        // empty, so a run can come only from the cells the skill drops, and one turn left makes
        // the skill due at once.
        Match m = Stage(Rules::Board{}, {{1, 1, {15}, {7}, {1}}});
        m.Random.Seed(seed);
        const std::vector<std::string> steps = Steps_Of(Turn::Monsters(), m);
        // Most of what a seed does is of no interest here: seeds that do not win are passed over,
        // and the first that does is examined and ends the test.
        if (m.State != Game_State::Game_Result_Win) continue;
        EXPECT_EQ(steps[steps.size() - 4], "Won/Win");
        EXPECT_EQ(steps[steps.size() - 3], "Stage_End/Frame");
        EXPECT_EQ(steps[steps.size() - 2], "Skill_End");
        EXPECT_EQ(steps.back(), "Skill_Done") << "no hand-over under the result";
        return;
    }
    // Without this the test would pass with nothing examined if none of the 40 seeds won.
    FAIL() << "no seed let skill 15 form a run";
}

// Cells are board indices in the order the check lists them. The damage is in the order circles,
// triangles, squares.
struct Check_Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<int> clear;
    std::vector<int> firsts; // the first cell of each run, in order; combo numbers count from 1
    Rules::Shape_Damage damage;
    std::vector<int> disturb = {};
};

// Rows are 7 wide and row 12 is the bottom one: I(12, 2) is 12 * 7 + 2 = 86.
constexpr int I(int row, int col) {
    return row * 7 + col;
}

TEST(Match_Turn, BlockCheckListsRunsObstaclesCombosAndDamage) {
    // Cells cleared and damage are separate counts. Six triangles above another cell all clear but
    // deal 5, and a circle where two runs cross counts in both, 3 + 3 = 6. Row runs come before
    // column runs, so the row's first cell heads the list even though the column starts higher up.
    const std::vector<Check_Case> cases = {
        {"empty board", {"......."}, {}, {}, {}},
        {"only obstacles", {"XXXXXXX", "XXXXXXX", "XXXXXXX"}, {}, {}, {}},
        {"three circles at the bottom left",
         {"CCC...."},
         {I(12, 0), I(12, 1), I(12, 2)},
         {I(12, 0)},
         {3, 0, 0}},
        {"three obstacles, or a square between pairs", {"XXX....", "TTSTT.."}, {}, {}, {}},
        {"four squares in a column are one run of four",
         {"S......", "S......", "S......", "S......"},
         {I(9, 0), I(10, 0), I(11, 0), I(12, 0)},
         {I(9, 0)},
         {0, 0, 4}},
        {"six inside a row keep their first five",
         {"CCCCCCT"},
         {I(12, 0), I(12, 1), I(12, 2), I(12, 3), I(12, 4)},
         {I(12, 0)},
         {5, 0, 0}},
        {"six to the row's end keep their last five",
         {"TCCCCCC"},
         {I(12, 2), I(12, 3), I(12, 4), I(12, 5), I(12, 6)},
         {I(12, 2)},
         {5, 0, 0}},
        {"a whole row of seven keeps its last five",
         {"CCCCCCC"},
         {I(12, 2), I(12, 3), I(12, 4), I(12, 5), I(12, 6)},
         {I(12, 2)},
         {5, 0, 0}},
        {"six in a column above another cell clear whole",
         {"T......", "T......", "T......", "T......", "T......", "T......", "S......"},
         {I(6, 0), I(7, 0), I(8, 0), I(9, 0), I(10, 0), I(11, 0)},
         {I(6, 0)},
         {0, 5, 0}},
        {"six in a column to the bottom keep their last five",
         {"T......", "T......", "T......", "T......", "T......", "T......"},
         {I(8, 0), I(9, 0), I(10, 0), I(11, 0), I(12, 0)},
         {I(8, 0)},
         {0, 5, 0}},
        {"a crossing cell is listed twice",
         {"..C....", "..C....", "CCC...."},
         {I(12, 0), I(12, 1), I(12, 2), I(10, 2), I(11, 2), I(12, 2)},
         {I(12, 0), I(10, 2)},
         {6, 0, 0}},
        {"obstacles around a row run, no diagonals",
         {"XXXXX..", "XCCCX..", "XXXXX..", ".......", ".......", "......."},
         {I(8, 1), I(8, 2), I(8, 3)},
         {I(8, 1)},
         {3, 0, 0},
         {I(8, 0), I(8, 4), I(7, 1), I(7, 2), I(7, 3), I(9, 1), I(9, 2), I(9, 3)}},
        {"a run in row 4 lists the obstacle in row 3",
         {"X......", "SSS....", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
          "......."},
         {I(4, 0), I(4, 1), I(4, 2)},
         {I(4, 0)},
         {0, 0, 3},
         {I(3, 0)}},
        {"a column run looks left, right, below, above",
         {"X.X....", "XCX....", "XCX....", "XCX....", "XXX....", ".......", ".......", ".......", "......."},
         {I(5, 1), I(6, 1), I(7, 1)},
         {I(5, 1)},
         {3, 0, 0},
         {I(5, 0), I(6, 0), I(7, 0), I(5, 2), I(6, 2), I(7, 2), I(8, 1)}},
    };
    for (const Check_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rules::Board board = Grid_From_Text<Rules::Board>(c.board);
        Match m = Stage(board);
        Turn turn = Turn::Drop();
        ASSERT_TRUE(turn.Next(m, Rules_Setup())); // the landing of nothing
        // Several boards have cells with nothing under them. The landing moves only the piece, so
        // they are still where they were drawn when this second step checks them.
        ASSERT_TRUE(turn.Next(m, Rules_Setup()));
        ASSERT_EQ(turn.Last().What, Step_Kind::Block_Check);
        const Rules::Check_Result& check = turn.Check();
        EXPECT_EQ(check.Stable(), c.clear.empty());
        EXPECT_EQ(std::vector<int>(check.Clear.begin(), check.Clear.end()), c.clear);
        EXPECT_EQ(std::vector<int>(check.Disturb.begin(), check.Disturb.end()), c.disturb);
        // Asserted, not expected, because the loop below uses the same index for `firsts` and must
        // not run past its end.
        ASSERT_EQ(check.Runs.Size(), static_cast<int>(c.firsts.size()));
        for (int k = 0; k < check.Runs.Size(); ++k) {
            EXPECT_EQ(check.Runs[k].Combo, k + 1);
            EXPECT_EQ(check.Runs[k].First, c.firsts[static_cast<std::size_t>(k)]);
        }
        EXPECT_EQ(m.Check_Combo, static_cast<int>(c.firsts.size()));
        EXPECT_EQ(m.Turn_Damage, c.damage);
        // Taking the listed cells off is left to Block_LeftMove, the step after a check that found
        // a run.
        EXPECT_EQ(m.Board, board); // a check changes nothing
    }
}

TEST(Match_Turn, TheChainsRunsCountOnAndEveryCheckListsAfresh) {
    Match m = Stage(Board_From_Text({"..C....", "..SCC..", "CCCST.."}));
    Turn turn = Turn::Drop();
    std::vector<int> combos;
    // Stops at the combo step, which comes after the check that found nothing. The loop gathers
    // the combo numbers as it goes, because each check replaces the list of the one before.
    while (turn.Next(m, Rules_Setup()) && turn.Last().What != Step_Kind::BlockDamage_Calculate_Combo)
        if (turn.Last().What == Step_Kind::Block_Check)
            for (const Rules::Run& run : turn.Check().Runs)
                combos.push_back(run.Combo);
    // Each of the two checks found one run; the second is numbered 2 and does not begin again at
    // 1.
    EXPECT_EQ(combos, (std::vector<int>{1, 2}));
    EXPECT_TRUE(turn.Check().Stable()) << "the last check found nothing and lists nothing";
    EXPECT_TRUE(turn.Check().Disturb.Empty());
    EXPECT_EQ(m.Check_Combo, 2); // the bonus of two runs
    // Three circles from each run and 2 for the combo, 8 in all, booked on the circles.
    EXPECT_EQ(m.Account, (Rules::Shape_Damage{3 + 3 + 2, 0, 0}));
}

// A stage played for ever: the scores stop at their most instead of running past an int, and a heal
// near the most life adds what fits, however great its power.
TEST(Match_Turn, ScoresStopAtTheirMostAndAHealAddsWhatFits) {
    Match m;
    m.Monster_Count = 1;
    // Ten below its most life before the hit. The second number is the most, the third the life it
    // has.
    m.Monsters[0] = {1, 2'000'000, 1'999'990, {5}, {0}, {0}, 0, 0};
    m.Stage_Score = Rules::Max_Score - 3;
    m.Total_Score = Rules::Max_Score - 1;
    m.Account = {4, 4, 4};
    const Rules::Target_Hit hit = Match_Rules::Stage_Tile_Check(m);
    // The 16 also carries the stage score past its most, since only 3 were left, and leaves the
    // monster a life of 1,999,974.
    EXPECT_EQ(hit.Damage, 16);
    EXPECT_EQ(m.Stage_Score, Rules::Max_Score);
    Match_Rules::Stage_End(m, false, Match_Rules::Setup{});
    EXPECT_EQ(m.Total_Score, Rules::Max_Score);
    EXPECT_EQ(Rules::Capped_Sum(Rules::Max_Score, Rules::Max_Score), Rules::Max_Score);
    EXPECT_EQ(Rules::Capped_Sum(3, 4), 7);

    // The power is the largest 32-bit int, so adding it to the life before comparing with the most
    // would overflow. What fits is 2,000,000 - 1,999,974 = 26.
    const Match_Rules::Skill_Effect heal = Match_Rules::Plan_Skill(m, 0, 5, 2'147'483'647);
    EXPECT_EQ(heal.Heal, 26);
    Match_Rules::Apply_Skill(m, 0, heal);
    EXPECT_EQ(m.Monsters[0].Life, 2'000'000);
}

} // namespace
