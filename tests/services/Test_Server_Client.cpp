// The games server's client on its own, against a server in memory (support/Fake_Games_Server.h) and a
// clock the test turns: the account and its token, the outbox across a relaunch and a lost answer, the
// back-off, sign-out, a refused stage, the run that goes on from the lobby, and the screens' copies
// offline. Its play against the real server is Test_Server_Game.cpp.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Log.h"
#include "persist/Replay_Format.h"
#include "platform/Engine.h"
#include "services/Server_Games_Service.h"
#include "support/Fake_Games_Server.h"
#include "support/Temp_Dir.h"

namespace {

struct Server_Client : ::testing::Test {
    Temp_Dir dir;
    host::Engine engine;
    Fake_Games_Server server;
    double now = 1000;
    std::unique_ptr<Server_Games_Service> client;
    std::vector<std::pair<Server_Games_Service::Freshness, std::string>> shown; // what the screens got
    std::vector<std::string> stage_answers;

    // Starts the client as the game does at a launch (the last one, if any, simply gone: a kill).
    void Launch(bool spare_runs = false, const std::string& name = "") {
        client.reset();
        Server_Options o;
        o.server = "http://games.test:8090";
        o.data_dir = dir.Path();
        o.name = name;
        o.spare_runs = spare_runs;
        o.seed = [] { return std::uint64_t{77}; };
        o.clock = [this] { return now; };
        o.now_text = [] { return std::string("2026-01-05T10:00:00Z"); };
        o.http_send = std::make_unique<Fake_Http>(server);
        o.http_read = std::make_unique<Fake_Http>(server);
        client = std::make_unique<Server_Games_Service>(std::move(o));
        client->show = [this](Server_Games_Service::Screen, const Server_Games_Service::View& v) {
            shown.push_back({v.freshness, v.note});
        };
        client->on_stage = [this](const Outbox_Item& item, const std::optional<Server_Api::Stage_Answer>& a,
                                  const std::string& why) {
            stage_answers.push_back(std::to_string(item.stage) + (a ? " accepted" : " refused: " + why));
        };
        client->Initialize();
    }
    bool Sign_In() {
        bool ok = false;
        client->Authenticate([&](bool s) { ok = s; });
        engine.Frame(0.016f);
        return ok;
    }
    // Polls as the game's frames do until nothing is left to send (or a back-off holds it back).
    void Settle() {
        for (int i = 0; i < 200 && !client->Idle(); ++i)
            client->Poll();
        client->Poll();
    }
    // A stage's replay as the game leaves it: the header and its end.
    std::filesystem::path Replay(int stage, bool win) {
        Replay::Header h;
        h.game_version = "1.0.0";
        h.stage = stage;
        h.start = "\x01\x02";
        Replay::Record end;
        end.kind = Replay::Record::Kind::End;
        end.win = win;
        const std::filesystem::path file = dir / ("stage-" + std::to_string(stage) + ".replay");
        std::ofstream(file) << Replay::Header_Text(h) << Replay::Record_Line(end);
        return file;
    }
    std::size_t Outbox_Files() {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(client->Folder() / "outbox", ec))
            n += e.path().extension() == ".json";
        return n;
    }
};

