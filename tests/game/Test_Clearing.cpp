// Clearing and collapse on the real game, as a turn shows them: bursts, flights to the target and their
// arrival, combo texts, obstacles beside the runs, the collapse of the columns and the board's shake.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/Play_Setup.h"
#include "views/Controller_Shake.h"

namespace {

// Index of a cell in the board's row-by-row order, rows counted from the top: I(12, 2) is 12 * 7 +
// 2 = 86, in the bottom row. Neither argument is checked.
constexpr int I(int row, int col) {
    return row * 7 + col;
}

// Counts the notes that ask for a sound. Many cells go at once but at most one note should carry
// it, so the tests expect 0 or 1.
int Sounding(const std::vector<GM_ControlCenter::Effect_Note>& v) {
    int n = 0;
    for (const auto& e : v)
        n += e.Sound ? 1 : 0;
    return n;
}

// The board's own turn, up to its first clear: the runs burst at once and clear 0.6 s later. What the
// clear shows is what `play` keeps from then on; the game time of the clear is returned.
double Until_The_Clear(Game_Fixture& f, Play_Setup& play) {
    play.Chain();
    play.effects.clear();
    play.texts.clear();
    EXPECT_TRUE(f.backend.Run_Until([&] { return !play.Effects(Effect_Kind::Tail).empty(); }, 2));
    return f.engine.Time();
}

TEST(Clearing, ARunBurstsFliesToTheTargetArrivesLaterAndTheColumnsFall) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    play.Board(Board_From_Text({".T.....", "CCC...."}));
    const double t0 = Until_The_Clear(f, play);
    EXPECT_EQ(play.Board_Codes(), Board_From_Text({".T....."}));

    const host::Vec3 P = gm.m_UICamera->World_To_Local(gm.Block_Stage_GameObjectList[0]->World_Position());
    const auto bursts = play.Effects(Effect_Kind::Block);
    const auto tails = play.Effects(Effect_Kind::Tail);
    ASSERT_EQ(bursts.size(), 3u);
    ASSERT_EQ(tails.size(), 3u);
    EXPECT_EQ(Sounding(bursts), 1);
    EXPECT_TRUE(bursts[2].Sound);
    for (int k = 0; k < 3; ++k) {
        const host::Vec3 L =
            gm.m_Board.Block_All[static_cast<std::size_t>(I(12, k))].Block_GameObject->local_position;
        EXPECT_EQ(bursts[static_cast<std::size_t>(k)].Number, 1);
        EXPECT_EQ(bursts[static_cast<std::size_t>(k)].Pos, L);
        EXPECT_EQ(tails[static_cast<std::size_t>(k)].Pos, L);
        EXPECT_EQ(tails[static_cast<std::size_t>(k)].Next_Pos, P);
    }
    EXPECT_TRUE(play.Effects(Effect_Kind::Stock).empty()); // the arrival comes 0.7 s later
    f.backend.Run_Seconds(0.75);
    const auto stocks = play.Effects(Effect_Kind::Stock);
    ASSERT_EQ(stocks.size(), 3u);
    EXPECT_EQ(Sounding(stocks), 1);
    for (const auto& s : stocks) {
        EXPECT_EQ(s.Pos, P);
        EXPECT_NEAR(s.Time - t0, 0.7, 1.0 / 60 + 1e-6);
    }
}

TEST(Clearing, ACrossingCellClearsOnceAndItsSecondListingCarriesNoSound) {
    Game_Fixture f;
    Play_Setup play(f);
    // (12, 2) is listed by both runs, last.
    play.Board(Board_From_Text({"..C....", "..C....", "CCC...."}));
    Until_The_Clear(f, play);
    EXPECT_EQ(play.Effects(Effect_Kind::Block).size(), 5u);
    EXPECT_EQ(play.Effects(Effect_Kind::Tail).size(), 5u);
    EXPECT_EQ(Sounding(play.Effects(Effect_Kind::Block)), 0);
    f.backend.Run_Seconds(0.75);
    EXPECT_EQ(play.Effects(Effect_Kind::Stock).size(), 5u);
    EXPECT_EQ(Sounding(play.Effects(Effect_Kind::Stock)), 0);
    EXPECT_EQ(play.Board_Codes(), Rules::Board{});
}

TEST(Clearing, CombosShowOverTheirRunsAndObstaclesBesideThemGo) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    play.Board(Board_From_Text({"X......", "T...S..", "T..XSX.", "TCCCSX."}));
    Until_The_Clear(f, play);
    ASSERT_EQ(play.texts.size(), 3u);
    const int firsts[3] = {I(12, 1), I(10, 0), I(10, 4)};
    for (int k = 0; k < 3; ++k) {
        const auto& t = play.texts[static_cast<std::size_t>(k)];
        const host::Vec3 at =
            gm.m_Board.Block_All[static_cast<std::size_t>(firsts[k])].Block_GameObject->local_position;
        EXPECT_EQ(t.Message, "[b]x" + std::to_string(k + 1) + "[/b]");
        EXPECT_EQ(t.Font_Size, 50);
        EXPECT_EQ(t.Pre_Pos, at);
        EXPECT_EQ(t.Next_Pos, at);
        EXPECT_EQ(t.Color, host::Color(1, 1, 1, 1));
        EXPECT_TRUE(t.Combo);
        EXPECT_EQ(t.Align, GM_ControlCenter::Text_Alignment::Kept);
    }
    // Obstacles: (11,3) above the row run, (9,0) above the first column, (11,3) again, (11,5) and (12,5)
    // beside the last column; each listing bursts as effect 4, and (11,3) does so twice.
    std::vector<GM_ControlCenter::Effect_Note> obstacle_bursts;
    for (const auto& e : play.Effects(Effect_Kind::Block))
        if (e.Number == 4) obstacle_bursts.push_back(e);
    const int obstacles[5] = {I(11, 3), I(9, 0), I(11, 3), I(11, 5), I(12, 5)};
    ASSERT_EQ(obstacle_bursts.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(
            obstacle_bursts[k].Pos,
            gm.m_Board.Block_All[static_cast<std::size_t>(obstacles[k])].Block_GameObject->local_position);
    EXPECT_EQ(Sounding(obstacle_bursts), 1);
    EXPECT_TRUE(obstacle_bursts.back().Sound);
    EXPECT_EQ(play.Board_Codes(), Rules::Board{});
    for (int i = 0; i < 91; ++i) { // every view shows its cell's code after the collapse
        const auto& cell = gm.m_Board.Block_All[static_cast<std::size_t>(i)];
        EXPECT_EQ(cell.Block_GameObject->Get<Controller_Block>()->m_Skel->Skin_Name(),
                  GM_ControlCenter::Block_SpriteName(gm.m_Match.Board[i]));
    }
}

TEST(Clearing, TheBoardShakesVisiblyAndComesBackToRest) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    play.Board(Board_From_Text({"CCC...."}));
    Until_The_Clear(f, play);
    EXPECT_GT(gm.m_PoolManager->Block_Tris->Get<Controller_Shake>()->Shake, 0);
    host::Node& board = *gm.m_PoolManager->Block_Tris;
    float furthest = 0;
    for (int k = 0; k < 18; ++k) { // 0.3 s
        f.backend.Run_Frame();
        furthest = std::max(furthest, board.World_Position().Length());
    }
    EXPECT_GT(furthest, 1.0f); // a jolt the player sees: more than a fiftieth of a cell
    EXPECT_LE(furthest, 0.015f * 640 + 1e-3f);
    f.backend.Run_Seconds(0.2);
    EXPECT_EQ(board.World_Position(), host::Vec3(0, 0, 0));
}

} // namespace
