// Runs and their stages on both backends: a stage accepted only where its run stands, the table of
// forgeries refused at their line, a loss and its continue, a run that begins later.
#include "Service_Fixture.h"

namespace {

using namespace Server_Test;

class Runs : public Service_Fixture {};

TEST_P(Runs, ALossAndItsContinueAreAcceptedStageByStage) {
    const Player p = New_Player("Pat");
    const std::string run = Run_For(p, "lost-then-continued");
    const Reply lost = Send_Stage(p, run, Regression_Replay("lost-then-continued"));
    ASSERT_EQ(lost.status, 200) << lost.text;
    EXPECT_EQ(lost.body["result"], "lose");
    EXPECT_EQ(lost.body["stage"], 153);
    EXPECT_EQ(lost.body["start"], "first");
    EXPECT_EQ(lost.body["reached_stage"], 152); // a loss ranks nothing: the best stays
    const Reply won = Send_Stage(p, run, Regression_Replay("lost-then-continued-continue"));
    ASSERT_EQ(won.status, 200) << won.text;
    EXPECT_EQ(won.body["result"], "win");
    EXPECT_EQ(won.body["start"], "continue");
    EXPECT_EQ(won.body["reached_stage"], 153);
    EXPECT_EQ(won.body["rank"], 1);

    const Reply info = Call("GET", "/v1/runs/" + run, "", {p.token});
    EXPECT_EQ(info.body["stages"], 2);
    EXPECT_EQ(info.body["last"]["result"], "win");
    EXPECT_EQ(info.body["last"]["replay"], won.body["replay"]);
    // The replay served is the text as sent.
    const Reply replay = Call("GET", "/v1/replays/" + won.body["replay"].get<std::string>());
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.text, Regression_Replay("lost-then-continued-continue"));
}

