// The analytics events: a batch of 1 to 100, taken whole or refused whole, each event checked (its
// token, its time, its stage) before any is written.
#include "server/service/Json_Body.h"
#include "server/service/Service.h"

namespace Server {

using nlohmann::json;

namespace {

// Also printed in the refusal, so the sentence follows the limit.
constexpr std::size_t Most_Events = 100;
constexpr int Most_Stage = 10000;
constexpr Millis Earliest = 1'577'836'800'000; // 2020-01-01
constexpr Millis Ahead = 86'400'000;           // a client's clock may run a day fast

// Gives the event, or nothing with error naming the entry by its index from 0, such as
// "events[3].token". The caller can send that sentence as it is.
std::optional<Db::Event> Read_Event(const json& j, std::size_t k, Millis now, std::string& error) {
    const std::string at = "events[" + std::to_string(k) + "]";
    if (!j.is_object()) {
        error = at + " must be an object";
        return std::nullopt;
    }
    // An unknown field is refused rather than ignored, so a misspelt "stage" is not lost silently.
    for (const auto& [key, value] : j.items())
        if (key != "token" && key != "time" && key != "stage") {
            error = at + " has a field that an event does not take";
            return std::nullopt;
        }
    Db::Event e;
    const auto token = j.find("token");
    // The type is tested first because get_ref throws on a value that is no string. The size
    // counts bytes, which equal characters once the loop admits only ASCII letters and digits.
    bool ok = token != j.end() && token->is_string() && token->get_ref<const std::string&>().size() == 6;
    if (ok)
        for (char c : token->get_ref<const std::string&>())
            ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    if (!ok) {
        error = at + ".token must be 6 lowercase letters or digits";
        return std::nullopt;
    }
    e.token = token->get<std::string>();
    const auto time = j.find("time");
    // A missing time, or one that is no string, ends in the same refusal as one that does not
    // parse.
    const std::optional<Millis> t =
        time != j.end() && time->is_string() ? Parse_Time(time->get_ref<const std::string&>()) : std::nullopt;
    if (!t || *t < Earliest || *t > now + Ahead) {
        error = at + ".time must be a time like 2026-01-05T10:11:12Z, from 2020 on and not in the future";
        return std::nullopt;
    }
    e.time = *t;
    // A missing stage, null and 0 all leave e.stage at its default. Whole_Number writes its own
    // sentence on failure.
    if (const auto stage = j.find("stage"); stage != j.end() && !stage->is_null()) {
        const std::optional<std::uint64_t> s = Whole_Number(*stage, 0, Most_Stage, at + ".stage", error);
        if (!s) return std::nullopt;
        if (*s > 0) e.stage = static_cast<int>(*s);
    }
    return e;
}

} // namespace

Answer Service::Events(const Request& r, const Caller& c) {
    std::string error;
    const std::optional<Json_Body> body = Json_Body::Read(r.body, {"events"}, error);
    if (!body) return Error_Answer(400, error);
    // A missing field becomes null, which the array test below refuses with the same sentence as a
    // wrong type.
    const json& list = body->Json().contains("events") ? body->Json().at("events") : json();
    if (!list.is_array() || list.empty() || list.size() > Most_Events)
        return Error_Answer(400,
                            "\"events\" must be a list of 1 to " + std::to_string(Most_Events) + " events");
    std::vector<Db::Event> events;
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::optional<Db::Event> e = Read_Event(list[k], k, r.now, error);
        if (!e) return Error_Answer(400, error);
        events.push_back(std::move(*e));
    }
    // The connection is taken only after the whole batch has passed, so a refused batch costs
    // none. The insert and Keep both come before Commit: moving Keep after it would part the
    // answer's record from the events it reports.
    Connection_Pool::Lease db = m_Setup.db.Take();
    Db::Tx tx(*db);
    Db::Insert_Events(*db, c.player, events, r.now);
    const Answer a = Json_Answer(200, json{{"accepted", events.size()}});
    Keep(*db, c, a);
    tx.Commit();
    return a;
}

} // namespace Server
