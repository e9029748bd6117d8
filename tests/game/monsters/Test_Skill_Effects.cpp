// The monsters' skills on the real game: what each does to the board, the preview and the monster, with
// its flights, effects and waits.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Skill_Stage.h"
#include "rules/Landing.h"
#include "rules/Skills.h"
#include "util/GeneralClass.h"
#include "views/Controller_Effect.h"
#include "views/Controller_UI_Text.h"

namespace {

using Rules::Board;
using GameState = GM_ControlCenter::GameState;

// The effect sets now playing, by kind and number ("Tail 4").
std::map<std::string, int> Playing(GM_ControlCenter& gm) {
    std::map<std::string, int> m;
    for (host::Node* set : gm.EffectLists) {
        if (!set->Active_Self()) continue;
        const auto* e = set->Get<Controller_Effect>();
        // Effect_Number counts from 0 and the key from 1, so the set numbered 3 is listed as "Tail
        // 4". Sets of one kind and number add up under one key.
        ++m[std::string(Effect_Kind_Name(*e->Effect_Name)) + " " + std::to_string(e->Effect_Number + 1)];
    }
    return m;
}

// Its own skill is -1, which changes nothing; the tests name the skill to run in Skill_Use, so the
// monster only fills the slot that the skill starts from.
const Monster_Setup Circle_Monster{1, 50, 100, {-1}, {0}, {1}, 0};

struct Board_Case {
    // Becomes the end of the test's name, so it must be unique and keep to letters, digits and
    // underscores; skill -1 is therefore spelled "Minus1".
    std::string Name;
    int Skill;
    int Power;
    Board Before;
    Board After;
    int Flights; // "Tail" sets sent in the first step
};
// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Board_Case;
// without it a failure would print the case as raw bytes.
void PrintTo(const Board_Case& c, std::ostream* os) {
    *os << c.Name;
}
class Skill_Board_Table : public testing::TestWithParam<Board_Case> {};

TEST_P(Skill_Board_Table, ChangesTheBoardAfterItsFlights) {
    const Board_Case& c = GetParam();
    Skill_Stage s;
    s.Set_Board(c.Before);
    s.Set_Monster(0, Circle_Monster);
    // The routine runs up to its first wait within this call, so its flights can be counted before
    // any frame has passed.
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, c.Skill, c.Power));
    int flights = 0;
    // A match at position 0 is a prefix test, so tails of every number count together.
    for (const auto& [name, n] : Playing(s.gm()))
        if (name.rfind("Tail", 0) == 0) flights += n;
    EXPECT_EQ(flights, c.Flights);
    // Nothing changes while the flights are on their way.
    s.f.backend.Run_Seconds(0.75);
    EXPECT_EQ(s.Board(), c.Before);
    ASSERT_TRUE(s.Finish(r));
    EXPECT_EQ(s.Board(), c.After);
    for (int i = 0; i < Rules::Board_Cells; ++i) {
        // The match's board and the views on screen are separate, and a skill has to change both.
        // Each cell's skin is therefore checked against the expected code, empty cells included.
        auto* view =
            s.gm().m_Board.Block_All[static_cast<std::size_t>(i)].Block_GameObject->Get<Controller_Block>();
        ASSERT_EQ(view->m_Skel->Skin_Name(), GM_ControlCenter::Block_SpriteName(c.After[i])) << "cell " << i;
    }
}

// Text rows fill the board from the bottom, so these are rows 10 to 12. The column tops lie in row
// 10 for columns 2 and 6, in row 11 for 0 and 4, and in row 12 for 1, 3 and 5. Skill 3 with power
// 2 thus takes columns 2 and 6.
const Board Tops = Board_From_Text({
    ". . S . . . C",
    "C . T . T . S",
    "T C S C S T C",
});

