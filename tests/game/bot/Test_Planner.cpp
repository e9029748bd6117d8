// The bot's choice of a move on small boards drawn as text: it finds the run, the kill and the win,
// keeps out of the dead zone, and aims at the monster that gains most from the turn.
#include <gtest/gtest.h>

#include "game/bot/Planner.h"
#include "rules/Chain.h"
#include "support/Board_Text.h"

using namespace Rules;

namespace {

// The plan played as the driver plays it: the turns from the start position, then sideways steps to
// the pivot (each one a step the game allows), then the drop.
Turn_Result Replay(const Bot::Situation& s, const Bot::Plan& plan, Board& board) {
    Piece piece = s.Piece;
    int pivot = s.Pivot;
    for (int t = 0; t < plan.Turns; ++t)
        pivot = Turn_Piece(piece, pivot);
    while (pivot != plan.Pivot) {
        const Side side = plan.Pivot < pivot ? Side::Left : Side::Right;
        EXPECT_TRUE(Can_Step(piece, pivot, side)) << "pivot " << pivot << " towards " << plan.Pivot;
        if (!Can_Step(piece, pivot, side)) break;
        pivot += side == Side::Left ? -1 : 1;
    }
    board = s.Board;
    return Play_Turn(board, piece, pivot);
}

Bot::Situation One_Monster(const Board& board, const Piece& piece, int type, int life) {
    Bot::Situation s;
    s.Board = board;
    s.Piece = piece;
    s.Monsters[0] = {type, life};
    return s;
}

// Columns 0 to 4 filled from row 3 down without a run; columns 5 and 6 empty. Only a piece kept over
// the last two columns stays out of the dead zone.
Board Tall_Board() {
    return Board_From_Text({
        "C T S C T . .",
        "T S C T S . .",
        "S C T S C . .",
        "C T S C T . .",
        "T S C T S . .",
        "S C T S C . .",
        "C T S C T . .",
        "T S C T S . .",
        "S C T S C . .",
        "C T S C T . .",
    });
}

} // namespace

TEST(Planner, FindsTheRunThatWinsTheStage) {
    // Two circles at the bottom; the piece's circle must end in column 2, on the floor.
    const Bot::Situation s = One_Monster(Board_From_Text({"C C . . . . ."}),
                                         Piece_From_Text({". T C", ". S .", ". . ."}), Code::Square, 3);
    const Bot::Plan plan = Bot::Choose(s);
    Board after;
    const Turn_Result t = Replay(s, plan, after);
    EXPECT_TRUE(plan.Safe);
    EXPECT_EQ(t.Dealt.Circle, 3) << Grid_To_Text(after);
    EXPECT_EQ(plan.Damage, 3);
    EXPECT_GE(plan.Score, Bot::Weights{}.Win);
}

TEST(Planner, KeepsOutOfTheDeadZoneWhenMostDropsLose) {
    const Bot::Situation s =
        One_Monster(Tall_Board(), Piece_From_Text({". C T", ". S .", ". . ."}), Code::Circle, 50);
    // The board is what the test says it is: most placements lose.
    Placement_List all;
    Placements(s.Piece, s.Pivot, all);
    int losing = 0;
    for (const Placement& p : all) {
        Board b = s.Board;
        losing += Play_Turn(b, p.Cells, p.Pivot).Lost ? 1 : 0;
    }
    ASSERT_GT(losing, all.Size() / 2);
    ASSERT_LT(losing, all.Size());

    for (bool look_ahead : {false, true}) {
        const Bot::Plan plan = Bot::Choose(s, Bot::Weights{}, look_ahead);
        Board after;
        EXPECT_FALSE(Replay(s, plan, after).Lost) << "look-ahead " << look_ahead << Grid_To_Text(after);
        EXPECT_TRUE(plan.Safe);
    }
}

