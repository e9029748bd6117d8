// The skills' table against what the skills do: each row's family (what its icon and card tell the
// player) is the kind of change its plan makes on a board, its resolution follows from the codes it may
// form, and the numbers are the ones the tables accept.
#include <gtest/gtest.h>

#include "rules/Match_Rules.h"
#include "rules/Skill_Table.h"
#include "rules/Table_Check.h"
#include "support/Board_Text.h"

namespace {

using Kind = Match_Rules::Skill_Effect::Kind;
using Rules::Skill_Family;

// Plans every skill of the table on a fresh but identical match, so no skill sees another's
// changes, and then compares the plan with what the row claims.
TEST(Skill_Table, EachRowsFamilyIsWhatItsPlanDoes) {
    for (const Rules::Skill_Row& row : Rules::Skill_Rows()) {
        SCOPED_TRACE("skill " + std::to_string(row.Number));
        Match m;
        m.Board = Board_From_Text({"C T S C T S C", "T S C T S C T", "S C T S C T S"});
        m.Preview = Preview_From_Text({"C T", "S .", ". ."});
        m.Monster_Count = 1;
        // Life is 10 below its maximum, which leaves room for the full heal of 3 expected further
        // down.
        m.Monsters[0].Life = 10;
        m.Monsters[0].Life_Max = 20;
        // A fixed seed makes the skills that draw at random plan the same on each run.
        m.Random.Seed(3);
        const Match_Rules::Skill_Effect e = Match_Rules::Plan_Skill(m, 0, row.Number, 3);
        // Obstacles and Recolour both plan Cells, so the kind alone cannot tell them apart; the
        // obstacle family must also form nothing but the obstacle code.
        switch (row.Family) {
        case Skill_Family::Falling:
            EXPECT_TRUE(e.What == Kind::Drop || e.What == Kind::Column);
            break;
        case Skill_Family::Obstacles:
            EXPECT_EQ(e.What, Kind::Cells);
            for (int code : e.Codes)
                EXPECT_EQ(code, Rules::Code::Disturb);
            break;
        case Skill_Family::Piece:
            EXPECT_EQ(e.What, Kind::Preview);
            break;
        case Skill_Family::Heal:
            EXPECT_EQ(e.What, Kind::Heal);
            EXPECT_EQ(e.Heal, 3);
            break;
        case Skill_Family::Recolour:
            EXPECT_EQ(e.What, Kind::Cells);
            break;
        }
        EXPECT_EQ(e.Resolves, row.Resolves);
        EXPECT_FALSE(Rules::Skill_Icon(row.Number).empty());
        EXPECT_FALSE(Rules::Skill_Line(row.Number, 3).empty());
        EXPECT_TRUE(Is_Known_Skill(row.Number));
        EXPECT_EQ(Max_Skill_Power(row.Number), row.Most_Power);
    }
}

TEST(Skill_Table, NumbersWithoutARowAreNoSkill) {
    // Covers both sides of the table's range as well as gaps inside it: skill 15 has a row, while
    // 9, 10, 11 and 13 have none.
    for (int number : {-1, 9, 10, 11, 13, 16, 100}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Rules::Skill_Of(number), nullptr);
        EXPECT_TRUE(Rules::Skill_Icon(number).empty());
        EXPECT_TRUE(Rules::Skill_Line(number, 2).empty());
        Match m;
        EXPECT_EQ(Match_Rules::Plan_Skill(m, 0, number, 2).What, Kind::None);
        // -1 is accepted as a known number although it has no row and plans nothing; the others
        // are rejected.
        EXPECT_EQ(Is_Known_Skill(number), number == -1);
    }
}

// The noun follows the power, as in 1 cell and 3 cells. Skill 0 always fills every column, so its
// line leaves out the 9.
TEST(Skill_Table, ACardSaysThePowerWithItsNoun) {
    EXPECT_EQ(Rules::Skill_Line(1, 1), "Turns up to 1 cell to obstacles");
    EXPECT_EQ(Rules::Skill_Line(1, 3), "Turns up to 3 cells to obstacles");
    EXPECT_EQ(Rules::Skill_Line(5, 40), "Heals itself by 40");
    EXPECT_EQ(Rules::Skill_Line(0, 9), "Drops an obstacle into every column");
    EXPECT_EQ(Rules::Skill_Line(15, 2), "Drops 2 new cells into the board");
}

} // namespace
