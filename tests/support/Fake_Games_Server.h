#pragma once
// A games server in memory, for the client's own tests: the API's paths and answers as the client uses
// them (docs/server-api.md), the idempotency keys honoured, and switches that make it fail as a real one
// can (down: no answer at all; lose_answers: the work done but the answer lost on the way; busy: 503 with
// Retry-After). It checks no replay: the real server's own tests do, and the client's tests against the
// real server (tests/services/Test_Server_Game.cpp) play real stages.
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Http.h"

class Fake_Games_Server {
public:
    bool down = false;
    bool lose_answers = false;
    double busy_retry_after = -1; // >= 0: every request is 503 with this Retry-After
    bool refuse_stages = false;   // every stage is 422
    nlohmann::json top = {{"board", "reached_stage"}, {"entries", nlohmann::json::array()}};
    nlohmann::json around = {
        {"board", "reached_stage"}, {"rank", nullptr}, {"entries", nlohmann::json::array()}};
    nlohmann::json weekly_top = {{"board", "reached_stage_weekly"}, {"entries", nlohmann::json::array()}};
    nlohmann::json weekly_around = {
        {"board", "reached_stage_weekly"}, {"rank", nullptr}, {"entries", nlohmann::json::array()}};
    nlohmann::json achievements = {{"achievements", nlohmann::json::array()}};

    bool keep_requests = true;                // false: `requests` stays empty (a benchmark's many)
    std::vector<host::Http_Request> requests; // every request that reached it, in order
    int attempts = 0;                         // every request sent to it, reached or not
    int players = 0;
    std::map<std::string, std::vector<int>> stages; // run -> the stages it accepted, in order
    int events = 0;
    std::vector<std::string> names;
    int deleted = 0; // accounts deleted

    host::Http_Response Answer(const host::Http_Request& r) {
        ++attempts;
        if (down) return {0, "", "connection refused", -1};
        if (keep_requests) requests.push_back(r);
        if (busy_retry_after >= 0)
            return {503, R"({"error": "the checks' queue is full"})", "", busy_retry_after};
        const std::string key = Header(r, "Idempotency-Key");
        const std::string slot = r.method + " " + Path(r) + " " + key;
        if (!key.empty() && m_Kept.count(slot)) return Lost(m_Kept[slot]);
        host::Http_Response a = Work(r);
        if (!key.empty() && a.Ok()) m_Kept[slot] = a;
        return Lost(a);
    }

    // Every account gone (deleted on the server): their tokens are 401 from now on.
    void Forget_Accounts() { m_Tokens.clear(); }

    // The requests that reached it on `method` and a path beginning with `path`.
    int Count(const std::string& method, const std::string& path) const {
        int n = 0;
        for (const host::Http_Request& r : requests)
            n += r.method == method && Path(r).rfind(path, 0) == 0;
        return n;
    }

    static std::string Header(const host::Http_Request& r, const std::string& name) {
        for (const auto& [n, v] : r.headers)
            if (n == name) return v;
        return "";
    }
    static std::string Path(const host::Http_Request& r) {
        const std::size_t at = r.url.find('/', r.url.find("://") + 3);
        return at == std::string::npos ? "/" : r.url.substr(at);
    }

private:
    host::Http_Response Lost(host::Http_Response a) {
        if (lose_answers) return {0, "", "the connection was reset", -1};
        return a;
    }
    static host::Http_Response Json(int status, const nlohmann::json& j) {
        return {status, j.dump(), "", -1};
    }
    bool Known(const host::Http_Request& r) const {
        const std::string auth = Header(r, "Authorization");
        return auth.rfind("Bearer ", 0) == 0 && m_Tokens.count(auth.substr(7));
    }
    host::Http_Response Work(const host::Http_Request& r) {
        const std::string path = Path(r);
        if (r.method == "POST" && path == "/v1/players") {
            ++players;
            const std::string token = "t" + std::to_string(++m_Serial) + std::string(60, 'a');
            m_Tokens.insert(token);
            return Json(201, {{"player", "p" + std::to_string(players)}, {"token", token}});
        }
        if (!Known(r)) return Json(401, {{"error", "no such token"}});
        if (r.method == "POST" && path == "/v1/runs") {
            const nlohmann::json body = nlohmann::json::parse(r.body);
            const std::string run = "r" + std::to_string(++m_Serial);
            stages[run];
            return Json(
                201,
                {{"run", run}, {"seed", body.value("seed", std::uint64_t(4242 + m_Serial))}, {"stage", 1}});
        }
        if (r.method == "POST" && path.rfind("/v1/runs/", 0) == 0) {
            const std::string run = path.substr(9, path.find('/', 9) - 9);
            if (!stages.count(run)) return Json(404, {{"error", "no such run"}});
            if (refuse_stages) return Json(422, {{"error", "line 8 departs"}, {"line", 8}});
            const std::size_t at = r.body.find("\nstage ");
            const int stage = at == std::string::npos ? 0 : std::stoi(r.body.substr(at + 7)) + 1;
            stages[run].push_back(stage);
            return Json(200, {{"accepted", true}, {"stage", stage}, {"result", "win"}, {"rank", 1}});
        }
        if (r.method == "POST" && path == "/v1/events") {
            const int n = static_cast<int>(nlohmann::json::parse(r.body).at("events").size());
            events += n;
            return Json(200, {{"accepted", n}});
        }
        if (r.method == "DELETE" && path == "/v1/players/me") {
            ++deleted;
            m_Tokens.erase(Header(r, "Authorization").substr(7));
            return Json(200, {{"deleted", true}});
        }
        if (r.method == "PATCH" && path == "/v1/players/me") {
            names.push_back(nlohmann::json::parse(r.body).at("name"));
            return Json(200, {{"player", "p1"}, {"name", names.back()}});
        }
        if (r.method == "GET" && path.rfind("/v1/leaderboards/reached_stage_weekly/around/me", 0) == 0)
            return Json(200, weekly_around);
        if (r.method == "GET" && path.rfind("/v1/leaderboards/reached_stage_weekly", 0) == 0)
            return Json(200, weekly_top);
        if (r.method == "GET" && path.rfind("/v1/leaderboards/reached_stage/around/me", 0) == 0)
            return Json(200, around);
        if (r.method == "GET" && path.rfind("/v1/leaderboards/reached_stage", 0) == 0) return Json(200, top);
        if (r.method == "GET" && path == "/v1/players/me/achievements") return Json(200, achievements);
        return Json(404, {{"error", "there is nothing at " + path}});
    }

    int m_Serial = 0;
    std::set<std::string> m_Tokens;
    std::map<std::string, host::Http_Response> m_Kept; // by method, path and key
};

// A client whose requests reach the fake server; its answers come in the next Poll, as a real one's do.
class Fake_Http : public host::Http_Client {
public:
    explicit Fake_Http(Fake_Games_Server& server) : m_Server(server) {}
    void Send(host::Http_Request request, Done done) override {
        m_Answers.push_back({std::move(done), m_Server.Answer(request)});
    }
    void Poll() override {
        std::deque<std::pair<Done, host::Http_Response>> now;
        now.swap(m_Answers);
        for (auto& [done, response] : now)
            if (done) done(std::move(response));
    }
    std::size_t Pending() const override { return m_Answers.size(); }
    void Wait(double) override { Poll(); }

private:
    Fake_Games_Server& m_Server;
    std::deque<std::pair<Done, host::Http_Response>> m_Answers;
};
