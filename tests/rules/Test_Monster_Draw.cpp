// A stage's monsters: the kind a draw picks from the cumulative thresholds, and the draws slot after slot
// (kind, life, skill) that let a seed replay the same monsters.
#include <gtest/gtest.h>

#include "rules/Monster_Draw.h"

namespace {

TEST(Monster_Draw, TheKindIsTheFirstThresholdReachedByTheDraw) {
    struct Case {
        std::vector<int> thresholds;
        int draw;
        int kind;
    } cases[] = {
        {{30000, 100000}, 0, 0},     {{30000, 100000}, 30000, 0}, {{30000, 100000}, 30001, 1},
        {{30000, 100000}, 99999, 1}, {{50000}, 50000, 0},         {{50000}, 50001, 0},
        {{10, 20, 30}, 25, 2},       {{10, 20, 30}, 31, 0},       {{}, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Match_Rules::Monster_Kind(c.thresholds, c.draw), c.kind) << "draw " << c.draw;
}

// Two kinds, one with two skills and one without; a stage row that draws either.
Game_Tables Two_Kinds() {
    Game_Tables t;
    t.Tile_PropertyList = {{0, 6, {3, 5}, {1, 2}, {4, 7}}, {1, 0, {-1}, {0}, {0}}};
    return t;
}

TEST(Monster_Draw, EachSlotIsDrawnWholeBeforeTheNextSoFewerMonstersAreTheSameFirstOnes) {
    const Game_Tables tables = Two_Kinds();
    Game_Tables::Stage_Property row;
    row.Tile_Probability = {50000, 100000};
    row.StageTile_BasicLife = 30;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Match three, two;
        three.Random.Seed(seed);
        two.Random.Seed(seed);
        three.Monster_Count = 3;
        two.Monster_Count = 2;
        two.Target = 2;
        two.Monsters[2].Life = 9; // left from the stage before
        Match_Rules::Draw_Monsters(three, row, tables);
        Match_Rules::Draw_Monsters(two, row, tables);
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(two.Monsters[0], three.Monsters[0]);
        EXPECT_EQ(two.Monsters[1], three.Monsters[1]);
        EXPECT_EQ(two.Monsters[2].Life, 0);
        EXPECT_EQ(two.Target, 0);
        for (const Monster_Slot& s : three.Monsters) {
            EXPECT_EQ(s.Life, s.Life_Max);
            if (s.Type == 1) {
                EXPECT_GE(s.Life, 30);
                EXPECT_LE(s.Life, 35);
                EXPECT_EQ(s.Skill, (std::vector<int>{3, 5}));
                EXPECT_TRUE(s.Select_Number == 0 || s.Select_Number == 1);
            } else {
                EXPECT_EQ(s.Type, 2);
                EXPECT_EQ(s.Life, 30);
                EXPECT_EQ(s.Select_Number, 0); // a kind without skills draws none
            }
        }
    }
}

} // namespace
