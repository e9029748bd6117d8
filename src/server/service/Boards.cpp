// The boards, the achievements and the replays.
//
// A board's order is its index's: the best stage first, then who reached it first, then the lower player
// id. A page goes on from a cursor that holds the last entry's place and the rank after it, so that no
// page counts the players before it; around the player, the rank is counted once and the neighbours are
// read up and down the index from the player's entry.
#include <charconv>

#include "server/service/Secrets.h"
#include "server/service/Service.h"

namespace Server {

using nlohmann::json;

namespace {

constexpr int Page_Default = 10, Around_Default = 5, Page_Most = 100;

std::optional<int> Limit(const Request& r, int fallback, std::string& error) {
    const auto it = r.query.find("limit");
    if (it == r.query.end()) return fallback;
    int v = 0;
    const std::string& s = it->second;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 1 || v > Page_Most) {
        error = "limit must be a whole number from 1 to " + std::to_string(Page_Most);
        return std::nullopt;
    }
    return v;
}

// A cursor: behind.reached.player.rank, the place of the page's last entry and the rank after it. No
// board holds more players than this: a rank beyond it is no cursor the server gave, and counting on
// from it would overflow.
constexpr std::int64_t Rank_Most = std::int64_t{1} << 53;
struct Cursor {
    int behind = -1;
    std::int64_t reached = 0, player = 0, rank = 1;
};

std::string Cursor_Text(const Db::Entry& e, std::int64_t next_rank) {
    return std::to_string(e.behind()) + "." + std::to_string(e.reached) + "." + Id_Text(e.player) + "." +
           std::to_string(next_rank);
}

template <class T>
bool Whole(std::string_view s, T& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

std::optional<Cursor> Read_Cursor(const std::string& s) {
    Cursor c;
    if (s.size() > 100) return std::nullopt;
    std::string_view parts[4];
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        const std::size_t dot = k < 3 ? s.find('.', at) : s.size();
        if (dot == std::string::npos) return std::nullopt;
        parts[k] = std::string_view(s).substr(at, dot - at);
        at = dot + 1;
    }
    if (!Whole(parts[0], c.behind) || !Whole(parts[1], c.reached) || !Parse_Id(parts[2], c.player) ||
        !Whole(parts[3], c.rank) || c.rank < 1 || c.rank > Rank_Most)
        return std::nullopt;
    return c;
}

json Entry_Json(const Db::Entry& e, std::int64_t rank, std::optional<std::int64_t> me) {
    json j{{"rank", rank},     {"player", Id_Text(e.player)},  {"name", e.name},
           {"stage", e.stage}, {"date", Time_Text(e.reached)}, {"replay", Id_Text(e.replay)}};
    if (me && *me == e.player) j["me"] = true;
    return j;
}

json Board_Head(bool weekly, Millis now) {
    json j{{"board", weekly ? "reached_stage_weekly" : "reached_stage"}};
    if (weekly) j["week"] = Date_Text(Week_Start(now));
    return j;
}

} // namespace

Answer Service::Board(const Request& r, bool weekly, std::optional<std::int64_t> me) {
    std::string error;
    const std::optional<int> limit = Limit(r, Page_Default, error);
    if (!limit) return Error_Answer(400, error);
    Cursor from;
    if (const auto it = r.query.find("after"); it != r.query.end()) {
        const std::optional<Cursor> c = Read_Cursor(it->second);
        if (!c) return Error_Answer(400, "after must be a cursor this server gave (a board's \"next\")");
        from = *c;
    }
    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::int64_t week = Board_Week(weekly, r.now);
    const std::vector<Db::Entry> page =
        Db::Entries_After(*db, week, from.behind, from.reached, from.player, *limit);
    json out = Board_Head(weekly, r.now);
    out["entries"] = json::array();
    std::int64_t rank = from.rank;
    for (const Db::Entry& e : page)
        out["entries"].push_back(Entry_Json(e, rank++, me));
    out["next"] =
        static_cast<int>(page.size()) == *limit ? json(Cursor_Text(page.back(), rank)) : json(nullptr);
    return Json_Answer(200, out);
}

Answer Service::Around_Me(const Request& r, bool weekly, std::int64_t me) {
    std::string error;
    const std::optional<int> limit = Limit(r, Around_Default, error);
    if (!limit) return Error_Answer(400, error);
    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::int64_t week = Board_Week(weekly, r.now);
    json out = Board_Head(weekly, r.now);
    out["rank"] = nullptr;
    out["entries"] = json::array();
    const std::optional<Db::Entry> mine = Db::Entry_Of(*db, week, me);
    if (!mine) return Json_Answer(200, out);
    const std::int64_t rank = Db::Rank_Of(*db, week, *mine);
    const int others = *limit - 1;
    const std::vector<Db::Entry> above =
        Db::Entries_Before(*db, week, mine->behind(), mine->reached, me, others);
    const std::vector<Db::Entry> below =
        Db::Entries_After(*db, week, mine->behind(), mine->reached, me, others);
    // Half above and half below; a side that runs out leaves its room to the other.
    int up = std::min<int>(static_cast<int>(above.size()), others / 2);
    const int down = std::min<int>(static_cast<int>(below.size()), others - up);
    up = std::min<int>(static_cast<int>(above.size()), others - down);
    for (int k = up - 1; k >= 0; --k)
        out["entries"].push_back(Entry_Json(above[static_cast<std::size_t>(k)], rank - 1 - k, me));
    out["entries"].push_back(Entry_Json(*mine, rank, me));
    for (int k = 0; k < down; ++k)
        out["entries"].push_back(Entry_Json(below[static_cast<std::size_t>(k)], rank + 1 + k, me));
    out["rank"] = rank;
    return Json_Answer(200, out);
}

Answer Service::Achievements(std::int64_t player) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    json list = json::array();
    for (const auto& [stage, when] : Db::Achievements(*db, player))
        list.push_back({{"stage", stage}, {"date", Time_Text(when)}});
    return Json_Answer(200, json{{"achievements", list}});
}

Answer Service::Replay(std::int64_t stage) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::optional<std::string> text = Db::Replay_Text(*db, stage);
    if (!text) return Error_Answer(404, "there is no such replay");
    Answer a;
    a.content_type = "text/plain; charset=utf-8";
    a.body = *text;
    return a;
}

} // namespace Server