TEST(Planner, ClearsTheStackRatherThanBuildingOnIt) {
    // Columns 0 and 2 stand at nine cells, column 1 at eight: a triangle dropped into column 1 makes a
    // row of three that takes the top off all three. Elsewhere the drop deals nothing.
    const Bot::Situation s = One_Monster(Board_From_Text({
                                             "T . T . . . .",
                                             "S C C . . . .",
                                             "C T S . . . .",
                                             "S C C . . . .",
                                             "C T S . . . .",
                                             "S C C . . . .",
                                             "C T S . . . .",
                                             "S C C . . . .",
                                             "C T C . . . .",
                                         }),
                                         Piece_From_Text({". T S", ". S .", ". . ."}), Code::Circle, 50);
    const Bot::Plan plan = Bot::Choose(s);
    Board after;
    const Turn_Result t = Replay(s, plan, after);
    EXPECT_FALSE(t.Lost);
    EXPECT_GE(t.Dealt.Triangle, 3) << Grid_To_Text(after);
}

TEST(Planner, APieceWithoutCellsStaysWhereItIs) {
    const Bot::Situation s = One_Monster(Board{}, Piece{}, Code::Circle, 5);
    const Bot::Plan plan = Bot::Choose(s);
    EXPECT_EQ(plan.Turns, 0);
    EXPECT_EQ(plan.Pivot, Start_Pivot);
    EXPECT_TRUE(plan.Safe);
}

// The target a turn's damage is best aimed at.
struct Target_Case {
    const char* name;
    Shape_Damage dealt;
    std::array<Bot::Monster, 3> monsters;
    int current;
    int expected;
};

class Target_Table : public ::testing::TestWithParam<Target_Case> {};