TEST_F(Server_Client, SignInMakesTheAccountOnceAndKeepsItsTokenPrivateAndOutOfTheLog) {
    host::Log::Capture log;
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(server.players, 1);
    const std::string token = client->State().token;
    ASSERT_FALSE(token.empty());
    struct stat st {};
    ASSERT_EQ(::stat((client->Folder() / "account.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Launch(); // the next start loads the account
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(server.players, 1);
    EXPECT_EQ(client->State().token, token);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(token.substr(0, 20)), std::string::npos) << line.text;
}

TEST_F(Server_Client, TheOutboxOutlivesAKillAndIsDeliveredOnceWhenTheServerComesBack) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    server.down = true;
    ASSERT_EQ(client->Begin_Run(0), 77u); // begun offline: the game's own seed
    EXPECT_EQ(client->Report_Stage(Replay(0, true), "match after stage 1", 1, true), "");
    EXPECT_EQ(client->Report_Stage(Replay(1, false), "match after stage 2", 1, false), "");
    client->Queue_Event("m10x4d", 10);
    Settle();
    EXPECT_EQ(Outbox_Files(), 4u); // the run, two stages, an event: on disk, nothing delivered

    Launch(); // killed and started again: everything is read back from the folder
    ASSERT_TRUE(Sign_In());
    EXPECT_EQ(client->Outbox_Size(), 4u);
    server.down = false;
    now += 400; // past any back-off
    Settle();
    ASSERT_EQ(server.stages.size(), 1u);
    EXPECT_EQ(server.stages.begin()->second, (std::vector<int>{1, 2}));
    EXPECT_EQ(server.events, 1);
    EXPECT_EQ(Outbox_Files(), 0u);
    EXPECT_EQ(stage_answers, (std::vector<std::string>{"1 accepted", "2 accepted"}));

    // An answer lost on its way: the server did the work, the client sends again with the same key, and
    // the server answers from what it kept. The stage is in the run once.
    ASSERT_TRUE(client->Begin_Run(0));
    Settle();
    client->Report_Stage(Replay(0, true), "m", 1, true);
    server.lose_answers = true;
    Settle();
    server.lose_answers = false;
    now += 400;
    Settle();
    ASSERT_EQ(server.stages.size(), 2u);
    for (const auto& [run, list] : server.stages)
        EXPECT_TRUE(list == std::vector<int>{1} || list == (std::vector<int>{1, 2})) << run;
    EXPECT_EQ(server.Count("POST", "/v1/runs/"), 4); // the last one sent twice, kept once
    EXPECT_EQ(client->Outbox_Size(), 0u);
}

TEST_F(Server_Client, ABatchOfEventsSentAgainHoldsTheSameEventsSoItsKeyCountsThemOnceAcrossAKillToo) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    client->Queue_Event("r7k2qa", 0);
    client->Queue_Event("lb3f6u", 0);
    server.lose_answers = true; // the server takes the batch, its answer is lost
    client->Poll();
    client->Poll();
    EXPECT_EQ(server.events, 2);
    client->Queue_Event("m10x4d", 10); // joins the outbox while the batch waits to go again
    server.lose_answers = false;
    now += 400;
    Settle();
    EXPECT_EQ(server.events, 3);
    EXPECT_EQ(client->Outbox_Size(), 0u);

    // The same across a kill: the batch's key and its last event are on disk before it goes, so the
    // relaunched game sends those two events again under that key, and the one that joined after.
    client->Queue_Event("r7k2qa", 0);
    client->Queue_Event("lb3f6u", 0);
    server.lose_answers = true;
    client->Poll(); // the batch is fixed and sent: the server takes it, the answer is lost
    EXPECT_EQ(server.events, 5);
    Launch();
    ASSERT_TRUE(Sign_In());
    client->Queue_Event("m10x4d", 10);
    server.lose_answers = false;
    now += 400;
    Settle();
    EXPECT_EQ(server.events, 6);
    EXPECT_EQ(client->Outbox_Size(), 0u);
    EXPECT_EQ(Outbox_Files(), 0u);
}

