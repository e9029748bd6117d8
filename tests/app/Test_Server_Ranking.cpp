// The games server's Ranking screen filled from a copy of the boards: the top ten, the player's own row
// marked, and their neighbourhood below the top's last row when they are not in the top ten.
#include <gtest/gtest.h>

#include "app/Server_Ranking.h"
#include "app/Service_Screens.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"

namespace {

// Fills a Ranking screen from hand-made boards and checks which rows, marks and captions come out.
// Entry builds one board line, a test puts lines into the copy's all-time or weekly lists, Fill
// writes them to the screen, and the checks read nodes and labels back. The fixture makes the
// engine and the screen anew for each test, but two tests fill the same screen twice, so the
// second Fill also has to undo what the first one showed.
Server_Api::Board_Entry Entry(int rank, const std::string& name, int stage, bool me = false) {
    return {rank, name, stage, "2026-01-05T10:00:00Z", "", me};
}

// The screen is built from engine.Scene(), and members are initialised in the order they are
// declared, so engine must stay above screen.
struct Ranking_Screen : ::testing::Test {
    host::Engine engine;
    Server_Ranking screen = Build_Server_Ranking(engine.Scene());
    // Gives the index of the first row that is both shown and marked, or -1. Active_Self tells
    // only a node's own switch, so a mark inside a hidden row has to be ruled out by asking the
    // row too.
    int Marked(const std::array<Server_Ranking::Row, Server_Ranking::Top_Rows>& rows) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].node->Active_Self() && rows[i].mark->Owner().Active_Self())
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Ranking_Screen, APlayerInTheTopTenIsMarkedThereAndTheLineBelowSaysTheirRank) {
    Server_Copy c;
    c.fetched = "2026-01-05T10:00:00Z";
    c.top = {Entry(1, "Ann", 40), Entry(2, "Me", 12, true), Entry(3, "Bo", 3)};
    c.around = {c.top, 2};
    screen.Fill(c, "Online", false);
    EXPECT_EQ(Marked(screen.top), 1);
    EXPECT_TRUE(screen.top[1].name->bold);
    // Three entries fill rows 0 to 2, so row 3 is the first that must be hidden.
    EXPECT_FALSE(screen.top[3].node->Active_Self());
    EXPECT_EQ(screen.around_caption->text, "You: rank 2");
    // The copy does carry a neighbourhood, but rank 2 is already in the top list, so only the
    // caption is shown.
    for (const auto& row : screen.around)
        EXPECT_FALSE(row.node->Active_Self());
    // World y grows upwards: a smaller y is further down the screen.
    EXPECT_LT(screen.around_caption->Owner().local_position.y, screen.top[2].node->local_position.y);
    EXPECT_FALSE(screen.empty->Owner().Active_Self());
}

TEST_F(Ranking_Screen, APlayerBeyondTheTopTenSeesTheirNeighbourhoodBelowIt) {
    Server_Copy c;
    c.fetched = "2026-01-05T10:00:00Z";
    for (int r = 1; r <= 10; ++r)
        c.top.push_back(Entry(r, std::string("P").append(std::to_string(r)), 100 - r));
    // Ranks 25 to 28 take rows 0 to 3: the player, rank 27, is in row 2, and row 4 stays unused.
    c.around = {{Entry(25, "A", 20), Entry(26, "B", 19), Entry(27, "Me", 19, true), Entry(28, "C", 18)}, 27};
    screen.Fill(c, "Offline: the last copy, from 2026-01-05 10:00", true);
    EXPECT_EQ(Marked(screen.top), -1);
    EXPECT_EQ(screen.around_caption->text, "Around you: rank 27");
    EXPECT_TRUE(screen.around[2].mark->Owner().Active_Self());
    EXPECT_EQ(screen.around[2].rank->text, "27.");
    EXPECT_FALSE(screen.around[4].node->Active_Self());
    EXPECT_LT(screen.around_caption->Owner().local_position.y, screen.top[9].node->local_position.y);
    EXPECT_EQ(screen.status->color, Status_Offline);
}

TEST_F(Ranking_Screen, TheSwitchShowsTheWeeksBoardFromTheSameCopyAndBack) {
    Server_Copy c;
    c.fetched = "2026-01-05T10:00:00Z";
    c.top = {Entry(1, "Ann", 40), Entry(2, "Me", 12, true)};
    c.around = {c.top, 2};
    c.weekly_top = {Entry(1, "Me", 12, true)};
    c.weekly_around = {c.weekly_top, 1};
    // Fill reads this switch, so it is set before the call.
    screen.weekly = true;
    screen.Fill(c, "Online", false);
    EXPECT_EQ(screen.top_caption->text, "Top ten this week");
    EXPECT_EQ(screen.top[0].name->text, "Me");
    EXPECT_FALSE(screen.top[1].node->Active_Self());
    EXPECT_EQ(screen.around_caption->text, "You: rank 1");
    // The button names the board it leads to, not the one on show.
    EXPECT_EQ(screen.board_switch->Find("Caption")->Get<host::Label>()->text, "All time");
    screen.weekly = false;
    screen.Fill(c, "Online", false);
    EXPECT_EQ(screen.top[0].name->text, "Ann");
    EXPECT_EQ(screen.board_switch->Find("Caption")->Get<host::Label>()->text, "This week");
}

TEST_F(Ranking_Screen, AnEmptyBoardSaysSoAndACopyNeverFetchedSaysNothing) {
    Server_Copy c;
    screen.Fill(c, "Asking the games server...", false);
    // With fetched still empty there is no answer to report, so even an empty top list must not
    // claim that no one is ranked.
    EXPECT_TRUE(screen.empty->text.empty());
    EXPECT_FALSE(screen.top_caption->Owner().Active_Self());
    c.fetched = "2026-01-05T10:00:00Z";
    screen.Fill(c, "Online", false);
    EXPECT_EQ(screen.empty->text, "No one is ranked yet.\nWin a stage to be the first.");
    EXPECT_FALSE(screen.around_caption->Owner().Active_Self());
}

} // namespace
