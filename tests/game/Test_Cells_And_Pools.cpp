// Cells and their looks, the stage's first board on the real views, and the effect pool.
#include <gtest/gtest.h>

#include <map>

#include "platform/fx/Particle_System.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Block.h"
#include "views/Controller_Effect.h"

namespace {

// Reads the skin the view really shows, not the code in the match state, so comparing the two
// catches a view that was not refreshed. The cell's object must carry a Controller_Block with its
// skeleton set.
const std::string& Skin(const GM_ControlCenter::Block_Property& cell) {
    return cell.Block_GameObject->Get<Controller_Block>()->m_Skel->Skin_Name();
}

TEST(Cells, NamesFollowTheCodesAndNothingElse) {
    // 5 and -1 lie just outside the known codes 0 to 4 and must give an empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "Box"}, {1, "Circle"}, {2, "Triangle"}, {3, "Square"}, {4, "Disturb"}, {5, ""}, {-1, ""}};
    for (auto [code, name] : cases)
        EXPECT_EQ(GM_ControlCenter::Block_SpriteName(code), name) << code;
}

TEST(Cells, EmptyingAnObstacleLeavesAnEmptyCellInEveryRespect) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    auto& cell = gm.m_Board.Block_All[40];
    // The code, the skin and the sprite name are each dirtied separately, the sprite with a name
    // that does not match the code, so a reset that forgets one of the three fails here.
    gm.m_Match.Board[40] = 4;
    cell.Block_GameObject->Get<Controller_Block>()->SetSkin("Disturb");
    cell.Block_GameObject->Get<Controller_Block>()->Block_sprite->Get<host::Sprite>()->name = "Circle";
    gm.Block_Init(40);
    EXPECT_EQ(gm.m_Match.Board[40], 0);
    EXPECT_EQ(Skin(cell), "Box");
    EXPECT_EQ(cell.Block_GameObject->Get<Controller_Block>()->Block_sprite->Get<host::Sprite>()->name, "Box");
    EXPECT_TRUE(cell.Block_GameObject->Active_Self());
}

TEST(Cells, AnEmptyPieceCellIsShownWithTheEmptySkin) {
    Game_Fixture f;
    f.gm().Block_CurrentSetting(4, 0);
    EXPECT_TRUE(f.gm().m_Board.Block_Current[4].Block_GameObject->Active_Self());
    EXPECT_EQ(Skin(f.gm().m_Board.Block_Current[4]), "Box");
}

TEST(Cells, PreviewShapesAreTheThreeShapesInAboutEqualShares) {
    Game_Fixture f;
    std::map<int, int> seen;
    // The index i % 6 visits each preview cell 500 times, and the counts are pooled over all six.
    for (int i = 0; i < 3000; ++i) {
        f.gm().Block_NextSetting(i % 6);
        const auto& cell = f.gm().m_Board.Block_Next[static_cast<std::size_t>(i % 6)];
        const int code = f.gm().m_Match.Preview[i % 6];
        ++seen[code];
        ASSERT_EQ(Skin(cell), GM_ControlCenter::Block_SpriteName(code));
    }
    // Three distinct codes, each within 1 to 3, can only be 1, 2 and 3, so no shape is missing.
    ASSERT_EQ(seen.size(), 3u);
    for (auto [code, n] : seen) {
        EXPECT_GE(code, 1);
        EXPECT_LE(code, 3);
        // With independent, equal draws the spread is about 26 (the root of 3000 * 1/3 * 2/3), so
        // 120 leaves more than four times that for chance.
        EXPECT_NEAR(n, 1000, 120);
    }
}

TEST(Cells, TheFirstBoardShowsItsCodesAndReplacesTheLastStagesCells) {
    Game_Fixture f;
    GM_ControlCenter& gm = f.gm();
    gm.m_Match.Board.Cells.fill(2); // left over from an earlier stage
    gm.m_Stage_Property.Map_Property = 2;
    gm.Block_All_Init();
    for (int i = 0; i < 91; ++i) {
        const int code = gm.m_Match.Board[i];
        ASSERT_EQ(Skin(gm.m_Board.Block_All[static_cast<std::size_t>(i)]),
                  GM_ControlCenter::Block_SpriteName(code))
            << i;
        int row = i / 7, col = i % 7;
        // -1 stands for any shape. Cell 65 is row 9, column 2, so an obstacle (4); cell 66 is
        // column 3, so empty; cells 70 to 90, rows 10 to 12, hold shapes 1 to 3.
        int expected = row < 9 ? 0 : row == 9 ? (col % 2 == 0 ? 4 : 0) : -1; // row 9: X.X.X.X
        if (expected >= 0) {
            EXPECT_EQ(code, expected) << i;
        } else {
            EXPECT_TRUE(code >= 1 && code <= 3) << i;
        }
    }
    // The board still holds the obstacles and shapes from above, so zeros throughout also show
    // that the old cells were cleared.
    gm.m_Stage_Property.Map_Property = 99; // outside the table: an empty board
    gm.Block_All_Init();
    for (std::uint8_t code : gm.m_Match.Board.Cells)
        EXPECT_EQ(code, 0);
}