TEST_F(Server_Client, DeletingTheAccountWaitsForTheServersAnswerAndOnlyThenForgetsEverythingOfIt) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    ASSERT_TRUE(client->Has_Account());
    server.down = true;
    ASSERT_TRUE(client->Begin_Run(0));
    client->Queue_Event("m10x4d", 10);
    std::vector<std::pair<bool, std::string>> answers;
    auto ask = [&] {
        client->Delete_Account([&](bool deleted, const std::string& sentence) {
            answers.push_back({deleted, sentence});
        });
        Settle();
    };
    // No answer, or the server's lost on its way (the account deleted there): nothing is forgotten here,
    // and the player is told that it is not deleted yet.
    ask();
    server.down = false;
    server.lose_answers = true;
    ask();
    server.lose_answers = false;
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& [deleted, sentence] : answers) {
        EXPECT_FALSE(deleted);
        EXPECT_EQ(sentence, "No answer from the games server:\nnot deleted yet. Try again later.");
    }
    EXPECT_EQ(server.deleted, 1); // the second reached it
    EXPECT_TRUE(client->Has_Account());
    EXPECT_EQ(client->Outbox_Size(), 2u);

    // Asked again: the token is gone there already (401), which is the deletion done.
    now += 400;
    ask();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers.back().first);
    EXPECT_EQ(answers.back().second, "Your account on the games server\nis deleted, with all of its play.");
    EXPECT_FALSE(client->Has_Account());
    EXPECT_TRUE(client->State().token.empty());
    EXPECT_TRUE(client->State().runs.empty());
    EXPECT_EQ(Outbox_Files(), 0u);
    EXPECT_FALSE(client->Signed_In());
    EXPECT_EQ(server.Count("POST", "/v1/runs"), 0); // the outbox went with it, unsent
    EXPECT_EQ(server.events, 0);

    Launch(); // signed out across a relaunch: no new account until the player signs in
    Settle();
    EXPECT_TRUE(client->Signed_Out_By_Player());
    EXPECT_EQ(server.players, 1);
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(server.players, 2);
    EXPECT_TRUE(client->Has_Account());
}

TEST_F(Server_Client, TheBackOffDoublesUpToFiveMinutesAndTakesTheServersRetryAfter) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    server.down = true;
    client->Queue_Event("r7k2qa", 0);
    // Each try comes no sooner than half its delay and no later than the whole of it: 1, 2, 4, ... s.
    double delay = 1;
    for (int k = 0; k < 12; ++k) {
        const int before = server.attempts;
        client->Poll(); // the try
        client->Poll(); // its failure comes back: the back-off counts from here
        EXPECT_EQ(server.attempts, before + 1) << "try " << k;
        now += delay * 0.5 - 0.01;
        client->Poll();
        EXPECT_EQ(server.attempts, before + 1) << "too soon after try " << k;
        now += delay * 0.5 + 0.01;
        delay = std::min(delay * 2, 300.0);
    }
    EXPECT_EQ(delay, 300.0);
    server.down = false;
    server.busy_retry_after = 7;
    client->Poll();
    client->Poll();
    const int busy = server.attempts;
    now += 6.9;
    client->Poll();
    EXPECT_EQ(server.attempts, busy);
    now += 0.2;
    server.busy_retry_after = -1;
    Settle();
    EXPECT_EQ(server.events, 1);
}

TEST_F(Server_Client, SignOutStopsAllReportingUntilTheNextSignIn) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    server.down = true;
    ASSERT_TRUE(client->Begin_Run(0));
    client->Report_Stage(Replay(0, true), "m", 1, true); // made while signed in: waits in the outbox
    client->Sign_Out();
    server.down = false;
    const std::size_t kept = client->Outbox_Size();
    EXPECT_FALSE(client->Begin_Run(0));
    EXPECT_EQ(client->Report_Stage(Replay(1, true), "m", 2, true), "");
    client->Queue_Event("r7k2qa", 0);
    EXPECT_EQ(client->Outbox_Size(), kept);
    const int before = server.attempts;
    for (int i = 0; i < 20; ++i, now += 400)
        client->Poll();
    EXPECT_EQ(server.attempts, before);
    EXPECT_TRUE(client->Signed_Out_By_Player());

    Launch(); // the sign-out is kept: the game does not sign in by itself (Signed_Out_By_Player)
    EXPECT_TRUE(client->Signed_Out_By_Player());
    ASSERT_TRUE(Sign_In());
    EXPECT_FALSE(client->Signed_Out_By_Player());
    now += 400;
    Settle();
    EXPECT_EQ(client->Outbox_Size(), 0u);
    ASSERT_EQ(server.stages.size(), 1u);
    EXPECT_EQ(server.stages.begin()->second, std::vector<int>{1});
}

