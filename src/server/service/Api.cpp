// The routes (see docs/server-api.md), the token and the Idempotency-Key.
//
// Handle is the one place where a failure becomes an answer: the database busy or gone is 503 with
// Retry-After (the same request may succeed later), anything else unforeseen 500, and neither is kept
// under a key. Route picks the operation by method and path; a path it knows with another method is 405.
#include <cctype>

#include <nlohmann/json.hpp>

#include "persist/Replay_Format.h"
#include "server/service/Json_Body.h"
#include "server/service/Secrets.h"
#include "server/service/Service.h"

namespace Server {

namespace {

using nlohmann::json;

Answer Not_Allowed(const char* allow) {
    Answer a = Error_Answer(405, "this path does not take that method");
    a.headers.emplace_back("Allow", allow);
    return a;
}

// A lowercase UUID fits (36 characters of hex digits and dashes); the same one in capitals does
// not.
bool Key_Form(const std::string& k) {
    if (k.size() < 16 || k.size() > 64) return false;
    for (char c : k)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    return true;
}

// The path's segments after the leading slash: /v1/runs/abc/stages -> v1, runs, abc, stages.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> out;
    // Starts past the leading slash. An empty path gives no segments at all, "/" gives one empty
    // segment, and "/v1/info/" gives v1, info and an empty third, so a trailing slash makes a
    // different path for Route.
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = path.find('/', at);
        out.push_back(path.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

} // namespace

Answer Json_Answer(int status, const json& body) {
    Answer a;
    a.status = status;
    // A sentence may quote the request (its path, a query's name), whose bytes need not be UTF-8: such a
    // byte is sent as U+FFFD, where the dump would otherwise throw and turn a 404 into a 500.
    a.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return a;
}

// "Application/JSON; charset=utf-8" becomes "application/json": the parameters are cut at the
// first semicolon, and without one the whole value is kept.
std::string Media_Type(const std::string& content_type) {
    std::string t;
    for (char c : content_type.substr(0, content_type.find(';')))
        if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

Answer Error_Answer(int status, const std::string& sentence) {
    return Json_Answer(status, json{{"error", sentence}});
}

Service::Service(Setup setup) : m_Setup(std::move(setup)) {}

// The all-time board is stored as if it were one more week, under Db::All_Time, so the same
// queries can serve both boards.
std::int64_t Board_Week(bool weekly, Millis now) {
    return weekly ? Week_Start(now) : Db::All_Time;
}

// r is this call's own copy, and Route and the lambdas it gives to Write hold references to it.
// Work that goes on after Handle returns needs its own copy of what it uses.
void Service::Handle(Request r, Answer_Done done) {
    // `done` may be called once only: a failure after the answer went out is the caller's no more.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because a std::function may be copied: each copy of this callback, on
    // whatever thread it ends up, must see that an answer has gone out. Without it, an exception
    // thrown after the answer would send a second one from the handlers below.
    Answer_Done once = [done, answered](Answer a) {
        if (*answered) return;
        *answered = true;
        done(std::move(a));
    };
    try {
        // Checked before routing, so a malformed key is refused on every path, reads included. An
        // empty key means that none was sent.
        if (!r.idempotency_key.empty() && !Key_Form(r.idempotency_key))
            return once(Error_Answer(400, "an Idempotency-Key is 16 to 64 characters of 0-9, a-f and -"));
        Route(r, once);
    } catch (const Sql_Error& e) {
        // Only Busy is worth a retry. Another kind, such as a Conflict that the operation did not
        // catch itself, is answered 500.
        if (e.kind() == Sql_Error::Kind::Busy) {
            Answer a = Error_Answer(503, "the database is busy or out of reach; try again in a moment");
            a.headers.emplace_back("Retry-After", "2");
            return once(a);
        }
        once(Error_Answer(500, std::string("the server failed: ") + e.what()));
    } catch (const std::exception& e) {
        once(Error_Answer(500, std::string("the server failed: ") + e.what()));
    }
}

// Finds the player whose token the request carries. `refused` is filled in along the way even when
// a player is found, so callers may use it only when nothing is returned.
std::optional<std::int64_t> Service::Token_Player(Sql_Connection& db, const Request& r,
                                                  Answer& refused) const {
    refused = Error_Answer(401, "this needs the token of a player: Authorization: Bearer <token>");
    refused.headers.emplace_back("WWW-Authenticate", "Bearer");
    const std::string& h = r.authorization;
    // The first 7 characters must be "bearer " with its space, and 64 hex digits follow, 71 in
    // all. A header outside 7 to 200 characters gets the general challenge set above; one within
    // them that fails later gets "invalid_token".
    if (h.size() < 7 || h.size() > 200) return std::nullopt;
    std::string scheme = h.substr(0, 7);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string token = h.substr(7);
    bool hex = token.size() == 64;
    for (char c : token)
        hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    refused = Error_Answer(401, "the token is not one this server gave (or its player is gone)");
    refused.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    if (scheme != "bearer " || !hex) return std::nullopt;
    // Only the token's hash is stored, so the lookup is by hash.
    const std::string hash = Secret_Hash(token);
    const std::optional<Db::Player> p = Db::Player_By_Token(db, hash);
    if (!p || !Same_Secret(p->token_hash, hash)) return std::nullopt;
    return p->id;
}

// Keeps a success under the request's key, if it has one. Call it inside the write's own
// transaction, before the commit, as Rename does: the change and its kept answer then stand or
// fall together. Only the status and the body are stored, so headers of the first answer are
// missing from a replay.
void Service::Keep(Sql_Connection& db, const Caller& c, const Answer& a) const {
    if (!c.key.empty() && a.status >= 200 && a.status < 300)
        Db::Keep_Answer(db, c.player, c.key, a.status, a.body);
}

// The common path of the writes that need a player: check the token, claim the key, then run
// `write` or answer from what the key already holds. `write` must pass its answer to the callback
// it is given and not to `done`, or a failed request would keep its claim.
void Service::Write(const Request& r, const Answer_Done& done,
                    const std::function<void(const Caller&, const Answer_Done&)>& write) {
    Caller c;
    {
        // The lease ends with this block, before `write` runs, because the operations take a
        // connection of their own.
        Connection_Pool::Lease db = m_Setup.db.Take();
        Answer refused;
        const std::optional<std::int64_t> player = Token_Player(*db, r, refused);
        if (!player) return done(refused);
        c.player = *player;
        c.key = r.idempotency_key;
        if (!c.key.empty()) {
            // Nothing comes back when the claim is now this request's; otherwise the earlier use
            // of the key does. Claims made before r.now - Key_Stale count as abandoned.
            const std::optional<Db::Kept_Answer> kept =
                Db::Claim_Key(*db, c.player, c.key, r.method, r.path, r.now, r.now - Key_Stale);
            if (kept) {
                // Compared before the status, so a key reused for another path gets 422 even while
                // its first request is still running. The body is not compared.
                if (kept->method != r.method || kept->path != r.path)
                    return done(Error_Answer(422, "this Idempotency-Key was used for another request"));
                // No status yet means claimed but not answered.
                if (!kept->status) {
                    Answer a = Error_Answer(409, "a request with this Idempotency-Key is still running");
                    a.headers.emplace_back("Retry-After", "1");
                    return done(a);
                }
                Answer a;
                a.status = *kept->status;
                a.body = kept->body;
                a.headers.emplace_back("Idempotent-Replay", "true");
                return done(a);
            }
        }
    }
    if (c.key.empty()) return write(c, done);
    // A claimed key that ends in anything but a kept answer is given up, so that the request may run again:
    // an answer that is no success, and a failure that leaves the write without one (Handle answers it),
    // which would otherwise hold the key "still running" until its claim is stale.
    Connection_Pool& pool = m_Setup.db;
    // Holds the caller by value, since the callback that uses it may run after Write has returned.
    // The pool is held by reference and belongs to the service, which must therefore outlive
    // pending answers.
    const auto give_up = [c, &pool] {
        try {
            Connection_Pool::Lease db = pool.Take();
            Db::Release_Key(*db, c.player, c.key);
        } catch (const Sql_Error&) { // the claim is taken over once it is stale
        }
    };
    try {
        // The key is released before the answer goes out, so a client that retries on receiving
        // the failure finds it free.
        write(c, [done, give_up](Answer a) {
            if (a.status < 200 || a.status >= 300) give_up();
            done(std::move(a));
        });
    } catch (...) {
        give_up();
        throw;
    }
}

// Matches the segments from top to bottom. A known path checks its method first, then the body's
// type or the token, and whatever matches nothing falls through to the 404 at the end.
void Service::Route(const Request& r, const Answer_Done& done) {
    const std::vector<std::string> s = Segments(r.path);
    const std::string& m = r.method;
    // HEAD is routed as GET and gets the same answer here, body included.
    const bool get = m == "GET" || m == "HEAD";
    const auto json_body = [&r] { return Media_Type(r.content_type) == "application/json"; };
    const auto not_json = [] {
        return Error_Answer(415, "the body must be JSON (Content-Type: application/json)");
    };
    const auto sync = [&done](Answer a) { done(std::move(a)); };

    // Stands before the query check below, so the dashboard ignores a query where the /v1 paths
    // refuse one they do not know.
    if (s.size() == 1 && (s[0] == "dashboard" || s[0] == "dashboard.json")) {
        if (!get) return sync(Not_Allowed("GET, HEAD"));
        return sync(Dashboard(s[0] == "dashboard"));
    }
    if (s.empty() || s[0] != "v1")
        return sync(Error_Answer(404, "there is nothing at " + r.path.substr(0, 100)));
    const std::size_t n = s.size();
    // Only the boards take a query: a page its limit and cursor, around the player its limit.
    const bool board = n >= 3 && s[1] == "leaderboards";
    // With three segments, as in /v1/leaderboards/reached_stage, both limit and after pass; with
    // five, as in .../around/me, only limit does.
    for (const auto& [name, value] : r.query)
        if (!board || (name != "limit" && (name != "after" || n != 3)))
            return sync(Error_Answer(400, "this path does not take the query parameter \"" +
                                              name.substr(0, 40) + "\""));

    if (n == 2 && s[1] == "info") {
        if (!get) return sync(Not_Allowed("GET, HEAD"));
        // The byte limits repeat Http_Server's Replay_Bytes and Json_Bytes as plain numbers, so a
        // change to one must be made in both places.
        return sync(Json_Answer(
            200, json{{"service", "shapefall-server"},
                      {"version", SHAPEFALL_VERSION},
                      {"game", SHAPEFALL_VERSION},
                      {"tables", Replay::Hex64(m_Setup.tables.hash)},
                      {"replay_format", Replay::Format_Version},
                      {"stages", m_Setup.tables.Stages()},
                      {"milestones", std::vector<int>(std::begin(Milestones), std::end(Milestones))},
                      {"limits",
                       {{"replay_bytes", 256 * 1024},
                        {"json_bytes", 64 * 1024},
                        {"events", 100},
                        {"name_chars", Max_Name_Chars},
                        {"page", 100}}}}));
    }
    if (n == 2 && s[1] == "health") {
        if (!get) return sync(Not_Allowed("GET, HEAD"));
        // The count is thrown away; the query is there to reach the database. If it throws, Handle
        // answers with the failure and the check reports unhealthy.
        Connection_Pool::Lease db = m_Setup.db.Take();
        (void)Db::Player_Count(*db);
        return sync(Json_Answer(200, json{{"ok", true}}));
    }
    if (n == 2 && s[1] == "players") {
        if (m != "POST") return sync(Not_Allowed("POST"));
        if (!json_body()) return sync(not_json());
        // Does not go through Write: there is no player yet to check a token for or to claim a key
        // under. Create_Player handles the Idempotency-Key itself.
        return sync(Create_Player(r));
    }
    if (n >= 3 && s[1] == "players" && s[2] == "me") {
        if (n == 3 && get) {
            Connection_Pool::Lease db = m_Setup.db.Take();
            Answer refused;
            const std::optional<std::int64_t> p = Token_Player(*db, r, refused);
            return sync(p ? Me(*p) : refused);
        }
        if (n == 3 && m == "PATCH") {
            // A wrong content type is refused before Write, so it costs no database access and
            // claims no key.
            if (!json_body()) return sync(not_json());
            return Write(r, done, [this, &r](const Caller& c, const Answer_Done& d) { d(Rename(r, c)); });
        }
        if (n == 3 && m == "DELETE")
            return Write(r, done, [this](const Caller& c, const Answer_Done& d) { d(Delete(c)); });
        if (n == 3) return sync(Not_Allowed("GET, HEAD, PATCH, DELETE"));
        if (n == 4 && s[3] == "achievements") {
            if (!get) return sync(Not_Allowed("GET, HEAD"));
            Connection_Pool::Lease db = m_Setup.db.Take();
            Answer refused;
            const std::optional<std::int64_t> p = Token_Player(*db, r, refused);
            return sync(p ? Achievements(*p) : refused);
        }
    }
    if (n == 2 && s[1] == "runs") {
        if (m != "POST") return sync(Not_Allowed("POST"));
        if (!json_body()) return sync(not_json());
        return Write(r, done, [this, &r](const Caller& c, const Answer_Done& d) { d(Create_Run(r, c)); });
    }
    if ((n == 3 || n == 4) && s[1] == "runs") {
        std::int64_t run = 0;
        // An id that does not parse gets the same 404 whatever the method, ahead of the 405
        // checks.
        if (!Parse_Id(s[2], run)) return sync(Error_Answer(404, "there is no such run"));
        if (n == 3) {
            if (!get) return sync(Not_Allowed("GET, HEAD"));
            Connection_Pool::Lease db = m_Setup.db.Take();
            Answer refused;
            const std::optional<std::int64_t> p = Token_Player(*db, r, refused);
            return sync(p ? Run_Info(*p, run) : refused);
        }
        if (s[3] == "stages") {
            if (m != "POST") return sync(Not_Allowed("POST"));
            // Unlike the other writes, Submit_Stage receives the callback itself and may answer
            // later from another thread. No JSON is demanded here, as the body is not held to that
            // type.
            return Write(r, done, [this, &r, run](const Caller& c, const Answer_Done& d) {
                Submit_Stage(r, c, run, d);
            });
        }
    }
    if ((n == 3 || n == 5) && s[1] == "leaderboards" &&
        (s[2] == "reached_stage" || s[2] == "reached_stage_weekly") &&
        (n == 3 || (s[3] == "around" && s[4] == "me"))) {
        if (!get) return sync(Not_Allowed("GET, HEAD"));
        const bool weekly = s[2] == "reached_stage_weekly";
        std::optional<std::int64_t> me;
        // The page of a board is public and a token only adds the player to it, but a token that
        // is sent must be good: a bad one gives 401 and not the anonymous page. With five segments
        // the token is required, which is why *me below has a value.
        if (n == 5 || !r.authorization.empty()) {
            Connection_Pool::Lease db = m_Setup.db.Take();
            Answer refused;
            me = Token_Player(*db, r, refused);
            if (!me) return sync(refused);
        }
        return sync(n == 5 ? Around_Me(r, weekly, *me) : Board(r, weekly, me));
    }
    if (n == 3 && s[1] == "replays") {
        if (!get) return sync(Not_Allowed("GET, HEAD"));
        std::int64_t id = 0;
        if (!Parse_Id(s[2], id)) return sync(Error_Answer(404, "there is no such replay"));
        return sync(Replay(id));
    }
    if (n == 2 && s[1] == "events") {
        if (m != "POST") return sync(Not_Allowed("POST"));
        if (!json_body()) return sync(not_json());
        return Write(r, done, [this, &r](const Caller& c, const Answer_Done& d) { d(Events(r, c)); });
    }
    sync(Error_Answer(404, "there is nothing at " + r.path.substr(0, 100)));
}

} // namespace Server
