// The games server's requests and answers (see Server_Api.h).
//
// Every write carries an Idempotency-Key: the outbox sends an item again until it hears an answer, also
// after the game was killed, and the server answers a key it has seen with its first answer instead of
// doing the thing twice. The token goes in the Authorization header and nowhere else.
#include "services/Server_Api.h"

#include <nlohmann/json.hpp>

#include "base/Json_Text.h"

namespace Server_Api {

namespace {

using nlohmann::json;

// Builds the requests to the games server and turns the bodies of its answers into checked
// structs; it sends nothing itself and keeps no state. Every request starts from Request, and
// those with a JSON body pass through With_Json. Each Read_ function opens the body with Object,
// checks the fields it needs, and at the first bad one returns nothing with the reason in problem.
// What an answer hands out goes back into later requests: the token into a header, the run's
// identifier into a path.
host::Http_Request Request(const std::string& method, std::string url, const std::string& token) {
    host::Http_Request r;
    r.method = method;
    r.url = std::move(url);
    r.headers.push_back({"Accept", "application/json"});
    // Post_Player and Get_Info pass an empty token and so send no Authorization header.
    if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
    return r;
}

// An empty key leaves the header out. The request is taken by value, so each caller builds it in
// place and gets the finished one back.
host::Http_Request With_Json(host::Http_Request r, const std::string& key, const json& body) {
    if (!key.empty()) r.headers.push_back({"Idempotency-Key", key});
    r.headers.push_back({"Content-Type", "application/json"});
    r.body = body.dump();
    return r;
}

// Gives a JSON object or nothing, so the callers can use find on the result without testing its
// type again.
std::optional<json> Object(std::string_view body, std::string& problem) {
    host::Json_Failure failure;
    std::optional<json> j = host::Parse_Json(body, failure);
    if (!j) {
        problem = "the answer is " + failure.problem;
        return std::nullopt;
    }
    if (!j->is_object()) {
        problem = "the answer is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// An identifier the server hands out, safe to put in a path: 1 to 64 letters, digits, '-' and '_'.
bool Id_Text(const json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 64) return false;
    // With '/', '.', '?' and '%' left out, an identifier stays a single path segment when
    // Post_Stage puts it in the address.
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

// The size is counted in bytes, so a name of 100 two-byte letters just fits a limit of 200. On
// failure out keeps its old value, which Read_Info relies on for its optional fields.
bool Text(const json& o, const char* name, std::size_t max, std::string& out, std::string& problem) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) {
        problem = std::string("the answer's ") + name + " is not a text of at most " + std::to_string(max) +
                  " characters";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool Whole(const json& o, const char* name, long long lo, long long hi, long long& out,
           std::string& problem) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer() ||
        (it->is_number_unsigned() ? it->get<unsigned long long>() > static_cast<unsigned long long>(hi)
                                  : (it->get<long long>() < lo || it->get<long long>() > hi))) {
        problem = std::string("the answer's ") + name + " is not a whole number from " + std::to_string(lo) +
                  " to " + std::to_string(hi);
        return false;
    }
    out = it->get<long long>();
    return true;
}

// An optional whole number: absent or null is nothing.
bool Maybe_Whole(const json& o, const char* name, std::optional<int>& out, std::string& problem) {
    // Absent leaves out untouched and still counts as success; a value of the wrong type fails,
    // and the whole answer with it.
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return true;
    long long v = 0;
    if (!Whole(o, name, 1, 1LL << 40, v, problem)) return false;
    // The accepted range is wider than an int, so large values are capped before the cast:
    // 3000000000 becomes 2000000000, which fits in 32 bits.
    out = static_cast<int>(std::min<long long>(v, 2000000000));
    return true;
}

// Rank, stage, name and date are required, and one bad value refuses the entry. The replay and the
// me flag are extras: when they are missing or malformed the entry is kept without them.
std::optional<Board_Entry> Entry(const json& e, std::string& problem) {
    if (!e.is_object()) {
        problem = "an entry of the board is not an object";
        return std::nullopt;
    }
    Board_Entry b;
    long long rank = 0, stage = 0;
    if (!Whole(e, "rank", 1, 1LL << 40, rank, problem) || !Whole(e, "stage", 0, 100000, stage, problem) ||
        !Text(e, "name", 200, b.name, problem) || !Text(e, "date", 64, b.date, problem))
        return std::nullopt;
    b.rank = static_cast<int>(std::min<long long>(rank, 2000000000));
    b.stage = static_cast<int>(stage);
    if (auto it = e.find("replay"); it != e.end() && Id_Text(*it)) b.replay = it->get<std::string>();
    if (auto it = e.find("me"); it != e.end() && it->is_boolean()) b.me = it->get<bool>();
    return b;
}

} // namespace

// Goes without a token, since the answer to this request is what brings one (see Read_Account).
host::Http_Request Post_Player(const std::string& base, const std::string& key, const std::string& name) {
    return With_Json(Request("POST", base + "/v1/players", ""), key, {{"name", name}});
}

host::Http_Request Post_Run(const std::string& base, const std::string& token, const std::string& key,
                            std::optional<std::uint64_t> seed, int stage) {
    // Made an object explicitly: with no seed and stage 1 nothing is added, and the body must
    // still be {} where a default json value would be written as null.
    json body = json::object();
    if (seed) body["seed"] = *seed;
    if (stage > 1) body["stage"] = stage;
    return With_Json(Request("POST", base + "/v1/runs", token), key, body);
}

// The run goes into the path as it is, without escaping, so it must be an identifier that Read_Run
// has let through.
host::Http_Request Post_Stage(const std::string& base, const std::string& token, const std::string& key,
                              const std::string& run, const std::string& replay) {
    host::Http_Request r = Request("POST", base + "/v1/runs/" + run + "/stages", token);
    // The body is the replay's plain text, not JSON, so With_Json cannot be used and the key is
    // added here.
    r.headers.push_back({"Idempotency-Key", key});
    r.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    r.body = replay;
    // The server plays the stage back before it answers.
    r.timeout_seconds = 30;
    return r;
}

// One key covers the whole list, so a repeat under that key has to carry the same events.
host::Http_Request Post_Events(const std::string& base, const std::string& token, const std::string& key,
                               const std::vector<Event>& events) {
    json list = json::array();
    for (const Event& e : events) {
        json one = {{"token", e.token}, {"time", e.time}};
        // Stage 0 means the event has no stage, and the field is left out.
        if (e.stage > 0) one["stage"] = e.stage;
        list.push_back(std::move(one));
    }
    return With_Json(Request("POST", base + "/v1/events", token), key, {{"events", list}});
}

// The address names no player: "me" is whoever the token belongs to.
host::Http_Request Patch_Name(const std::string& base, const std::string& token, const std::string& key,
                              const std::string& name) {
    return With_Json(Request("PATCH", base + "/v1/players/me", token), key, {{"name", name}});
}

// DELETE is idempotent by HTTP's own rules; this request carries no key and no body.
host::Http_Request Delete_Player(const std::string& base, const std::string& token) {
    return Request("DELETE", base + "/v1/players/me", token);
}

namespace {
// Has neither a closing slash nor a query, because Get_Top and Get_Around append their own.
std::string Board_Path(const std::string& base, bool weekly) {
    return base + (weekly ? "/v1/leaderboards/reached_stage_weekly" : "/v1/leaderboards/reached_stage");
}
} // namespace

// The limit is passed on unchecked. Read_Board refuses more than 1000 entries, so a larger limit
// can make a full answer unreadable.
host::Http_Request Get_Top(const std::string& base, const std::string& token, int limit, bool weekly) {
    return Request("GET", Board_Path(base, weekly) + "?limit=" + std::to_string(limit), token);
}

host::Http_Request Get_Around(const std::string& base, const std::string& token, int limit, bool weekly) {
    return Request("GET", Board_Path(base, weekly) + "/around/me?limit=" + std::to_string(limit), token);
}

host::Http_Request Get_Achievements(const std::string& base, const std::string& token) {
    return Request("GET", base + "/v1/players/me/achievements", token);
}

// Needs no token, so a server can be asked before there is an account on it.
host::Http_Request Get_Info(const std::string& base) {
    host::Http_Request r = Request("GET", base + "/v1/info", "");
    r.timeout_seconds = 5;
    return r;
}

std::optional<Account> Read_Account(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    Account a;
    if (!Text(*j, "player", 64, a.player, problem) || !Text(*j, "token", 512, a.token, problem))
        return std::nullopt;
    // Text lets an empty string pass, so this needs a test of its own.
    if (a.player.empty() || a.token.empty()) {
        problem = "the answer has no player or no token";
        return std::nullopt;
    }
    // The token goes into a header: only printable characters without spaces.
    for (char c : a.token)
        if (c <= ' ' || c > '~') {
            // Bytes above 0x7F end up here whether char is signed or not: as negative values they
            // are below the space, as positive ones above '~'.
            problem = "the answer's token has a character a header cannot carry";
            return std::nullopt;
        }
    return a;
}

std::optional<Run> Read_Run(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    Run r;
    auto it = j->find("run");
    // Checked as an identifier and not just as text, because Post_Stage builds an address from it.
    if (it == j->end() || !Id_Text(*it)) {
        problem = "the answer's run is not an identifier";
        return std::nullopt;
    }
    r.id = it->get<std::string>();
    long long seed = 0;
    // The seed is required in the answer even when Post_Run sent none.
    if (!Whole(*j, "seed", 0, static_cast<long long>(Max_Seed), seed, problem)) return std::nullopt;
    r.seed = static_cast<std::uint64_t>(seed);
    return r;
}

std::optional<Stage_Answer> Read_Stage_Answer(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    auto accepted = j->find("accepted");
    // A missing field, a wrong type and a plain false all count the same: the stage was not
    // accepted.
    if (accepted == j->end() || !accepted->is_boolean() || !accepted->get<bool>()) {
        problem = "the answer does not say that the stage was accepted";
        return std::nullopt;
    }
    Stage_Answer a;
    long long stage = 0;
    if (!Whole(*j, "stage", 0, 100000, stage, problem) || !Maybe_Whole(*j, "rank", a.rank, problem))
        return std::nullopt;
    a.stage = static_cast<int>(stage);
    // Only "lose" counts as a loss; any other text is a win. Without a result a.win keeps its
    // initial value.
    if (auto it = j->find("result"); it != j->end() && it->is_string())
        a.win = it->get<std::string>() != "lose";
    return a;
}

// All or nothing: one malformed entry refuses the whole board, so a caller never shows it with
// gaps.
std::optional<Board> Read_Board(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    Board b;
    auto entries = j->find("entries");
    if (entries == j->end() || !entries->is_array() || entries->size() > 1000) {
        problem = "the answer's entries are not a list of at most 1000";
        return std::nullopt;
    }
    for (const json& e : *entries) {
        std::optional<Board_Entry> entry = Entry(e, problem);
        if (!entry) return std::nullopt;
        b.entries.push_back(std::move(*entry));
    }
    if (!Maybe_Whole(*j, "rank", b.my_rank, problem)) return std::nullopt;
    return b;
}

std::optional<std::vector<Achievement>> Read_Achievements(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    auto list = j->find("achievements");
    if (list == j->end() || !list->is_array() || list->size() > 100) {
        problem = "the answer's achievements are not a list of at most 100";
        return std::nullopt;
    }
    std::vector<Achievement> out;
    for (const json& a : *list) {
        if (!a.is_object()) {
            problem = "an achievement is not an object";
            return std::nullopt;
        }
        // A milestone not yet unlocked may be listed with no date: only the unlocked ones are kept.
        auto date = a.find("date");
        // Skipped before the stage is looked at, so a locked milestone cannot fail the list. A
        // date that is present but not a text is not skipped: it fails in Text below.
        if (date == a.end() || date->is_null()) continue;
        Achievement one;
        long long stage = 0;
        if (!Whole(a, "stage", 1, 100000, stage, problem) || !Text(a, "date", 64, one.date, problem))
            return std::nullopt;
        one.stage = static_cast<int>(stage);
        out.push_back(std::move(one));
    }
    return out;
}

// Tells a shapefall server from anything else that happens to answer with JSON at that address.
std::optional<Info> Read_Info(std::string_view body, std::string& problem) {
    std::optional<json> j = Object(body, problem);
    if (!j) return std::nullopt;
    Info i;
    if (!Text(*j, "service", 64, i.service, problem)) return std::nullopt;
    if (i.service != "shapefall-server") {
        problem = "the answer is from " + i.service + ", not from a shapefall server";
        return std::nullopt;
    }
    // The game and the tables are optional: their failures are written here and dropped, and the
    // fields keep their initial values.
    std::string ignored;
    Text(*j, "game", 64, i.game, ignored);
    Text(*j, "tables", 64, i.tables, ignored);
    return i;
}

// Gives one line of text for a request that failed. Status 0 means there was no HTTP answer at
// all, so the transport's own error is used.
std::string Refusal(const host::Http_Response& response) {
    if (response.status == 0) return response.error;
    std::string problem;
    if (std::optional<json> j = Object(response.body, problem)) {
        auto it = j->find("error");
        if (it != j->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            std::string s = it->get<std::string>();
            // Keeps a long message from filling the screen or the log: 300 bytes and three dots at
            // most.
            if (s.size() > 300) s = s.substr(0, 300) + "...";
            return s;
        }
    }
    // Reached when the body has no usable error text, such as an HTML page from a proxy: a 502
    // then gives "the server answered 502".
    return "the server answered " + std::to_string(response.status);
}

// Trims spaces and tabs at both ends only: " Ann Lee" and a closing tab give "Ann Lee", while a
// tab inside the name refuses it.
std::optional<std::string> Clean_Name(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    // Tested after the trimming, so blanks at the ends do not count towards the length and a name
    // of nothing but blanks is refused.
    if (name.empty() || name.size() > Max_Name_Chars) return std::nullopt;
    // Printable ASCII: what the game's fonts show on every build (the browser's are cut down).
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    return std::string(name);
}

} // namespace Server_Api