// Flights and changed cells are counted apart because they can differ. In the full-column case
// skill 0 sends seven flights but only six cells land: column 3 is filled from row 3 to row 12 and
// takes none, while column 5, whose top is in row 8, gets its obstacle in row 7. Skill 14 passes
// over an obstacle that is already there and changes the cell beneath it. A case where nothing
// happens gives the same board before and after.
INSTANTIATE_TEST_SUITE_P(
    Skills, Skill_Board_Table,
    testing::Values(
        Board_Case{"Skill3_TwoHighestTops", 3, 2, Tops,
                   Board_From_Text({". . X . . . X", "C . T . T . S", "T C S C S T C"}), 2},
        Board_Case{"Skill3_PowerZero_FliesToNoneChangesNone", 3, 0, Tops, Tops, 0},
        Board_Case{"Skill14_EveryColumnTop", 14, 0, Tops,
                   Board_From_Text({". . X . . . X", "X . T . X . S", "T X S X S X C"}), 7},
        Board_Case{"Skill14_UnderAnObstacle", 14, 0, Board_From_Text({"X . . . . . .", "C . . . . . ."}),
                   Board_From_Text({"X . . . . . .", "X . . . . . ."}), 1},
        Board_Case{"Skill0_EmptyBoard_RowTwelve", 0, 0, Board{}, Board_From_Text({"X X X X X X X"}), 7},
        Board_Case{"Skill0_RestsOnCells_FullColumnGetsNothing", 0, 0,
                   Board_From_Text({
                       ". . . C . . .", // row 3: column 3 is filled up to the entry row
                       ". . . S . . .",
                       ". . . C . . .",
                       ". . . S . . .",
                       ". . . C . . .",
                       ". . . S . T .", // row 8: column 5 holds cells from here down
                       ". . . C . C .",
                       ". . . S . T .",
                       ". . . C . C .",
                       "S . . S . T .",
                   }),
                   Board_From_Text({
                       ". . . C . . .",
                       ". . . S . . .",
                       ". . . C . . .",
                       ". . . S . . .",
                       ". . . C . X .",
                       ". . . S . T .",
                       ". . . C . C .",
                       ". . . S . T .",
                       "X . . C . C .",
                       "S X X S X T X",
                   }),
                   7},
        Board_Case{"Skill12_EmptyBoard_NothingAfterFourTries", 12, 3, Board{}, Board{}, 0},
        Board_Case{"Skill9_Nothing", 9, 5, Tops, Tops, 0},
        Board_Case{"Skill13_Nothing", 13, 5, Tops, Tops, 0},
        Board_Case{"Skill16_Nothing", 16, 5, Tops, Tops, 0},
        Board_Case{"SkillMinus1_Nothing", -1, 5, Tops, Tops, 0}),
    [](const auto& info) { return info.param.Name; });

// The random skills play the rules' choice from the game's generator and change nothing else.
struct Random_Case {
    std::string Name;
    int Skill;
    int Power;
};
void PrintTo(const Random_Case& c, std::ostream* os) {
    *os << c.Name;
}
class Random_Skill_Table : public testing::TestWithParam<Random_Case> {};

// Columns of one to five cells, with an obstacle on top of column 3 and another buried in column
// 1, so that a choice of cells meets uneven heights and obstacles already in place.
const Board Mixed = Board_From_Text({
    ". . . . C . .",
    ". T . . S . .",
    "C S . X T . S",
    "T X T C C . C",
    "S C S T S T T",
});

// Builds the expected board straight from the rules, without flights or waits. The board is a
// copy, but the generator is taken by reference: after the call it stands where the skill should
// leave the game's own, so the draws must be the same in number and order.
Board Expected_Of(int skill, int power, Board b, host::Random& probe) {
    auto disturb = [&b](const Rules::Skill_Cells& cells) {
        for (int i : cells)
            b[i] = Rules::Code::Disturb;
    };
    switch (skill) {
    case 1:
        disturb(Rules::Pick_From_Top(b, power, probe));
        break;
    case 8:
        disturb(Rules::Lowest_In_Column(b, power, probe).Cells);
        break;
    case 12:
        disturb(Rules::Column_Run_From_Top(b, power, probe));
        break;
    case 2: {
        const Rules::Skill_Drop d = Rules::Obstacles_In_Columns(power, probe);
        // The number of drops comes from the choice, not from the power, which may be larger than
        // the board is wide: one case asks for 9 on seven columns.
        Rules::Drop_Cells(b, d.Columns.begin(), d.Codes.begin(), d.Columns.Size());
        break;
    }
    case 6: {
        // The column is drawn once, before the loop, and each cell is dropped by a call of its own
        // so that it rests on the one before. With power 12 not all can fit: a column has ten
        // places from the entry row down, and every column of Mixed already holds at least one
        // cell.
        const int column = probe.Range(0, Rules::Board_Width);
        const int code = Rules::Code::Disturb;
        for (int k = 0; k < power; ++k)
            Rules::Drop_Cells(b, &column, &code, 1);
        break;
    }
    // Records a failure and still returns the board unchanged, so a new random case needs its own
    // branch here.
    default:
        ADD_FAILURE() << "no expectation for skill " << skill;
    }
    return b;
}

