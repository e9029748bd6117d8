// The games server's figures, each over its real path (the server as its own process, requests over a
// socket of the loopback), on SQLite and on PostgreSQL:
//
//   board reads        GET of the top 100 and of the 5 around a player, one at a time on one kept-alive
//                      connection, the server held to one core (--threads 1, pinned): p50 and p99 of the
//                      time from the request's first byte sent to the answer's last byte read
//   reads per second   wrk on the same two reads, the server on every core it is given
//   stage checks       a check on the rules in this process (the parse, the start, the playback), the
//                      same through one checker process (the pipes and the copy), and whole stages sent
//                      over HTTP (account, run, stage, stored) with one checker and one thread
//   bytes of a run     the database's growth for runs of two stages (a loss and its continue) by new
//                      players, per run: the player, the run, both stages with their replays, the board
//                      entries, the counts and the indexes
//   memory             the server's resident memory at the start of a mixed load and after it
//
// The board holds --players players (a million by default), written straight into the database first
// (their stages drawn so that each stage keeps 97 % of the players of the one before). The PostgreSQL
// is the tests' own (tests/server/postgres: fsync off, which touches writes, not reads).
#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <random>
#include <thread>

#include "persist/Replay_Format.h"
#include "server/Server_Process.h"
#include "server/Test_Database.h"
#include "server/check/Check_Pool.h"
#include "server/service/Time_Text.h"
#include "server/store/Connection_Pool.h"
#include "server/store/Schema.h"
#include "server/store/Store.h"

