// The server over a socket, as a process of its own (with its checker processes), on both backends:
// the table of bad requests, a slow client cut off while the others are served, a stop on SIGTERM with
// nothing lost, and the ranks that hold across a restart.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "Server_Process.h"
#include "Test_Database.h"

namespace {

using namespace Server_Test;
using nlohmann::json;

class Http : public ::testing::TestWithParam<Backend> {
public:
    Http() : db(GetParam()) {}
    Test_Database db;

    static std::string Token_Of(Http_Client& c, const std::string& name) {
        const Http_Reply r = c.Send("POST", "/v1/players", json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 201) << r.body;
        return r.Json().value("token", "");
    }
    static std::map<std::string, std::string> Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }
};

TEST_P(Http, BadRequestsAreRefusedWithASentenceAndAFittingStatus) {
    Server_Process server(db.Url());
    Http_Client c(server.port);
    const std::string token = Token_Of(c, "Pat");
    const auto auth = Bearer(token);
    const std::string run = c.Send("POST", "/v1/runs", "{}", auth).Json().value("run", "");
    struct Case {
        const char* what;
        const char* method;
        std::string target, body;
        std::map<std::string, std::string> headers;
        int status;
    };
    const std::string unknown_token(64, 'a');
    const std::vector<Case> cases = {
        {"no token", "GET", "/v1/players/me", "", {}, 401},
        {"a token nobody was given", "GET", "/v1/players/me", "", Bearer(unknown_token), 401},
        {"a token of the wrong form", "GET", "/v1/players/me", "", Bearer("secret"), 401},
        {"another scheme", "GET", "/v1/players/me", "", {{"Authorization", "Basic " + token}}, 401},
        {"a JSON body over 64 KiB", "POST", "/v1/players", std::string(65 * 1024 + 1, ' '), {}, 413},
        {"a replay over 256 KiB",
         "POST",
         "/v1/runs/" + run + "/stages",
         std::string(257 * 1024, 'x'),
         {{"Authorization", "Bearer " + token}, {"Content-Type", "text/plain"}},
         413},
        {"malformed JSON", "POST", "/v1/players", R"({"name": "Pat")", {}, 400},
        {"JSON that is not an object", "POST", "/v1/players", R"(["Pat"])", {}, 400},
        {"JSON after the object", "POST", "/v1/players", R"({"name": "Pat"} {})", {}, 400},
        {"a wrong type", "POST", "/v1/players", R"({"name": 5})", {}, 400},
        {"a huge number", "POST", "/v1/runs", R"({"seed": 18446744073709551616})", auth, 400},
        {"a number beyond a double", "POST", "/v1/runs", R"({"seed": 1e999})", auth, 400},
        {"a negative number", "POST", "/v1/runs", R"({"seed": -1})", auth, 400},
        {"a fraction", "POST", "/v1/runs", R"({"stage": 1.5})", auth, 400},
        {"an unknown field", "POST", "/v1/players", R"({"name": "Pat", "admin": true})", {}, 400},
        {"nesting too deep", "POST", "/v1/events",
         "{\"events\": " + std::string(40, '[') + std::string(40, ']') + "}", auth, 400},
        {"JSON sent as text",
         "POST",
         "/v1/players",
         R"({"name": "Pat"})",
         {{"Content-Type", "text/plain"}},
         415},
        {"a method the path does not take", "PUT", "/v1/players", "", {}, 405},
        {"a path that is not there", "GET", "/v1/nothing", "", {}, 404},
        {"a run id of the wrong form", "GET", "/v1/runs/../../etc", "", auth, 404},
        {"a replay that is not there", "GET", "/v1/replays/0123456789abcdef", "", {}, 404},
        {"a limit of 0", "GET", "/v1/leaderboards/reached_stage?limit=0", "", {}, 400},
        {"a limit over 100", "GET", "/v1/leaderboards/reached_stage?limit=101", "", {}, 400},
        {"a limit that is not a number", "GET", "/v1/leaderboards/reached_stage?limit=ten", "", {}, 400},
        {"a cursor the server never gave",
         "GET",
         "/v1/leaderboards/reached_stage?after=1.2.3.4",
         "",
         {},
         400},
        {"a cursor whose rank no board reaches",
         "GET",
         "/v1/leaderboards/reached_stage?after=0.0.0123456789abcdef.9223372036854775807",
         "",
         {},
         400},
        {"a query name given twice", "GET", "/v1/leaderboards/reached_stage?limit=1&limit=2", "", {}, 400},
        {"a query the path does not take", "GET", "/v1/info?debug=1", "", {}, 400},
        {"a NUL in the path", "GET", "/v1/info%00", "", {}, 400},
        {"a bad escape", "GET", "/v1/info%zz", "", {}, 400},
        // A sentence that quotes a byte that is no UTF-8 is still an answer of its status, not a 500.
        {"a path with a byte that is no text", "GET", "/v1/%FF", "", {}, 404},
        {"a query name with a byte that is no text", "GET", "/v1/info?%FF=1", "", {}, 400},
        {"a line break in the path", "GET", "/v1/x%0A2026-01-05T09:00:00Z%20GET%20/forged", "", {}, 404},
        {"an Idempotency-Key of the wrong form",
         "POST",
         "/v1/runs",
         "{}",
         {{"Authorization", "Bearer " + token}, {"Idempotency-Key", "not a key"}},
         400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A connection of its own: a refused request may end its connection.
        Http_Client one(server.port);
        const Http_Reply r = one.Send(k.method, k.target, k.body, k.headers);
        EXPECT_EQ(r.status, k.status) << r.body;
        const json j = r.Json();
        EXPECT_TRUE(j.is_object() && j.contains("error") && j["error"].is_string() && !j["error"].empty())
            << r.body;
        const char* needed = k.status == 401 ? "WWW-Authenticate" : k.status == 405 ? "Allow" : nullptr;
        EXPECT_TRUE(!needed || r.headers.count(needed) == 1) << needed;
    }
    // What no client library sends: headers over 8 KiB, a request line that is not HTTP, a body longer
    // than its bound in chunks.
    const std::string big_header =
        "GET /v1/info HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n";
    EXPECT_EQ(Raw_Status(Raw_Exchange(server.port, big_header)), 431);
    EXPECT_EQ(Raw_Status(Raw_Exchange(server.port, "HELLO THERE\r\n\r\n")), 400);
    std::string chunked = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    for (int k = 0; k < 70; ++k)
        chunked += "400\r\n" + std::string(1024, ' ') + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_EQ(Raw_Status(Raw_Exchange(server.port, chunked)), 413);
    // After all of it the server still serves, and logged one line per request.
    EXPECT_EQ(Http_Client(server.port).Send("GET", "/v1/info").status, 200);
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.Log().find("GET /v1/nothing 404 "), std::string::npos);
    EXPECT_EQ(server.Log().find(token), std::string::npos); // no token in the log
    // A path's line break and spaces stay in its one field of its one line.
    EXPECT_NE(server.Log().find(" GET /v1/x%0A2026-01-05T09:00:00Z%20GET%20/forged 404 "), std::string::npos)
        << server.Log();
    EXPECT_EQ(server.Log().find("\n2026-01-05T09:00:00Z GET /forged"), std::string::npos);
}