TEST_P(Random_Skill_Table, PlaysTheRulesChoiceFromTheGamesGenerator) {
    const Random_Case& c = GetParam();
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        Skill_Stage s(seed);
        s.Set_Board(Mixed);
        s.Set_Monster(0, Circle_Monster);
        // A copy taken after the stage is set up and before the skill starts. Taken earlier it
        // could miss draws made by the setup, and taken later it would already include the
        // skill's.
        host::Random probe = s.rng();
        const Board expected = Expected_Of(c.Skill, c.Power, Mixed, probe);
        host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, c.Skill, c.Power));
        ASSERT_TRUE(s.Finish(r));
        EXPECT_EQ(s.Board(), expected) << "seed " << seed;
        // An extra draw could leave this board right and still shift every later random choice, so
        // the generator's state is compared as well.
        EXPECT_EQ(s.rng().State(), probe.State()) << "the skill drew more or less than its rule";
    }
}

INSTANTIATE_TEST_SUITE_P(Skills, Random_Skill_Table,
                         testing::Values(Random_Case{"Skill1", 1, 4}, Random_Case{"Skill8", 8, 3},
                                         Random_Case{"Skill8_MoreThanTheColumnHolds", 8, 20},
                                         Random_Case{"Skill12", 12, 3}, Random_Case{"Skill2", 2, 3},
                                         Random_Case{"Skill2_PowerAboveTheWidth", 2, 9},
                                         Random_Case{"Skill6", 6, 3},
                                         Random_Case{"Skill6_FillsPastTheTop", 6, 12}),
                         [](const auto& info) { return info.param.Name; });

TEST(Skill_Effects, SkillSixStacksInOneColumnOneCellAfterTheOther) {
    Skill_Stage s(4);
    s.Set_Monster(0, Circle_Monster);
    host::Random probe = s.rng();
    // The same single draw the skill will make, read ahead from a copy, so the test knows which
    // column to watch.
    const int column = probe.Range(0, 7);
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, 6, 3));
    // One flight serves all three cells. A key that is missing from the map reads as 0, so an
    // absent tail fails the check.
    EXPECT_EQ(Playing(s.gm())["Tail 4"], 1);
    // The first cell falls alone: when it has landed the second has just entered row 3.
    ASSERT_TRUE(s.f.backend.Run_Until([&] { return s.Board().At(12, column) == Rules::Code::Disturb; }, 3));
    EXPECT_EQ(s.Board().At(11, column), Rules::Code::Empty);
    ASSERT_TRUE(s.Finish(r));
    Board expected;
    for (int row : {10, 11, 12})
        expected.At(row, column) = Rules::Code::Disturb;
    EXPECT_EQ(s.Board(), expected);
}

TEST(Skill_Effects, FallingCellsMoveOneRowAtATimeAndLandWithAnEffect) {
    Skill_Stage s;
    s.Set_Monster(0, Circle_Monster);
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, 0, 0));
    // Passes the flights, during which the board stays empty, so the loop starts close to the
    // cells' entry.
    s.f.backend.Run_Seconds(0.8);
    int rows_seen = 0;
    int last_row = -1;
    for (;;) {
        int row = -1;
        // Keeps the last match, which is the lowest obstacle in column 0; -1 means that none has
        // entered yet.
        for (int rr = 0; rr < Rules::Board_Height; ++rr)
            if (s.Board().At(rr, 0) == Rules::Code::Disturb) row = rr;
        if (row != last_row && row >= 0) {
            // Every column's cell is in the same row, and the rows come one by one.
            for (int c = 1; c < 7; ++c)
                EXPECT_EQ(s.Board().At(row, c), Rules::Code::Disturb);
            // The first row seen has nothing before it to compare with. After that a skipped row
            // fails here, and a cell staying in its row for several frames is not counted again.
            if (last_row >= 0) {
                EXPECT_EQ(row, last_row + 1);
            }
            ++rows_seen;
            last_row = row;
        }
        // Tested after the board has been read, so the landing row is still counted if the routine
        // ends in that same frame.
        if (r.Done()) break;
        s.f.backend.Run_Frame();
        // Ends the test if the routine never finishes, as the loop has no other limit.
        ASSERT_LT(s.f.engine.Time(), 5.0);
    }
    EXPECT_EQ(rows_seen, 10); // rows 3 to 12
    EXPECT_EQ(Playing(s.gm())["Block 8"], 7);
}