namespace {

using namespace Server_Test;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<Backend> backends{Backend::Sqlite, Backend::Postgres};
    int players = 1'000'000;
    double minutes = 10;
    int samples = 2000;
    int wrk_seconds = 10;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

int Stage_Of(std::mt19937_64& rng) {
    int s = 1;
    std::uniform_real_distribution<double> u(0, 1);
    while (s < 200 && u(rng) < 0.97)
        ++s;
    return s;
}

// Rows inserted many at a time: one prepared statement per number of rows in a statement.
class Bulk {
public:
    // `before` runs before each statement (the rows another table's refer to go first).
    Bulk(Server::Sql_Connection& db, std::string head, int columns, std::function<void()> before = {})
        : m_Db(db), m_Head(std::move(head)), m_Columns(columns), m_Before(std::move(before)) {}
    void Add(std::vector<Server::Sql_Value> row) {
        m_Values.insert(m_Values.end(), row.begin(), row.end());
        if (m_Values.size() == static_cast<std::size_t>(Rows * m_Columns)) Flush();
    }
    void Flush() {
        const int rows = static_cast<int>(m_Values.size()) / m_Columns;
        if (rows == 0) return;
        if (m_Before) m_Before();
        std::string sql = m_Head + " VALUES ";
        for (int r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (int c = 0; c < m_Columns; ++c)
                sql += (c ? ", $" : "$") + std::to_string(r * m_Columns + c + 1);
            sql += ")";
        }
        const std::string name = "bulk_" + std::to_string(m_Columns) + "_" + std::to_string(rows) + "_" +
                                 std::to_string(std::hash<std::string>()(m_Head) % 1000);
        m_Db.Run(name.c_str(), sql, m_Values);
        m_Values.clear();
    }
    static constexpr int Rows = 500;

private:
    Server::Sql_Connection& m_Db;
    std::string m_Head;
    int m_Columns;
    std::function<void()> m_Before;
    std::vector<Server::Sql_Value> m_Values;
};

// The board filled: `n` players with their entries on the board of all time (a quarter of them on this
// week's too) and the counts; the probes are real accounts made through the API, spread over the board,
// whose tokens the reads use.
void Fill(const std::string& url, int n, const std::vector<std::int64_t>& probes) {
    auto db = Server::Connect(url);
    std::mt19937_64 rng(7);
    const Server::Millis now = Server::Now(), week = Server::Week_Start(now);
    Bulk players(*db, "INSERT INTO players (id, name, token_hash, created)", 4);
    Bulk boards(*db, "INSERT INTO boards (week, player, behind, stage, reached, replay)", 6,
                [&] { players.Flush(); });
    const int spread = std::max(1, n / static_cast<int>(probes.size() + 1));
    std::size_t probe = 0;
    db->Begin();
    for (int k = 0; k < n; ++k) {
        const bool real = probe < probes.size() && k % spread == 0;
        const std::int64_t id = real ? probes[probe++] : Server::Random_Id();
        if (!real)
            players.Add({id, "Player " + std::to_string(k % 10000),
                         Server::Blob{Server::Secret_Hash(std::to_string(id))}, now});
        const int stage = Stage_Of(rng);
        const Server::Millis reached = now - static_cast<Server::Millis>(rng() % (60ull * 86'400'000));
        boards.Add({std::int64_t{0}, id, std::int64_t{Server::Db::Board_Depth - stage}, std::int64_t{stage},
                    reached, std::int64_t{1}});
        if (real || rng() % 4 == 0) // the probes read around themselves on both boards
            boards.Add({week, id, std::int64_t{Server::Db::Board_Depth - stage}, std::int64_t{stage},
                        std::max(reached, week), std::int64_t{1}});
        if (k % 100000 == 99999) {
            players.Flush();
            boards.Flush();
            db->Commit();
            db->Begin();
        }
    }
    players.Flush();
    boards.Flush();
    db->Commit();
    db->Execute("DELETE FROM board_counts");
    db->Execute("DELETE FROM board_days");
    db->Execute("DELETE FROM board_hours");
    db->Execute("INSERT INTO board_counts (week, stage, players) SELECT week, stage, COUNT(*) FROM boards "
                "GROUP BY week, stage");
    db->Execute("INSERT INTO board_days (week, stage, day, players) SELECT week, stage, reached / 86400000, "
                "COUNT(*) FROM boards GROUP BY week, stage, reached / 86400000");
    db->Execute("INSERT INTO board_hours (week, stage, hour, players) SELECT week, stage, reached / 3600000, "
                "COUNT(*) FROM boards GROUP BY week, stage, reached / 3600000");
    db->Execute(db->Backend() == std::string("sqlite") ? "ANALYZE" : "VACUUM ANALYZE");
}

void Pin_To(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void Unpin() {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < static_cast<int>(std::thread::hardware_concurrency()); ++c)
        CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

struct Latency {
    double p50 = 0, p99 = 0;
};

Latency Time_Reads(unsigned short port, const std::string& target, const std::string& token, int samples) {
    Http_Client c(port);
    std::vector<double> ms;
    const std::map<std::string, std::string> auth{{"Authorization", "Bearer " + token}};
    for (int k = 0; k < samples / 10; ++k)
        c.Send("GET", target, "", auth); // warm the caches
    for (int k = 0; k < samples; ++k) {
        const auto t = Clock::now();
        const Http_Reply r = c.Send("GET", target, "", auth);
        ms.push_back(Ms(Clock::now() - t));
        if (r.status != 200)
            std::fprintf(stderr, "bench_server: %s gave %d: %s\n", target.c_str(), r.status, r.body.c_str());
    }
    return {Percentile(ms, 0.5), Percentile(ms, 0.99)};
}

double Wrk(unsigned short port, const std::string& target, const std::string& token, int seconds,
           int threads) {
    const std::string cmd = "wrk -t" + std::to_string(threads) + " -c" + std::to_string(threads * 16) +
                            " -d" + std::to_string(seconds) + "s -H 'Authorization: Bearer " + token +
                            "' 'http://127.0.0.1:" + std::to_string(port) + target + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double rps = -1;
    std::string all;
    while (fgets(line, sizeof line, p)) {
        all += line;
        if (std::sscanf(line, "Requests/sec: %lf", &rps) == 1) {
        }
    }
    pclose(p);
    if (all.find("Non-2xx") != std::string::npos)
        std::fprintf(stderr, "bench_server: wrk saw errors:\n%s", all.c_str());
    return rps;
}

std::string New_Token(Http_Client& c, std::int64_t* id) {
    const json r = c.Send("POST", "/v1/players", R"({"name": "Probe"})").Json();
    Server::Parse_Id(r.value("player", ""), *id);
    return r.value("token", "");
}

std::int64_t Database_Bytes(const std::string& url) {
    auto db = Server::Connect(url);
    if (db->Backend() == std::string("sqlite")) {
        db->Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        const auto pages = db->Run("b_pages", "PRAGMA page_count", {}).rows.at(0).Int(0);
        const auto size = db->Run("b_size", "PRAGMA page_size", {}).rows.at(0).Int(0);
        const auto free_pages = db->Run("b_free", "PRAGMA freelist_count", {}).rows.at(0).Int(0);
        return (pages - free_pages) * size;
    }
    return db->Run("b_pg", "SELECT pg_database_size(current_database())", {}).rows.at(0).Int(0);
}

// Runs of two stages by new players, over the API: the database's growth per run.
double Bytes_Per_Run(const std::string& url, unsigned short port, int runs) {
    const std::int64_t before = Database_Bytes(url);
    Http_Client c(port);
    const std::string lost = Regression_Replay("lost-then-continued"),
                      won = Regression_Replay("lost-then-continued-continue");
    for (int k = 0; k < runs; ++k) {
        std::int64_t id = 0;
        const std::string token = New_Token(c, &id);
        {
            auto db = Server::Connect(url);
            Server::Db::Tx tx(*db);
            Server::Db::Raise_Entry(*db, Server::Db::All_Time, id, 152, Server::Now(), 1);
            tx.Commit();
        }
        std::map<std::string, std::string> h{{"Authorization", "Bearer " + token}};
        const std::string run =
            c.Send("POST", "/v1/runs", json{{"seed", Bot_Run_Seed(7, 152, 0)}, {"stage", 153}}.dump(), h)
                .Json()["run"];
        h["Content-Type"] = "text/plain";
        if (c.Send("POST", "/v1/runs/" + run + "/stages", lost, h).status != 200 ||
            c.Send("POST", "/v1/runs/" + run + "/stages", won, h).status != 200)
            std::fprintf(stderr, "bench_server: a run's stage was refused\n");
    }
    if (url.rfind("postgresql", 0) == 0) Server::Connect(url)->Execute("VACUUM");
    return static_cast<double>(Database_Bytes(url) - before) / runs;
}

struct Check_Rates {
    double here = 0, process = 0, http = 0;
    double long_here_ms = 0, long_process_ms = 0; // one stage of 58 turns (every-skill)
};

Check_Rates Time_Checks(const std::string& url) {
    Check_Rates out;
    const std::vector<std::string> names = {"first-stage", "casual", "every-skill", "lost-twice",
                                            "novice-timer"};
    std::vector<std::string> texts;
    for (const std::string& n : names)
        texts.push_back(Regression_Replay(n));
    const auto run_of = [](const std::string& text) {
        Server::Run_State r;
        const Replay::File f = Replay::Parse(text);
        r.seed = Bot_Run_Seed(7, f.header.stage, 0);
        r.first_stage = f.header.stage;
        return r;
    };
    constexpr int N = 2000;
    auto t = Clock::now();
    for (int k = 0; k < N; ++k)
        if (!Server::Check_Stage(texts[k % texts.size()], run_of(texts[k % texts.size()]), Tables()).accepted)
            std::fprintf(stderr, "bench_server: a genuine stage was refused\n");
    out.here = N / (Ms(Clock::now() - t) / 1000);

    Server::Check_Pool::Options o;
    o.workers = 1;
    o.checker = SHAPEFALL_SERVER_BINARY;
    o.assets = SHAPEFALL_SOURCE_DIR "/assets";
    Server::Check_Pool pool(o, Tables());
    t = Clock::now();
    for (int k = 0; k < N; ++k) {
        std::promise<void> done;
        pool.Submit(texts[k % texts.size()], run_of(texts[k % texts.size()]),
                    [&done](Server::Verdict) { done.set_value(); });
        done.get_future().wait();
    }
    out.process = N / (Ms(Clock::now() - t) / 1000);

    // One long stage, 58 turns with every skill of the table: the kind the game's own playback takes
    // 17 ms of CPU for (bench_replay's Replay_60_Turns_Playback).
    const std::string long_stage = Regression_Replay("every-skill");
    constexpr int Long = 500;
    t = Clock::now();
    for (int k = 0; k < Long; ++k)
        Server::Check_Stage(long_stage, run_of(long_stage), Tables());
    out.long_here_ms = Ms(Clock::now() - t) / Long;
    t = Clock::now();
    for (int k = 0; k < Long; ++k) {
        std::promise<void> done;
        pool.Submit(long_stage, run_of(long_stage), [&done](Server::Verdict) { done.set_value(); });
        done.get_future().wait();
    }
    out.long_process_ms = Ms(Clock::now() - t) / Long;

    // Whole stages over HTTP: one thread, one checker; the stage is the first one of a new run.
    Server_Process server(url, {"--quiet", "--threads", "1", "--checkers", "1"});
    Http_Client c(server.port);
    std::int64_t id = 0;
    const std::string token = New_Token(c, &id);
    std::map<std::string, std::string> h{{"Authorization", "Bearer " + token}};
    constexpr int Stages = 300;
    std::vector<std::string> runs;
    for (int k = 0; k < Stages; ++k)
        runs.push_back(
            c.Send("POST", "/v1/runs", json{{"seed", Bot_Run_Seed(7, 0, 0)}}.dump(), h).Json()["run"]);
    h["Content-Type"] = "text/plain";
    t = Clock::now();
    for (const std::string& run : runs)
        if (c.Send("POST", "/v1/runs/" + run + "/stages", texts[0], h).status != 200)
            std::fprintf(stderr, "bench_server: a stage was refused over HTTP\n");
    out.http = Stages / (Ms(Clock::now() - t) / 1000);
    return out;
}

// A mixed load for `minutes`: new players sending stages, and reads of the boards, 8 clients at once.
std::pair<long, long> Memory_Under_Load(Server_Process& server, double minutes) {
    const std::string replay = Regression_Replay("first-stage");
    std::atomic<bool> stop{false};
    std::atomic<long> requests{0}, failed{0};
    long start_kib = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            while (!stop) {
                Http_Client h(server.port);
                std::int64_t id = 0;
                const std::string token = New_Token(h, &id);
                std::map<std::string, std::string> a{{"Authorization", "Bearer " + token}};
                const std::string run =
                    h.Send("POST", "/v1/runs", json{{"seed", Bot_Run_Seed(7, 0, 0)}}.dump(), a).Json()["run"];
                a["Content-Type"] = "text/plain";
                failed += h.Send("POST", "/v1/runs/" + run + "/stages", replay, a).status != 200;
                a.erase("Content-Type");
                for (int k = 0; k < 20 && !stop; ++k) {
                    failed += h.Send("GET", "/v1/leaderboards/reached_stage?limit=100", "", a).status != 200;
                    failed += h.Send("GET", "/v1/leaderboards/reached_stage/around/me", "", a).status != 200;
                }
                requests += 43;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    start_kib = server.Resident_Kib();
    const auto until = Clock::now() + std::chrono::duration<double>(minutes * 60);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::printf("    load: %.1f min, %ld requests, %ld failed, resident %ld KiB\n",
                    minutes - std::chrono::duration<double>(until - Clock::now()).count() / 60,
                    requests.load(), failed.load(), server.Resident_Kib());
        std::fflush(stdout);
    }
    stop = true;
    for (std::thread& t : clients)
        t.join();
    return {start_kib, server.Resident_Kib()};
}

void Bench(Backend b, const Options& o) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("== %s, %d players\n", Backend_Name(b), o.players);
    Test_Database db(b);
    {
        auto c = Server::Connect(db.Url());
        Server::Migrate(*c, Server::Now());
    }
    // The probes: real accounts whose tokens the reads go with.
    std::vector<std::int64_t> probes;
    std::vector<std::string> tokens;
    {
        Server_Process server(db.Url(), {"--quiet"});
        Http_Client c(server.port);
        for (int k = 0; k < 100; ++k) {
            std::int64_t id = 0;
            tokens.push_back(New_Token(c, &id));
            probes.push_back(id);
        }
    }
    auto t = Clock::now();
    Fill(db.Url(), o.players, probes);
    std::printf("  filled in %.0f s; the database holds %.0f MB\n", Ms(Clock::now() - t) / 1000,
                static_cast<double>(Database_Bytes(db.Url())) / 1e6);
    std::fflush(stdout);

    {
        // One core's worth: the server pinned to the last core with one thread, the client elsewhere.
        Pin_To(cores - 1);
        Server_Process server(db.Url(), {"--quiet", "--threads", "1", "--checkers", "1"});
        Unpin();
        Pin_To(cores - 2);
        const Latency top =
            Time_Reads(server.port, "/v1/leaderboards/reached_stage?limit=100", tokens[0], o.samples);
        const Latency around =
            Time_Reads(server.port, "/v1/leaderboards/reached_stage/around/me", tokens[50], o.samples);
        const Latency around_weekly =
            Time_Reads(server.port, "/v1/leaderboards/reached_stage_weekly/around/me", tokens[50], o.samples);
        Unpin();
        std::printf("  top 100 (one core)              p50 %6.2f ms   p99 %6.2f ms\n", top.p50, top.p99);
        std::printf("  around me (one core)            p50 %6.2f ms   p99 %6.2f ms\n", around.p50,
                    around.p99);
        std::printf("  around me, weekly (one core)    p50 %6.2f ms   p99 %6.2f ms\n", around_weekly.p50,
                    around_weekly.p99);
    }
    {
        const int threads = std::max(1, cores / 2);
        Server_Process server(db.Url(), {"--quiet", "--threads", std::to_string(threads)});
        const double top =
            Wrk(server.port, "/v1/leaderboards/reached_stage?limit=100", tokens[1], o.wrk_seconds, 4);
        const double around =
            Wrk(server.port, "/v1/leaderboards/reached_stage/around/me", tokens[2], o.wrk_seconds, 4);
        std::printf("  reads per second, %d threads:    top 100 %.0f/s, around me %.0f/s (wrk, 4 threads, 64 "
                    "connections)\n",
                    threads, top, around);
    }
    const Check_Rates checks = Time_Checks(db.Url());
    std::printf("  stage checks per second, one core: %.0f in process, %.0f through a checker process, %.0f "
                "whole stages over HTTP\n",
                checks.here, checks.process, checks.http);
    std::printf("  one stage of 58 turns: %.3f ms in process, %.3f ms through a checker process\n",
                checks.long_here_ms, checks.long_process_ms);
    std::fflush(stdout);
    {
        Server_Process server(db.Url(), {"--quiet"});
        std::printf("  bytes of one run of two stages (a loss and its continue, 9.4 KB of replays): %.0f\n",
                    Bytes_Per_Run(db.Url(), server.port, 200));
    }
    if (o.minutes > 0) {
        Server_Process server(db.Url(), {"--quiet"});
        const auto [before, after] = Memory_Under_Load(server, o.minutes);
        std::printf("  resident memory: %ld KiB after warming up, %ld KiB after %.0f minutes of load\n",
                    before, after, o.minutes);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--backend")
            o.backends = v == "sqlite"     ? std::vector{Backend::Sqlite}
                         : v == "postgres" ? std::vector{Backend::Postgres}
                                           : o.backends;
        else if (a == "--players")
            o.players = std::stoi(v);
        else if (a == "--minutes")
            o.minutes = std::stod(v);
        else if (a == "--samples")
            o.samples = std::stoi(v);
        else if (a == "--wrk-seconds")
            o.wrk_seconds = std::stoi(v);
        else {
            std::fprintf(stderr,
                         "usage: bench_server [--backend sqlite|postgres] [--players N] [--minutes M] "
                         "[--samples K] [--wrk-seconds S]\n");
            return 2;
        }
    }
    for (Backend b : o.backends)
        Bench(b, o);
    return 0;
}