TEST_F(Server_Client, ARefusedStageEndsItsRunAndItsLaterStagesAreNotSent) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    server.refuse_stages = true;
    ASSERT_TRUE(client->Begin_Run(0));
    client->Report_Stage(Replay(0, true), "m", 1, true);
    client->Report_Stage(Replay(1, true), "m", 2, true);
    Settle();
    EXPECT_EQ(server.Count("POST", "/v1/runs/"), 1);
    EXPECT_EQ(stage_answers, std::vector<std::string>{"1 refused: line 8 departs"});
    EXPECT_EQ(client->Outbox_Size(), 0u);
    EXPECT_FALSE(client->State().run);
    // A win after the run ended is said not to be ranked.
    EXPECT_EQ(client->Report_Stage(Replay(2, true), "m", 3, true),
              "Not ranked: a ranked run starts with a new game");
}

TEST_F(Server_Client, PlayFromTheLobbyGoesOnInTheRunWhereItsLastStageEnded) {
    Launch(true);
    ASSERT_TRUE(Sign_In());
    Settle();
    ASSERT_TRUE(client->State().spare); // a run opened ahead while the server answers
    const std::uint64_t seed = client->State().spare->seed;
    EXPECT_EQ(client->Begin_Run(0), seed);
    client->Report_Stage(Replay(0, true), "the match stage 1 left", 1, true);

    Launch(true);
    ASSERT_TRUE(Sign_In());
    std::optional<Games_Service::Run_Carry> carry = client->Carry_On(1);
    ASSERT_TRUE(carry);
    EXPECT_EQ(carry->match, "the match stage 1 left");
    EXPECT_EQ(carry->seed, seed);
    EXPECT_FALSE(client->Carry_On(4)); // elsewhere: the run has ended
    EXPECT_FALSE(client->Carry_On(1));
    Settle();
    EXPECT_EQ(server.Count("POST", "/v1/runs/"), 1); // the stage went to the run opened ahead
}

TEST_F(Server_Client, TheScreensShowTheLastCopyWhileTheServerCannotBeReachedAndSaySo) {
    server.top["entries"] = {
        {{"rank", 1}, {"name", "Ann"}, {"stage", 40}, {"date", "2026-01-02T09:00:00Z"}},
        {{"rank", 2}, {"name", "Me"}, {"stage", 12}, {"date", "2026-01-03T09:00:00Z"}, {"me", true}}};
    server.around = {{"rank", 2}, {"entries", server.top["entries"]}};
    server.weekly_top["entries"] = {
        {{"rank", 1}, {"name", "Me"}, {"stage", 12}, {"date", "2026-01-03T09:00:00Z"}, {"me", true}}};
    server.weekly_around = {{"rank", 1}, {"entries", server.weekly_top["entries"]}};
    server.achievements["achievements"] = {{{"stage", 10}, {"date", "2026-01-03T08:00:00Z"}}};
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    client->Show_Leaderboard_UI();
    Settle();
    client->Show_Achievements_UI();
    Settle();
    using F = Server_Games_Service::Freshness;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], std::make_pair(F::Updating, std::string("Asking the games server...")));
    EXPECT_EQ(shown[1].first, F::Current);
    ASSERT_EQ(client->Copy().top.size(), 2u);
    EXPECT_TRUE(client->Copy().around.entries[1].me);
    EXPECT_EQ(client->Copy().around.my_rank, 2);
    ASSERT_EQ(client->Copy().weekly_top.size(), 1u);
    EXPECT_EQ(client->Copy().weekly_around.my_rank, 1);
    EXPECT_EQ(shown[3].first, F::Current);

    Launch(); // offline: the copy on disk, and the screens say from when
    shown.clear();
    server.down = true;
    ASSERT_TRUE(Sign_In());
    client->Show_Leaderboard_UI();
    Settle();
    client->Show_Achievements_UI();
    Settle();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0],
              std::make_pair(F::Updating, std::string("Updating (last copy from 2026-01-05 10:00)")));
    EXPECT_EQ(shown[1],
              std::make_pair(F::Offline, std::string("Offline: the last copy, from 2026-01-05 10:00")));
    EXPECT_EQ(shown[3].first, F::Offline);
    EXPECT_EQ(client->Copy().top[0].name, "Ann");
    EXPECT_EQ(client->Copy().weekly_top[0].name, "Me"); // the week's board kept in the copy too
    ASSERT_EQ(client->Copy().achievements.size(), 1u);
    EXPECT_EQ(client->Copy().achievements[0].stage, 10);
}