TEST_P(Http, ASlowClientIsCutOffWhileTheOthersAreServed) {
    Server_Process server(db.Url());
    // A byte a second: the request has 10 s to arrive whole, and it is 80 bytes long. Between its bytes
    // the client watches for the server's close, so that it knows at once when it was cut off.
    const std::string request = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n"
                                "{\"name\": \"Slowpoke\"}";
    const auto began = std::chrono::steady_clock::now();
    std::atomic<bool> cut{false};
    double cut_after = -1;
    std::size_t sent = 0, answered = 0;
    std::thread slow([&] {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket s(io);
        s.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.port));
        boost::beast::error_code ec;
        for (; sent < request.size() && !cut; ++sent) {
            boost::asio::write(s, boost::asio::buffer(&request[sent], 1), ec);
            for (int k = 0; k < 20 && !cut; ++k) {
                pollfd p{s.native_handle(), POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                char buf[256];
                const std::size_t n = s.read_some(boost::asio::buffer(buf), ec);
                answered += n;
                cut = n == 0;
            }
        }
        cut_after = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        cut = true;
    });
    // Meanwhile everyone else is served: each exchange answered, and answered while the slow client still
    // waits (a server it held would answer none of them before cutting it off).
    int exchanges = 0, served_meanwhile = 0, failed = 0;
    while (!cut) {
        Http_Client c(server.port);
        failed += c.Send("GET", "/v1/leaderboards/reached_stage").status != 200;
        failed += c.Send("POST", "/v1/players", R"({"name": "Quick"})").status != 201;
        ++exchanges;
        served_meanwhile += !cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    slow.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GE(served_meanwhile, 5) << exchanges << " exchanges";
    EXPECT_GE(cut_after, 9.0);       // not before its time
    EXPECT_LT(sent, request.size()); // and cut off: it never got to send its whole request
    EXPECT_EQ(answered, 0u);         // with no answer
    EXPECT_EQ(server.Log().find("Slowpoke"), std::string::npos);
}