TEST(Skill_Effects, SkillFourCorruptsThePreviewThatBecomesThePieceAfterNext) {
    Skill_Stage s;
    s.Set_Monster(0, Circle_Monster);
    s.Set_Preview(Preview_From_Text({"C T", "S .", ". ."}));
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, 4, 10));
    // Power 10 is more than the six preview cells, yet only the three filled ones, 0 to 2, are
    // reached.
    EXPECT_EQ(Playing(s.gm())["Tail 4"], 3); // to the shown cells only
    s.f.backend.Run_Seconds(0.7);
    EXPECT_EQ(s.Preview(), Preview_From_Text({"C T", "S .", ". ."}));
    ASSERT_TRUE(s.Finish(r));
    EXPECT_EQ(s.Preview(), Preview_From_Text({"X X", "X .", ". ."}));
    EXPECT_EQ(Playing(s.gm())["Magic 4"], 3);
    // Cell 3 was empty and must stay hidden; turning it into an obstacle would add a cell to the
    // next piece.
    EXPECT_FALSE(s.gm().m_Board.Block_Next[3].Block_GameObject->Active_Self());
    // The current piece is untouched; the next one to come is made of obstacles.
    s.gm().Block_Make();
    // Preview cells 0, 1 and 2 arrive as piece cells 1, 2 and 4, since the piece is numbered
    // differently from the preview.
    EXPECT_EQ(s.gm().m_Match.Piece[1], Rules::Code::Disturb);
    EXPECT_EQ(s.gm().m_Match.Piece[2], Rules::Code::Disturb);
    EXPECT_EQ(s.gm().m_Match.Piece[4], Rules::Code::Disturb);
}

// Power counts preview cells from the first: cells 0 and 1 turn into obstacles, and cell 2 keeps
// its S although it is filled.
TEST(Skill_Effects, SkillFourWithPowerTwoReachesTheFirstTwoCells) {
    Skill_Stage s;
    s.Set_Monster(0, Circle_Monster);
    s.Set_Preview(Preview_From_Text({"C T", "S .", ". ."}));
    ASSERT_TRUE(s.Finish(s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(0, 4, 2))));
    EXPECT_EQ(s.Preview(), Preview_From_Text({"X X", "S .", ". ."}));
}

struct Heal_Case {
    int Type, Life, Life_Max, Power, New_Life;
    std::string Text;
    std::string Colour;
};

// The text shows the life really gained, not the power: 90 of 100 healed by 30 gives 100 and "+
// 10". A monster at full life still gets its text, "+ 0". The colour follows the monster's type.
TEST(Skill_Effects, HealStopsAtTheMonstersStartingLife) {
    for (const Heal_Case& c : {Heal_Case{3, 90, 100, 30, 100, "+ 10", "42CB52FF"},
                               Heal_Case{2, 50, 100, 30, 80, "+ 30", "FF6363FF"},
                               Heal_Case{1, 100, 100, 30, 100, "+ 0", "1EB7F1FF"},
                               Heal_Case{0, 10, 40, 5, 15, "+ 5", "FFFFFFFF"}}) {
        Skill_Stage s;
        // Slot 1 is filled while slot 0 is left without a monster, so the heal has to go by the
        // slot it is given.
        s.Set_Monster(1, {c.Type, c.Life, c.Life_Max, {-1}, {0}, {1}, 0});
        host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Skill_Use(1, 5, c.Power));
        s.f.backend.Run_Seconds(0.4);
        EXPECT_EQ(s.Slot(1).Life, c.Life) << "the heal waits 0.5 s";
        ASSERT_TRUE(s.Finish(r));
        EXPECT_EQ(s.Slot(1).Life, c.New_Life);
        EXPECT_EQ(s.Life_Label(1), std::to_string(c.New_Life));
        const host::Label* shown = nullptr;
        for (host::Node* t : s.gm().TextLists)
            if (t->Active_Self()) shown = t->Get<Controller_UI_Text>()->Text;
        // Stops the test here if no text is active, before the checks below read through the
        // pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text, c.Text);
        EXPECT_EQ(shown->color, GeneralClass::HexToColor(c.Colour)) << "type " << c.Type;
        EXPECT_EQ(shown->font_size, 50);
    }
}

} // namespace