TEST_F(Server_Client, AnAccountTheServerNoLongerKnowsIsMadeAgainAndTheOutboxGoesUnderIt) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    const std::string first = client->State().token;
    server.Forget_Accounts();
    ASSERT_TRUE(client->Begin_Run(0));
    client->Report_Stage(Replay(0, true), "m", 1, true);
    Settle();
    EXPECT_EQ(server.players, 2);
    EXPECT_NE(client->State().token, first);
    EXPECT_EQ(client->Outbox_Size(), 0u);
    ASSERT_EQ(server.stages.size(), 1u);
    EXPECT_EQ(server.stages.begin()->second, std::vector<int>{1});
}

TEST_F(Server_Client, ANameGivenLaterRenamesTheAccountOnce) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(client->State().name.rfind("Player ", 0), 0u);
    Launch(false, "Pat");
    ASSERT_TRUE(Sign_In());
    Settle();
    Launch(false, "Pat");
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(server.names, std::vector<std::string>{"Pat"});
}

TEST_F(Server_Client, ARenameShowsAtOnceAndReachesTheServerOnceAcrossAKill) {
    server.top["entries"] = {
        {{"rank", 1}, {"name", "Ann"}, {"stage", 40}, {"date", "2026-01-02T09:00:00Z"}},
        {{"rank", 2}, {"name", "Me"}, {"stage", 12}, {"date", "2026-01-03T09:00:00Z"}, {"me", true}}};
    server.around = {{"rank", 2}, {"entries", server.top["entries"]}};
    Launch();
    EXPECT_FALSE(client->Rename("Pat")); // no account yet
    ASSERT_TRUE(Sign_In());
    Settle();
    client->Show_Leaderboard_UI();
    Settle();
    const std::string first = client->Player_Name();
    EXPECT_EQ(first.rfind("Player ", 0), 0u);
    // Names the server would refuse leave the old one, and nothing goes.
    for (const char* refused : {"", "   ", "a name of twenty-one!"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(client->Rename(refused));
        EXPECT_EQ(client->Player_Name(), first);
    }

    server.down = true;
    ASSERT_TRUE(client->Rename("  Pat Lee "));
    EXPECT_EQ(client->Player_Name(), "Pat Lee"); // trimmed, and at once
    EXPECT_EQ(client->Copy().around.entries[1].name, "Pat Lee");
    EXPECT_EQ(client->Copy().top[0].name, "Ann"); // only the player's own rows
    EXPECT_TRUE(client->Rename("Pat Lee"));       // the same name again sends nothing more
    Settle();
    EXPECT_EQ(client->Outbox_Size(), 1u);

    Launch(); // killed and started again, the server back
    server.down = false;
    EXPECT_EQ(client->Player_Name(), "Pat Lee");
    ASSERT_TRUE(Sign_In());
    now += 400; // past any back-off
    Settle();
    EXPECT_EQ(server.names, std::vector<std::string>{"Pat Lee"});
    EXPECT_EQ(client->Outbox_Size(), 0u);
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    EXPECT_EQ(server.names, std::vector<std::string>{"Pat Lee"}); // once
}

TEST_F(Server_Client, AnOutboxFileThatIsNoItemIsMovedAsideAndPassedOver) {
    Launch();
    ASSERT_TRUE(Sign_In());
    Settle();
    server.down = true;
    client->Queue_Event("r7k2qa", 0);
    client->Queue_Event("lb3f6u", 0);
    std::ofstream(client->Folder() / "outbox" / "0000000001.json") << "{\"kind\": \"nonsense\"";
    Launch();
    ASSERT_TRUE(Sign_In());
    server.down = false;
    Settle();
    EXPECT_EQ(server.events, 1);
    EXPECT_TRUE(std::filesystem::exists(client->Folder() / "outbox" / "0000000001.json.damaged"));
}

TEST(Server_Api_Answers, AreReadOnlyWhenEveryFieldTheGameUsesIsSound) {
    std::string problem;
    EXPECT_TRUE(Server_Api::Read_Run(R"({"run": "3f9a0c21b7d4e865", "seed": 12, "stage": 1})", problem));
    struct Case {
        const char* body;
        const char* problem;
    };
    const Case bad_runs[] = {
        {R"({"run": "../x", "seed": 1})", "the answer's run is not an identifier"},
        {R"({"run": "ab", "seed": 9007199254740992})",
         "the answer's seed is not a whole number from 0 to 9007199254740991"},
        {R"({"run": "ab", "seed": 1.5})",
         "the answer's seed is not a whole number from 0 to 9007199254740991"},
        {R"([1])", "the answer is not a JSON object"},
    };
    for (const Case& c : bad_runs) {
        EXPECT_FALSE(Server_Api::Read_Run(c.body, problem)) << c.body;
        EXPECT_EQ(problem, c.problem) << c.body;
    }
    EXPECT_FALSE(Server_Api::Read_Account(R"({"player": "p", "token": "a b"})", problem));
    EXPECT_FALSE(Server_Api::Read_Stage_Answer(R"({"accepted": false, "stage": 3})", problem));
    std::optional<Server_Api::Stage_Answer> lost = Server_Api::Read_Stage_Answer(
        R"({"accepted": true, "stage": 3, "result": "lose", "rank": null})", problem);
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->win);
    EXPECT_FALSE(lost->rank);
    std::optional<Server_Api::Board> board = Server_Api::Read_Board(
        R"({"board": "reached_stage", "rank": 4, "entries": [{"rank": 4, "player": "x", "name": "Al",
            "stage": 9, "date": "2026-01-01T00:00:00Z", "replay": "00ff", "me": true}], "next": null})",
        problem);
    ASSERT_TRUE(board) << problem;
    EXPECT_EQ(board->my_rank, 4);
    EXPECT_TRUE(board->entries[0].me);
    EXPECT_EQ(Server_Api::Refusal({422, R"({"error": "line 41 departs", "line": 41})", "", -1}),
              "line 41 departs");
    EXPECT_EQ(Server_Api::Refusal({502, "<html>", "", -1}), "the server answered 502");

    EXPECT_EQ(Server_Api::Clean_Name("  Pat Lee "), "Pat Lee");
    for (const char* name : {"", "   ", "a name that is far too long", "tab\there", "Zo\xc3\xab"})
        EXPECT_FALSE(Server_Api::Clean_Name(name)) << name;
}