// Each test gets its own game and so a fresh pool, which is why the first effect played is found
// in set 0.
struct Effects : ::testing::Test {
    Game_Fixture f;
    // Effects play on the play screen; a hidden screen's effects stand still.
    void SetUp() override { f.scene().ui->Ingame->Owner().Set_Active(true); }
    Controller_Effect& Set(std::size_t i) { return *f.gm().EffectLists.at(i)->Get<Controller_Effect>(); }
};

TEST_F(Effects, ABurstShowsItsElementAndBothGoOffAfterTwoSeconds) {
    f.gm().Effect_Play(Effect_Kind::Block, 9, {10, 20, 0}, {}, false);
    Controller_Effect& set = Set(0);
    EXPECT_TRUE(set.Owner().Active_Self());
    EXPECT_EQ(set.Owner().local_position, host::Vec3(10, 20, 0));
    EXPECT_EQ(set.Effect_Name, Effect_Kind::Block);
    // Effect numbers count from 1 and the element lists from 0, so number 9 lights slot 8.
    EXPECT_EQ(set.Effect_Number, 8);
    EXPECT_TRUE(set.EffectList_Block[8]->Owner().Active_Self());
    // The two runs bracket the two seconds: still on at 1.95 s, off by 2.05 s.
    f.backend.Run_Seconds(1.95);
    EXPECT_TRUE(set.Owner().Active_Self());
    f.backend.Run_Seconds(0.1);
    EXPECT_FALSE(set.Owner().Active_Self());
    EXPECT_FALSE(set.EffectList_Block[8]->Owner().Active_Self());
}

TEST_F(Effects, ATailFliesFromStartToEndAndIsFreedAfterPointNineSeconds) {
    f.gm().Effect_Play(Effect_Kind::Tail, 4, {0, 0, 0}, {100, 200, 0}, true);
    Controller_Effect& set = Set(0);
    // At 0.72 s the flight is over but the set is still held; the next 0.2 s reach 0.92 s, just
    // past its release.
    f.backend.Run_Seconds(0.72);
    EXPECT_NEAR(set.Owner().local_position.x, 100, 1e-3);
    EXPECT_NEAR(set.Owner().local_position.y, 200, 1e-3);
    EXPECT_TRUE(set.Owner().Active_Self());
    f.backend.Run_Seconds(0.2);
    EXPECT_FALSE(set.Owner().Active_Self());
    EXPECT_FALSE(set.EffectList_Tail[3]->Active_Self());
}

TEST_F(Effects, AStockElementStaysOnInsideItsSet) {
    f.gm().Effect_Play(Effect_Kind::Stock, 2, {}, {}, false);
    f.backend.Run_Seconds(2.1);
    EXPECT_FALSE(Set(0).Owner().Active_Self());
    // Unlike a burst's element, this one keeps its own active flag after its set goes off, so that
    // flag alone does not tell whether the effect is playing.
    EXPECT_TRUE(Set(0).EffectList_Stock[1]->Owner().Active_Self());
}

TEST_F(Effects, TheFirstFreeSetIsTakenAndThePoolGrowsByOne) {
    // No frame runs between the plays, so no set is freed and each of the 101 effects needs its
    // own.
    for (int i = 0; i < 101; ++i)
        f.gm().Effect_Play(Effect_Kind::Block, 1 + i % 4, {}, {}, false);
    EXPECT_EQ(f.gm().EffectLists.size(), 101u);
    f.backend.Run_Seconds(2.1);
    // By now every set is free again: the pool keeps its size, and set 0 on with set 1 off shows
    // that the search starts at the front.
    f.gm().Effect_Play(Effect_Kind::Block, 2, {}, {}, false);
    EXPECT_EQ(f.gm().EffectLists.size(), 101u);
    EXPECT_TRUE(Set(0).Owner().Active_Self());
    EXPECT_FALSE(Set(1).Owner().Active_Self());
}

} // namespace