TEST_P(Http, StoppedBySigtermTheServerKeepsWhatItAcceptedAndItsRanksHold) {
    std::string token;
    json before;
    {
        Server_Process server(db.Url());
        Http_Client c(server.port);
        for (const char* name : {"First", "Second"}) {
            token = Token_Of(c, name);
            const std::string seed = std::to_string(Bot_Run_Seed(7, 0, 0));
            const std::string run =
                c.Send("POST", "/v1/runs", "{\"seed\": " + seed + "}", Bearer(token)).Json()["run"];
            auto h = Bearer(token);
            h["Content-Type"] = "text/plain";
            ASSERT_EQ(
                c.Send("POST", "/v1/runs/" + run + "/stages", Regression_Replay("first-stage"), h).status,
                200);
        }
        before = c.Send("GET", "/v1/leaderboards/reached_stage").Json();
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_NE(server.Log().find("shapefall-server: stopped"), std::string::npos);
    }
    Server_Process again(db.Url());
    Http_Client c(again.port);
    EXPECT_EQ(c.Send("GET", "/v1/leaderboards/reached_stage").Json(), before);
    const json around = c.Send("GET", "/v1/leaderboards/reached_stage/around/me", "", Bearer(token)).Json();
    EXPECT_EQ(around["rank"], 2);
    // HEAD answers as GET without the body.
    const Http_Reply head = c.Send("HEAD", "/v1/info");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_NE(head.headers.at("Content-Length"), "0");
}

// Two servers against one database, started at the same moment on it while it is still empty (their
// migrations take turns): what one accepted the other knows, a key's first answer included.
TEST_P(Http, TwoServersAgainstOneDatabaseShareEverything) {
    auto started =
        std::async(std::launch::async, [this] { return std::make_unique<Server_Process>(db.Url()); });
    Server_Process a(db.Url());
    const std::unique_ptr<Server_Process> other = started.get();
    Server_Process& b = *other;
    Http_Client to_a(a.port), to_b(b.port);
    const std::string token = Token_Of(to_a, "Both");
    auto h = Bearer(token);
    h["Idempotency-Key"] = "aaaabbbbccccddddeeeeffff00001111";
    const std::string seed = std::to_string(Bot_Run_Seed(7, 0, 0));
    const Http_Reply run = to_b.Send("POST", "/v1/runs", "{\"seed\": " + seed + "}", h);
    ASSERT_EQ(run.status, 201) << run.body;
    // The same key to the other server: the first answer, from the database.
    const Http_Reply again = to_a.Send("POST", "/v1/runs", "{\"seed\": " + seed + "}", h);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, run.body);
    EXPECT_EQ(again.headers.count("Idempotent-Replay"), 1u);
    h.erase("Idempotency-Key");
    h["Content-Type"] = "text/plain";
    const std::string path = "/v1/runs/" + run.Json()["run"].get<std::string>() + "/stages";
    ASSERT_EQ(to_a.Send("POST", path, Regression_Replay("first-stage"), h).status, 200);
    // The stage sent again to the other server is already in the run there.
    EXPECT_EQ(to_b.Send("POST", path, Regression_Replay("first-stage"), h).status, 409);
    EXPECT_EQ(to_b.Send("GET", "/v1/leaderboards/reached_stage/around/me", "", Bearer(token)).Json()["rank"],
              1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Http, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& i) { return Backend_Name(i.param); });

} // namespace