TEST(Outbox_Items, ReadBackAsTheyWereWritten) {
    Outbox_Item stage;
    stage.kind = Outbox_Item::Kind::Stage;
    stage.key = Random_Key();
    stage.run = "run1";
    stage.stage = 7;
    stage.win = true;
    stage.replay = "shapefall replay 1\nline \"two\"\n";
    Outbox_Item run;
    run.kind = Outbox_Item::Kind::Run;
    run.key = Random_Key();
    run.run = "run1";
    run.seed = Server_Api::Max_Seed;
    run.stage = 12;
    for (const Outbox_Item& item : {stage, run}) {
        std::string problem;
        std::optional<Outbox_Item> back = Parse_Item(Item_Text(item), problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(*back, item);
    }
    EXPECT_NE(Random_Key(), Random_Key());
}

} // namespace

// A server that takes the connection and never answers: the game's calls return at once, the request
// waits on the client's own thread, and the client ends without waiting for it.
TEST(Server_Client_Thread, AServerThatNeverAnswersHoldsUpNoCallOfTheGame) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    Temp_Dir dir;
    host::Engine engine;
    {
        Server_Options o;
        o.server = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port));
        o.data_dir = dir.Path();
        Server_Games_Service client(std::move(o));
        client.Initialize();
        client.Authenticate(nullptr);
        for (int i = 0; i < 100; ++i)
            client.Poll(); // the account's request is on its way, and stays so
        client.Show_Leaderboard_UI();
        client.Poll();
        EXPECT_FALSE(client.Idle());
        EXPECT_TRUE(client.State().token.empty());
    } // the client goes with its requests unanswered
    ::close(listener);
}
