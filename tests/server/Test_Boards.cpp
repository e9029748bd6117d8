// The boards on both backends: ranks (ties to the earlier), pages by cursor, the player's neighbourhood,
// the weekly board that starts afresh each Monday 00:00 UTC (the clock passed in), and the
// achievements unlocked by accepted stages only.
#include <random>
#include <tuple>

#include "Service_Fixture.h"

namespace {

using namespace Server_Test;

class Boards : public Service_Fixture {
public:
    Reply Board(const std::string& board, const std::map<std::string, std::string>& query = {},
                const std::string& token = "") {
        return Call("GET", "/v1/leaderboards/" + board, "", Call_Options(token, "", "", query));
    }
    std::vector<std::string> Names(const Reply& r) {
        std::vector<std::string> out;
        for (const json& e : r.body["entries"])
            out.push_back(e["name"]);
        return out;
    }
};

TEST_P(Boards, TheBestStageRanksFirstAndATieGoesToWhoReachedItFirst) {
    const Player early = New_Player("Early"), late = New_Player("Late"), best = New_Player("Best");
    ASSERT_EQ(Send_Stage(early, Run_For(early, "first-stage"), Regression_Replay("first-stage")).status, 200);
    now += Hour;
    ASSERT_EQ(Send_Stage(late, Run_For(late, "first-stage"), Regression_Replay("first-stage")).status, 200);
    now += Hour;
    const Reply won = Send_Stage(best, Run_For(best, "casual"), Regression_Replay("casual"));
    ASSERT_EQ(won.status, 200) << won.text;
    EXPECT_EQ(won.body["rank"], 1);

    const Reply top = Board("reached_stage", {}, late.token);
    EXPECT_EQ(Names(top), (std::vector<std::string>{"Best", "Early", "Late"}));
    EXPECT_EQ(top.body["entries"][0]["stage"], 60);
    EXPECT_EQ(top.body["entries"][0]["replay"], won.body["replay"]);
    EXPECT_EQ(top.body["entries"][2]["rank"], 3);
    EXPECT_TRUE(top.body["entries"][2].value("me", false));
    EXPECT_FALSE(top.body["entries"][1].contains("me"));
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {late.token}).body["rank"], 3);

    // Late wins stage 1 again later: the date of the best stays the first one, and so does the order.
    now += Hour;
    ASSERT_EQ(Send_Stage(late, Run_For(late, "first-stage"), Regression_Replay("first-stage")).status, 200);
    EXPECT_EQ(Names(Board("reached_stage")), (std::vector<std::string>{"Best", "Early", "Late"}));
}

TEST_P(Boards, PagesFollowTheirCursorToTheEnd) {
    std::vector<Player> players;
    for (int k = 0; k < 25; ++k) {
        std::string name = "P";
        name += std::to_string(k);
        players.push_back(New_Player(name));
        Has_Won(players.back(), 100 - k); // P0 first ... P24 last
    }
    std::vector<std::string> seen;
    std::map<std::string, std::string> query{{"limit", "10"}};
    int pages = 0;
    for (;;) {
        const Reply page = Board("reached_stage", query);
        ASSERT_EQ(page.status, 200) << page.text;
        for (const json& e : page.body["entries"]) {
            seen.push_back(e["name"]);
            EXPECT_EQ(e["rank"], static_cast<int>(seen.size()));
        }
        ++pages;
        if (page.body["next"].is_null()) break;
        query["after"] = page.body["next"];
    }
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.front(), "P0");
    EXPECT_EQ(seen.back(), "P24");

    // Around a player: two above, the player, two below; at the top, the room goes below.
    const Reply around = Board("reached_stage/around/me", {}, players[12].token);
    ASSERT_EQ(around.status, 200) << around.text;
    EXPECT_EQ(around.body["rank"], 13);
    EXPECT_EQ(Names(around), (std::vector<std::string>{"P10", "P11", "P12", "P13", "P14"}));
    EXPECT_TRUE(around.body["entries"][2]["me"].get<bool>());
    EXPECT_EQ(around.body["entries"][0]["rank"], 11);
    EXPECT_EQ(Names(Board("reached_stage/around/me", {}, players[0].token)),
              (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(Names(Board("reached_stage/around/me", {{"limit", "3"}}, players[24].token)),
              (std::vector<std::string>{"P22", "P23", "P24"}));
    const Player none = New_Player("Nobody yet");
    const Reply empty = Board("reached_stage/around/me", {}, none.token);
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body["rank"].is_null());
    EXPECT_TRUE(empty.body["entries"].empty());
}

