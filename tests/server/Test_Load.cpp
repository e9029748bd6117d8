// A load on the loopback, bounded in count (and in time by the test's timeout: how long it takes is the
// benchmark's to say, bench/bench_server, not a test's), on both backends: many clients at once make
// accounts and runs, send genuine stages, read the boards and send events. No request fails, nothing
// accepted is lost (the boards and the dashboard count every stage and event), and the server's memory
// stays flat from the end of a warm-up to the end of the load.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Server_Process.h"
#include "Test_Database.h"

namespace {

using namespace Server_Test;
using nlohmann::json;

class Load : public ::testing::TestWithParam<Backend> {};

constexpr int Clients = 16, Warm_Rounds = 5, Rounds = 25;

// One client's round: a player, a run, its first stage, the boards, a replay, five events; every write
// under an Idempotency-Key, as the game's outbox sends them. Returns the requests that failed.
int Round(unsigned short port, int client, int round, const std::string& replay) {
    Http_Client c(port);
    int failed = 0;
    const auto ok = [&failed](const Http_Reply& r, int status) {
        failed += r.status != status;
        return r.Json();
    };
    const std::string key = Server::Random_Hex(16);
    const json made =
        ok(c.Send("POST", "/v1/players",
                  json{{"name", "Load " + std::to_string(client) + "." + std::to_string(round)}}.dump(),
                  {{"Idempotency-Key", key + "-1"}}),
           201);
    std::map<std::string, std::string> auth{{"Authorization", "Bearer " + made.value("token", "")}};
    auth["Idempotency-Key"] = key + "-2";
    const json run = ok(c.Send("POST", "/v1/runs", json{{"seed", Bot_Run_Seed(7, 0, 0)}}.dump(), auth), 201);
    auth["Idempotency-Key"] = key + "-3";
    auth["Content-Type"] = "text/plain";
    const json stage = ok(c.Send("POST", "/v1/runs/" + run.value("run", "") + "/stages", replay, auth), 200);
    auth.erase("Content-Type");
    auth.erase("Idempotency-Key");
    ok(c.Send("GET", "/v1/leaderboards/reached_stage?limit=10", "", auth), 200);
    ok(c.Send("GET", "/v1/leaderboards/reached_stage_weekly/around/me", "", auth), 200);
    const Http_Reply text = c.Send("GET", "/v1/replays/" + stage.value("replay", "0"));
    failed += text.status != 200 || text.body != replay;
    json events = {{"events", json::array()}};
    for (int k = 0; k < 5; ++k)
        events["events"].push_back({{"token", "r7k2qa"}, {"time", "2026-01-05T08:00:00Z"}, {"stage", k}});
    auth["Idempotency-Key"] = key + "-4";
    ok(c.Send("POST", "/v1/events", events.dump(), auth), 200);
    return failed;
}

int Rounds_At_Once(unsigned short port, int first_round, int rounds) {
    const std::string replay = Regression_Replay("first-stage");
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c)
        clients.emplace_back([&, c] {
            for (int r = first_round; r < first_round + rounds; ++r)
                failed += Round(port, c, r, replay);
        });
    for (std::thread& t : clients)
        t.join();
    return failed;
}

TEST_P(Load, ManyClientsAtOnceLoseNothingAndTheMemoryStaysFlat) {
    Test_Database db(GetParam());
    Server_Process server(db.Url(), {"--quiet"});
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Rounds_At_Once(server.port, 0, Warm_Rounds), 0);
    const long warm = server.Resident_Kib();
    ASSERT_EQ(Rounds_At_Once(server.port, Warm_Rounds, Rounds), 0);
    const long after = server.Resident_Kib();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("resident_kib_warm", std::to_string(warm));
    RecordProperty("resident_kib_after", std::to_string(after));
    // A server built with AddressSanitizer keeps freed memory in quarantine (a quarter of a gigabyte): its
    // memory grows by design there, and is held to nothing.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(after - warm, 8 * 1024) << "warm " << warm << " KiB, after " << after << " KiB";
#endif

    // Every stage and every event is counted, once.
    const int players = Clients * (Warm_Rounds + Rounds);
    Http_Client c(server.port);
    const json data = c.Send("GET", "/dashboard.json").Json();
    EXPECT_EQ(data["players"], players);
    EXPECT_EQ(data["stages"][0]["wins"], players);
    EXPECT_EQ(data["stages"][0]["reached"], players);
    EXPECT_EQ(data["events"].size(), 5u); // stage 0 (none) and 1 to 4
    for (const json& e : data["events"])
        EXPECT_EQ(e["events"], players) << e.dump();
    int listed = 0;
    std::string after_cursor;
    for (;;) {
        const json page = c.Send("GET", "/v1/leaderboards/reached_stage?limit=100" +
                                            (after_cursor.empty() ? "" : "&after=" + after_cursor))
                              .Json();
        for (const json& e : page["entries"])
            EXPECT_EQ(e["rank"], ++listed);
        if (page["next"].is_null()) break;
        after_cursor = page["next"];
    }
    EXPECT_EQ(listed, players);
}

// Eight of the game's bots at once, each a run of thirty stages as the server's client, while readers
// poll both boards: every bot's every stage is accepted, and the boards end with all eight.
TEST_P(Load, ManyBotsAtOnceHaveEveryStageAcceptedWhileTheBoardsAreRead) {
    Test_Database db(GetParam());
    Server_Process server(db.Url(), {"--quiet"});
    constexpr int Bots = 8;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, failed_reads{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < 4; ++k)
        readers.emplace_back([&] {
            Http_Client c(server.port);
            while (!done) {
                failed_reads += c.Send("GET", "/v1/leaderboards/reached_stage?limit=100").status != 200;
                failed_reads += c.Send("GET", "/v1/leaderboards/reached_stage_weekly").status != 200;
                reads += 2;
            }
        });
    std::vector<std::thread> bots;
    std::atomic<int> failed_bots{0};
    for (int b = 0; b < Bots; ++b)
        bots.emplace_back([&, b] {
            const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                                        SHAPEFALL_BINARY +
                                        "' bot --server http://127.0.0.1:" + std::to_string(server.port) +
                                        " --name 'Bot " + std::to_string(b) + "' --stages 1-30 --seed " +
                                        std::to_string(100 + b) + " --tries 5 >/dev/null 2>&1";
            failed_bots += std::system(command.c_str()) != 0;
        });
    for (std::thread& t : bots)
        t.join();
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(failed_bots, 0);
    EXPECT_EQ(failed_reads, 0);
    EXPECT_GT(reads, 0);
    Http_Client c(server.port);
    const json board = c.Send("GET", "/v1/leaderboards/reached_stage").Json();
    ASSERT_EQ(board["entries"].size(), static_cast<std::size_t>(Bots));
    for (const json& e : board["entries"])
        EXPECT_EQ(e["stage"], 30) << e.dump();
    EXPECT_EQ(c.Send("GET", "/dashboard.json").Json()["stages"][29]["wins"], Bots);
}

INSTANTIATE_TEST_SUITE_P(Backends, Load, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& i) { return Backend_Name(i.param); });

} // namespace
