#pragma once
// The service over a fresh database of one backend, called with plain requests, the clock given by the
// test. The checks run in the pool's own threads (Check_Pool without a checker program): the checker
// processes have their own test.
#include <gtest/gtest.h>

#include <future>
#include <optional>

#include <nlohmann/json.hpp>

#include "Test_Database.h"
#include "persist/Replay_Format.h"
#include "server/service/Service.h"
#include "server/store/Schema.h"

namespace Server_Test {

using nlohmann::json;

// Monday 2026-01-05 09:00 UTC: the tests' clock starts here and moves only when a test moves it.
constexpr Server::Millis Monday_Nine = 1'767'603'600'000;
constexpr Server::Millis Hour = 3'600'000, Day = 24 * Hour;

struct Reply {
    int status = 0;
    json body;
    std::string text;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return "";
    }
};

class Service_Fixture : public ::testing::TestWithParam<Backend> {
public:
    Service_Fixture()
        : m_Db(GetParam()), m_Pool(m_Db.Url(), 4), m_Checks({2, 16, {}, {}, 10}, Tables()),
          m_Service({Tables(), m_Pool, m_Checks, Balance()}) {
        Connection_Pool::Lease c = m_Pool.Take();
        Server::Migrate(*c, now);
    }
    ~Service_Fixture() override { m_Checks.Stop(); }

    static std::string Balance() { return Read(SHAPEFALL_SOURCE_DIR "/docs/balance/balance.json"); }

    using Connection_Pool = Server::Connection_Pool;

    struct Call_Options {
        Call_Options(std::string t = "", std::string k = "", std::string type = "application/json",
                     std::map<std::string, std::string> q = {})
            : token(std::move(t)), key(std::move(k)), content_type(std::move(type)), query(std::move(q)) {}
        std::string token;
        std::string key;
        std::string content_type;
        std::map<std::string, std::string> query;
    };

    Reply Call(const std::string& method, const std::string& path, const std::string& body = "",
               const Call_Options& o = Call_Options()) {
        Server::Request r;
        r.method = method;
        r.path = path;
        r.query = o.query;
        r.content_type = method == "GET" || method == "DELETE" ? "" : o.content_type;
        if (!o.token.empty()) r.authorization = "Bearer " + o.token;
        r.idempotency_key = o.key;
        r.body = body;
        r.now = now;
        std::promise<Server::Answer> done;
        std::future<Server::Answer> answer = done.get_future();
        m_Service.Handle(r, [&done](Server::Answer a) { done.set_value(std::move(a)); });
        const Server::Answer a = answer.get();
        Reply out;
        out.status = a.status;
        out.text = a.body;
        out.headers = a.headers;
        if (a.content_type.rfind("application/json", 0) == 0) out.body = json::parse(a.body, nullptr, false);
        return out;
    }

    struct Player {
        std::string id, token;
    };
    Player New_Player(const std::string& name) {
        const Reply r = Call("POST", "/v1/players", json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 201) << r.text;
        return {r.body.value("player", ""), r.body.value("token", "")};
    }
    std::string New_Run(const Player& p, std::uint64_t seed, int stage = 1) {
        const Reply r = Call("POST", "/v1/runs", json{{"seed", seed}, {"stage", stage}}.dump(), {p.token});
        EXPECT_EQ(r.status, 201) << r.text;
        return r.body.value("run", "");
    }
    Reply Send_Stage(const Player& p, const std::string& run, const std::string& replay,
                     const std::string& key = "") {
        Call_Options o{p.token, key, "text/plain", {}};
        return Call("POST", "/v1/runs/" + run + "/stages", replay, o);
    }
    // As if the player had won stage `stage` on the server before (a run may then begin at the next).
    void Has_Won(const Player& p, int stage) {
        std::int64_t id = 0;
        ASSERT_TRUE(Server::Parse_Id(p.id, id));
        Connection_Pool::Lease c = m_Pool.Take();
        Server::Db::Tx tx(*c);
        Server::Db::Raise_Entry(*c, Server::Db::All_Time, id, stage, now - Day * 30, 1);
        tx.Commit();
    }
    // A run whose first stage is the regression replay `name` (a fresh bot's first stage, its seed the
    // bot's): the run begins at that stage, the player having won the one before.
    std::string Run_For(const Player& p, const std::string& name) {
        const Replay::File f = Replay::Parse(Regression_Replay(name));
        if (f.header.stage > 0) Has_Won(p, f.header.stage);
        return New_Run(p, Bot_Run_Seed(7, f.header.stage, 0), f.header.stage + 1);
    }

    Server::Millis now = Monday_Nine;
    Test_Database m_Db;
    Connection_Pool m_Pool;
    Server::Check_Pool m_Checks;
    Server::Service m_Service;
};

inline std::string Backend_Param_Name(const ::testing::TestParamInfo<Backend>& info) {
    return Backend_Name(info.param);
}

#define SERVER_BACKENDS(suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Backends, suite, ::testing::Values(Server_Test::Backend::Sqlite, Server_Test::Backend::Postgres),    \
        Server_Test::Backend_Param_Name)

} // namespace Server_Test