TEST_P(Boards, TheWeeklyBoardStartsAfreshOnMondayAtMidnightUtc) {
    const Player a = New_Player("Monday"), b = New_Player("Next week");
    ASSERT_EQ(Send_Stage(a, Run_For(a, "first-stage"), Regression_Replay("first-stage")).status, 200);
    now = Monday_Nine + 6 * Day + 15 * Hour - 1; // Sunday 23:59:59.999
    Reply weekly = Board("reached_stage_weekly");
    EXPECT_EQ(weekly.body["week"], "2026-01-05");
    EXPECT_EQ(Names(weekly), (std::vector<std::string>{"Monday"}));
    now += 1; // Monday 2026-01-12 00:00
    weekly = Board("reached_stage_weekly");
    EXPECT_EQ(weekly.body["week"], "2026-01-12");
    EXPECT_TRUE(weekly.body["entries"].empty());
    EXPECT_TRUE(Board("reached_stage_weekly/around/me", {}, a.token).body["rank"].is_null());
    const Reply won = Send_Stage(b, Run_For(b, "first-stage"), Regression_Replay("first-stage"));
    EXPECT_EQ(won.body["weekly_rank"], 1);
    EXPECT_EQ(won.body["rank"], 2); // of all time, the earlier one stays first
    EXPECT_EQ(Names(Board("reached_stage_weekly")), (std::vector<std::string>{"Next week"}));
    EXPECT_EQ(Names(Board("reached_stage")), (std::vector<std::string>{"Monday", "Next week"}));

    // The housekeeping drops the weeks before a given one, and nothing of the others.
    {
        Connection_Pool::Lease c = m_Pool.Take();
        EXPECT_EQ(Server::Db::Forget_Weeks(*c, Server::Week_Start(now)), 1);
        EXPECT_EQ(c->Run("t_weeks", "SELECT COUNT(*) FROM board_counts WHERE week <> 0", {}).rows[0].Int(0),
                  1);
    }
    EXPECT_EQ(Names(Board("reached_stage_weekly")), (std::vector<std::string>{"Next week"}));
    EXPECT_EQ(Names(Board("reached_stage")), (std::vector<std::string>{"Monday", "Next week"}));
}

TEST_P(Boards, AMilestoneIsUnlockedOnceByAnAcceptedWinOnly) {
    const Player p = New_Player("Pat");
    // A forged win of stage 60 unlocks nothing.
    std::vector<std::string> forged = Lines(Regression_Replay("casual"));
    forged.erase(forged.begin() + 30);
    const std::string run = Run_For(p, "casual");
    EXPECT_EQ(Send_Stage(p, run, Text(forged)).status, 422);
    EXPECT_TRUE(Call("GET", "/v1/players/me/achievements", "", {p.token}).body["achievements"].empty());
    const Reply won = Send_Stage(p, run, Regression_Replay("casual"));
    ASSERT_EQ(won.status, 200);
    EXPECT_EQ(won.body["achievements"], json::parse(R"([{"stage": 60, "date": "2026-01-05T09:00:00Z"}])"));
    // The same milestone won again later keeps its first date.
    now += Day;
    const Reply again = Send_Stage(p, Run_For(p, "casual"), Regression_Replay("casual"));
    ASSERT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["achievements"].empty());
    EXPECT_EQ(Call("GET", "/v1/players/me/achievements", "", {p.token}).body,
              json::parse(R"({"achievements": [{"stage": 60, "date": "2026-01-05T09:00:00Z"}]})"));
}

// A rank is the count of the players before the entry in the board's order, however they spread over
// stages, days and hours, as entries come, move up and go.
TEST_P(Boards, EveryRankIsThePlaceInTheBoardsOrderAcrossDaysAndHours) {
    std::mt19937 rng(5);
    struct Kept {
        std::int64_t player;
        int stage;
        Server::Millis reached;
    };
    std::vector<Kept> entries;
    {
        Connection_Pool::Lease c = m_Pool.Take();
        Server::Db::Tx tx(*c);
        for (int k = 0; k < 240; ++k) {
            const std::int64_t id = 1000 + k;
            c->Run("t_players", "INSERT INTO players (id, name, token_hash, created) VALUES ($1, 'p', $2, 0)",
                   {id, Server::Blob{std::to_string(id)}});
            // A few stages, three days, whole hours and moments within them; some at the same instant.
            const int stage = 1 + static_cast<int>(rng() % 4);
            const Server::Millis reached = Monday_Nine + (rng() % 3) * Day + (rng() % 5) * Hour +
                                           (rng() % 2 ? 0 : static_cast<Server::Millis>(rng() % 1000));
            Server::Db::Raise_Entry(*c, 0, id, stage, reached, 1);
            entries.push_back({id, stage, reached});
        }
        // Some move up to a later stage, later; some go.
        for (int k = 0; k < 40; ++k) {
            Kept& e = entries[static_cast<std::size_t>(k * 5)];
            e.stage += 2;
            e.reached += Day + Hour;
            ASSERT_TRUE(Server::Db::Raise_Entry(*c, 0, e.player, e.stage, e.reached, 1));
        }
        for (int k = 0; k < 20; ++k) {
            Server::Db::Delete_Player(*c, entries.back().player);
            entries.pop_back();
        }
        tx.Commit();
    }
    Connection_Pool::Lease c = m_Pool.Take();
    for (const Kept& e : entries) {
        std::int64_t before = 0;
        for (const Kept& o : entries)
            before += std::make_tuple(-o.stage, o.reached, o.player) <
                      std::make_tuple(-e.stage, e.reached, e.player);
        const std::optional<Server::Db::Entry> entry = Server::Db::Entry_Of(*c, 0, e.player);
        ASSERT_TRUE(entry);
        ASSERT_EQ(Server::Db::Rank_Of(*c, 0, *entry), before + 1) << e.player;
    }
}

SERVER_BACKENDS(Boards);

} // namespace