// Each forgery against a run that stands where its genuine stage would be accepted: the status, and for
// a refused replay the line it names.
TEST_P(Runs, ForgeriesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        std::function<Reply(Runs&)> send;
        int status;
        int line; // the line named; 0: a line of the records; -1: none
    };
    const auto edit = [](const std::string& name, std::size_t line, const std::string& from,
                         const std::string& to) {
        std::vector<std::string> l = Lines(Regression_Replay(name));
        const std::size_t at = l[line].find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) l[line].replace(at, from.size(), to);
        return Text(l);
    };
    const std::vector<Case> cases = {
        {"an input changed",
         [&](Runs& t) {
             const Player p = t.New_Player("A");
             return t.Send_Stage(p, t.Run_For(p, "first-stage"), edit("first-stage", 7, "Left", "Right"));
         },
         422, 0},
        {"a line removed",
         [](Runs& t) {
             const Player p = t.New_Player("B");
             std::vector<std::string> l = Lines(Regression_Replay("casual"));
             l.erase(l.begin() + 20);
             return t.Send_Stage(p, t.Run_For(p, "casual"), Text(l));
         },
         422, 0},
        {"a result edited",
         [&](Runs& t) {
             const Player p = t.New_Player("C");
             return t.Send_Stage(p, t.Run_For(p, "lost-twice"), edit("lost-twice", 68, " lose ", " win "));
         },
         422, 69},
        {"a hash edited",
         [&](Runs& t) {
             const Player p = t.New_Player("D");
             return t.Send_Stage(p, t.Run_For(p, "first-stage"),
                                 edit("first-stage", 10, "d38648fc", "d38648fd"));
         },
         422, 11},
        {"a start that is not the run's (another seed)",
         [](Runs& t) {
             const Player p = t.New_Player("E");
             return t.Send_Stage(p, t.New_Run(p, 12345), Regression_Replay("first-stage"));
         },
         422, 6},
        {"another run's stage",
         [](Runs& t) {
             // The continue of one run sent to another run that stands after a loss of its own.
             const Player p = t.New_Player("F");
             const std::string mine = t.Run_For(p, "lost-twice");
             EXPECT_EQ(t.Send_Stage(p, mine, Regression_Replay("lost-twice")).status, 200);
             return t.Send_Stage(p, mine, Regression_Replay("lost-then-continued-continue"));
         },
         422, 6},
        {"another version's tables",
         [&](Runs& t) {
             const Player p = t.New_Player("G");
             return t.Send_Stage(p, t.Run_For(p, "first-stage"),
                                 edit("first-stage", 2, "589eb165e844c7ad", "0123456789abcdef"));
         },
         422, 3},
        {"another version of the game",
         [&](Runs& t) {
             const Player p = t.New_Player("H");
             return t.Send_Stage(p, t.Run_For(p, "first-stage"), edit("first-stage", 1, "1.0.0", "1.0.1"));
         },
         422, 2},
        {"a stage submitted twice",
         [](Runs& t) {
             const Player p = t.New_Player("I");
             const std::string run = t.Run_For(p, "first-stage");
             EXPECT_EQ(t.Send_Stage(p, run, Regression_Replay("first-stage")).status, 200);
             return t.Send_Stage(p, run, Regression_Replay("first-stage"));
         },
         409, -1},
        {"a stage out of order (the continue before its loss)",
         [](Runs& t) {
             const Player p = t.New_Player("J");
             return t.Send_Stage(p, t.Run_For(p, "lost-twice"), Regression_Replay("lost-twice-continue"));
         },
         422, 6},
        {"a stage after its run is over (a second continue)",
         [](Runs& t) {
             // lost-twice-continue lost again with no continue left: a continue is not on offer.
             const Player p = t.New_Player("K");
             const std::string run = t.Run_For(p, "lost-twice");
             EXPECT_EQ(t.Send_Stage(p, run, Regression_Replay("lost-twice")).status, 200);
             EXPECT_EQ(t.Send_Stage(p, run, Regression_Replay("lost-twice-continue")).status, 200);
             return t.Send_Stage(p, run, Regression_Replay("lost-twice-continue"));
         },
         409, -1},
        {"a run begun at a stage the player has not reached",
         [](Runs& t) {
             const Player p = t.New_Player("L");
             return t.Call("POST", "/v1/runs", R"({"seed": 1, "stage": 60})", {p.token});
         },
         422, -1},
        {"another player's run",
         [](Runs& t) {
             const Player p = t.New_Player("M"), q = t.New_Player("N");
             return t.Send_Stage(q, t.Run_For(p, "first-stage"), Regression_Replay("first-stage"));
         },
         404, -1},
        {"a replay that is not text/plain",
         [](Runs& t) {
             const Player p = t.New_Player("O");
             return t.Call("POST", "/v1/runs/" + t.Run_For(p, "first-stage") + "/stages",
                           Regression_Replay("first-stage"), {p.token, "", "application/json"});
         },
         415, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = c.send(*this);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_TRUE(r.body["error"].is_string()) << r.text;
        // A departure in play names a line of the records; the header's faults name their own line.
        const int line = r.body.value("line", -1);
        EXPECT_TRUE(c.line > 0 ? line == c.line : c.line == 0 ? line > 6 : line == -1) << r.text;
    }
    // Nothing refused reached a board: of today's entries (the others are the fixture's earlier wins),
    // only the one stage won genuinely, submitted twice and counted once.
    const Reply board =
        Call("GET", "/v1/leaderboards/reached_stage", "", Call_Options("", "", "", {{"limit", "100"}}));
    int today = 0;
    for (const json& e : board.body["entries"])
        today += e["date"] == Server::Time_Text(now);
    EXPECT_EQ(today, 1) << board.text;
}

TEST_P(Runs, ARunBeginsAtOneStagePastThePlayersBestAndNoFurther) {
    const Player p = New_Player("Pat");
    Has_Won(p, 59);
    EXPECT_EQ(Call("POST", "/v1/runs", R"({"stage": 61})", {p.token}).status, 422);
    const Reply ok = Call("POST", "/v1/runs", R"({"seed": 5, "stage": 60})", {p.token});
    EXPECT_EQ(ok.status, 201);
    EXPECT_EQ(ok.body["seed"], 5);
    EXPECT_EQ(ok.body["stage"], 60);
    // The server's own seeds are safe as JavaScript numbers.
    const Reply picked = Call("POST", "/v1/runs", "{}", {p.token});
    EXPECT_LT(picked.body["seed"].get<std::uint64_t>(), std::uint64_t{1} << 53);
    // A seed may be any 64-bit number.
    EXPECT_EQ(Call("POST", "/v1/runs", R"({"seed": 18446744073709551615})", {p.token}).status, 201);
}

SERVER_BACKENDS(Runs);

} // namespace