TEST_P(Target_Table, TheTurnGoesWhereItCountsMost) {
    const Target_Case& c = GetParam();
    EXPECT_EQ(Bot::Best_Target(c.dealt, c.monsters, c.current, Bot::Weights{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Planner, Target_Table,
    ::testing::Values(
        // A monster of the run's own shape takes double.
        Target_Case{"OwnShapeDouble", {3, 0, 0}, {{{Square, 20}, {Circle, 20}, {0, 0}}}, 0, 1},
        // A kill beats twice the damage on a monster that lives on.
        Target_Case{"KillBeforeDamage", {3, 0, 0}, {{{Triangle, 3}, {Circle, 20}, {0, 0}}}, 1, 0},
        // Damage beyond a monster's life is lost: 12 on a life of 10 is a kill, not 12 points.
        Target_Case{"OverkillIsCapped", {6, 0, 0}, {{{0, 0}, {Square, 10}, {Circle, 10}}}, 1, 2},
        // A dead slot is never aimed at, even when it is the current target.
        Target_Case{"DeadSlotSkipped", {0, 4, 0}, {{{Triangle, 0}, {Square, 9}, {Triangle, 30}}}, 0, 2},
        // Two equal kills: the lower slot.
        Target_Case{"TieKeepsLowerSlot", {3, 0, 0}, {{{Circle, 2}, {Circle, 2}, {0, 0}}}, 1, 0},
        // Two monsters that both live on, equal damage: the one left with less life.
        Target_Case{"TieGoesToTheWeaker", {0, 0, 3}, {{{Circle, 40}, {Triangle, 12}, {0, 0}}}, 0, 1},
        // Nothing dealt: the target stays.
        Target_Case{"NothingDealt", {0, 0, 0}, {{{Circle, 5}, {Square, 5}, {0, 0}}}, 1, 1}),
    [](const ::testing::TestParamInfo<Target_Case>& info) { return std::string(info.param.name); });

TEST(Planner, TheRewardTakesOnlyTheLifeThereIs) {
    Bot::Weights w;
    std::array<Bot::Monster, 3> monsters{{{Circle, 4}, {Square, 30}, {0, 0}}};
    int damage = 0;
    // Five circles, doubled to ten, on a life of four: four points and a kill; the other monster lives.
    const double r = Bot::Turn_Reward({5, 0, 0}, monsters, 0, w, &damage);
    EXPECT_EQ(damage, 10);
    EXPECT_EQ(monsters[0].Life, 0);
    EXPECT_DOUBLE_EQ(r, 4 * w.Damage + w.Kill);
    // The last monster's kill is the win.
    const double last = Bot::Turn_Reward({0, 0, 20}, monsters, 1, w);
    EXPECT_EQ(monsters[1].Life, 0);
    EXPECT_DOUBLE_EQ(last, 30 * w.Damage + w.Win);
}

// A slip: rank k is the (k+1)-th best move that keeps the dead zone empty, never a losing one while a
// safe one is left, and rank 0 is the best move itself.
TEST(Planner, ASlipTakesTheNextBestSafeMove) {
    const Bot::Situation win = One_Monster(Board_From_Text({"C C . . . . ."}),
                                           Piece_From_Text({". T C", ". S .", ". . ."}), Code::Square, 3);
    const Bot::Plan best = Bot::Choose(win);
    const Bot::Plan same = Bot::Choose(win, Bot::Weights{}, true, 0);
    EXPECT_EQ(same.Turns, best.Turns);
    EXPECT_EQ(same.Pivot, best.Pivot);
    double last = best.Score;
    for (int rank = 1; rank <= 3; ++rank) {
        const Bot::Plan slip = Bot::Choose(win, Bot::Weights{}, true, rank);
        EXPECT_TRUE(slip.Safe) << "rank " << rank;
        EXPECT_LE(slip.Score, last) << "rank " << rank;
        EXPECT_FALSE(slip.Turns == best.Turns && slip.Pivot == best.Pivot) << "rank " << rank;
        last = slip.Score;
    }

    // On the tall board most drops lose: a deep slip still takes a safe one.
    const Bot::Situation tall =
        One_Monster(Tall_Board(), Piece_From_Text({". C T", ". S .", ". . ."}), Code::Circle, 50);
    for (int rank : {1, 5, 40}) {
        const Bot::Plan slip = Bot::Choose(tall, Bot::Weights{}, true, rank);
        Board after;
        EXPECT_FALSE(Replay(tall, slip, after).Lost) << "rank " << rank << "\n" << Grid_To_Text(after);
    }
}

struct Skill_Case {
    const char* name;
    Bot::Skill skill;
    bool look_ahead;
    bool slips;
    bool thinks;
};

class Skill_Table : public ::testing::TestWithParam<Skill_Case> {};

TEST_P(Skill_Table, EachLevelIsNamedAndPlaysItsWay) {
    const Skill_Case& c = GetParam();
    Bot::Skill named = Bot::Skill::Expert;
    ASSERT_TRUE(Bot::Skill_From_Name(c.name, named));
    EXPECT_EQ(named, c.skill);
    const Bot::Skill_Level& l = Bot::Level(c.skill);
    EXPECT_STREQ(l.Name, c.name);
    EXPECT_EQ(l.Look_Ahead, c.look_ahead);
    EXPECT_EQ(l.Slip > 0, c.slips);
    EXPECT_EQ(l.Slip_Ranks > 0, c.slips);
    EXPECT_EQ(l.Think_Max > 0, c.thinks);
    EXPECT_LE(l.Think_Min, l.Think_Max);
    EXPECT_LT(l.Slip, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Planner, Skill_Table,
                         ::testing::Values(Skill_Case{"novice", Bot::Skill::Novice, false, true, true},
                                           Skill_Case{"casual", Bot::Skill::Casual, true, true, true},
                                           Skill_Case{"expert", Bot::Skill::Expert, true, false, false}),
                         [](const ::testing::TestParamInfo<Skill_Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(Planner, SkillNamesAreExact) {
    Bot::Skill s = Bot::Skill::Novice;
    for (const char* bad : {"", "Expert", "pro", "casual "})
        EXPECT_FALSE(Bot::Skill_From_Name(bad, s)) << bad;
    EXPECT_EQ(s, Bot::Skill::Novice);
    // A novice decides slower than a casual player, who slips less often.
    EXPECT_GT(Bot::Level(Bot::Skill::Novice).Think_Max, Bot::Level(Bot::Skill::Casual).Think_Max);
    EXPECT_GT(Bot::Level(Bot::Skill::Novice).Slip, Bot::Level(Bot::Skill::Casual).Slip);
}
