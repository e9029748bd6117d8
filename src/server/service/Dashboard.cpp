// The team's dashboard: per stage, the players who reached it (their best is at least that stage), the
// accepted wins and losses and the median turns of the wins, from the counts the server keeps as it takes
// stages in; the events by token and stage; and the players' win rate drawn beside the casual bot's
// curve from the balance report. The page is drawn here as HTML with an inline SVG: it needs no script.
#include <cmath>
#include <cstdio>
#include <map>

#include "server/service/Service.h"

namespace Server {

using nlohmann::json;

namespace {

// One stage's tallies. In Dashboard, reached first holds the players whose best is exactly this
// stage and becomes the count of this stage or later after the backward pass. The counts in
// win_turns add up to wins, which Median relies on.
struct Stage_Row {
    std::int64_t reached = 0, wins = 0, losses = 0;
    std::map<int, std::int64_t> win_turns; // turns -> wins that took them
};

// Walks the turns in ascending order until the running count covers half of the total. An even
// total gives the lower middle: with 10 turns twice, 12 once and 15 once, the total is 4 and the
// first step already has 2 * 2 >= 4, so the answer is 10.
std::optional<int> Median(const std::map<int, std::int64_t>& histogram, std::int64_t total) {
    if (total == 0) return std::nullopt;
    std::int64_t seen = 0;
    for (const auto& [turns, n] : histogram) {
        seen += n;
        if (2 * seen >= total) return turns;
    }
    // Reached only when the histogram holds less than half of the total. Dashboard adds the same
    // plays to wins and to win_turns, so its calls return from the loop.
    return std::nullopt;
}

// The bot's win rate by stage, from the balance report's own stages (its "skill" says whose).
std::map<int, double> Bot_Curve(const std::string& balance, std::string& skill) {
    std::map<int, double> out;
    // With exceptions off, unreadable text gives a discarded value, which is no object. The curve
    // is then empty and skill is left as the caller set it.
    const json b = json::parse(balance, nullptr, false);
    if (!b.is_object() || !b.contains("stages") || !b["stages"].is_array()) return out;
    skill = b.value("skill", "");
    // An entry without a whole stage and a numeric rate is skipped, and a stage listed twice keeps
    // its last rate. Stages are not bounded here: Dashboard only looks up those from 1 to its own
    // count.
    for (const json& s : b["stages"])
        if (s.is_object() && s.contains("stage") && s["stage"].is_number_integer() &&
            s.contains("win_rate") && s["win_rate"].is_number())
            out[s["stage"].get<int>()] = s["win_rate"].get<double>();
    return out;
}

// Works one source character at a time, so the ampersand that begins a replacement is not escaped
// again. The result fits element text and double-quoted attributes; a single quote passes
// unchanged.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == '<'   ? "&lt;"
               : c == '>' ? "&gt;"
               : c == '&' ? "&amp;"
               : c == '"' ? "&quot;"
                          : std::string(1, c);
    return out;
}

// Rounds as printf does: 25.6 with 0 decimals gives "26". Text that outgrows the buffer would be
// cut, not overflow it.
std::string Number(double v, int decimals) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// Lines through the points (stage, rate) over the chart's frame, broken where a stage has no point (a
// line across stages nobody played would claim rates nobody saw); with `dots`, every point is marked too.
std::string Curve(const std::vector<std::pair<int, double>>& points, int stages, const char* colour, double w,
                  double h, double left, double top, bool dots) {
    std::string out, line;
    int last = -1;
    // Each point in line ends with one space, so the first and last space differ only from two
    // points on. An empty run or a lone point therefore draws no line; a lone point shows only
    // through its dot.
    const auto flush = [&] {
        if (line.find(' ') != line.rfind(' '))
            out += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                   "\" stroke-width=\"2\" points=\"" + line + "\"/>";
        line.clear();
    };
    for (const auto& [stage, rate] : points) {
        // Stage 1 lies on the left edge and the last stage on the right one; the max keeps a
        // one-stage chart from dividing by zero. The vertical axis is flipped, as SVG counts
        // downwards: with top 20 and height 260, a rate of 0.75 lies at 20 + 65 = 85.
        const std::string x = Number(left + (stage - 1) * w / std::max(1, stages - 1), 1);
        const std::string y = Number(top + (1 - rate) * h, 1);
        // Points must come in ascending stage order. For stages 3, 4 and 6, the run 3-4 is written
        // out before 6 starts a new one.
        if (stage != last + 1) flush();
        line += x + "," + y + " ";
        if (dots)
            out +=
                "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"3.5\" fill=\"" + std::string(colour) + "\"/>";
        last = stage;
    }
    // The last run has no gap after it to write it out.
    flush();
    return out;
}

// Draws from the very JSON that Dashboard builds and reads its keys without checking that they
// exist, so a key renamed or dropped there must change here too. Null rates and medians are
// expected and handled.
std::string Page(const json& d) {
    const int stages = d["stage_count"].get<int>();
    const double W = 900, H = 260, L = 50, T = 20;
    std::vector<std::pair<int, double>> players, bot;
    // Starting at 1 keeps the bar heights from dividing by zero when nobody has reached a stage.
    std::int64_t most_reached = 1;
    for (const json& s : d["stages"]) {
        if (!s["win_rate"].is_null())
            players.emplace_back(s["stage"].get<int>(), s["win_rate"].get<double>());
        if (!s["bot_win_rate"].is_null())
            bot.emplace_back(s["stage"].get<int>(), s["bot_win_rate"].get<double>());
        most_reached = std::max(most_reached, s["reached"].get<std::int64_t>());
    }
    std::string svg = "<svg viewBox=\"0 0 980 " + Number(H + 60, 0) +
                      "\" width=\"980\" role=\"img\" "
                      "aria-label=\"Win rate by stage\">";
    svg += "<rect x=\"" + Number(L, 0) + "\" y=\"" + Number(T, 0) + "\" width=\"" + Number(W, 0) +
           "\" height=\"" + Number(H, 0) + "\" fill=\"#fafafa\" stroke=\"#ccc\"/>";
    // Five grid lines from 100% down to 0%, on the same scale as Curve: k = 1 lies at 20 + 260 / 4
    // = 85 and is labelled 75%.
    for (int k = 0; k <= 4; ++k) {
        const double y = T + H * k / 4;
        svg += "<line x1=\"" + Number(L, 0) + "\" x2=\"" + Number(L + W, 0) + "\" y1=\"" + Number(y, 1) +
               "\" y2=\"" + Number(y, 1) + "\" stroke=\"#e4e4e4\"/><text x=\"" + Number(L - 6, 0) +
               "\" y=\"" + Number(y + 4, 1) + "\" text-anchor=\"end\" font-size=\"11\">" +
               std::to_string(100 - 25 * k) + "%</text>";
    }
    // The players who reached each stage, as bars behind the lines (their own scale: the most is the top).
    for (const json& s : d["stages"]) {
        const std::int64_t n = s["reached"].get<std::int64_t>();
        if (n == 0) continue;
        // Each stage has an equal slot of the width: with 100 stages a slot is 9 wide and its bar
        // 8.5, leaving a thin gap. The minimum width of 1 keeps bars visible when there are very
        // many stages.
        const double bw = W / stages;
        const double bh = H * static_cast<double>(n) / static_cast<double>(most_reached);
        svg += "<rect x=\"" + Number(L + (s["stage"].get<int>() - 1) * bw, 1) + "\" y=\"" +
               Number(T + H - bh, 1) + "\" width=\"" + Number(std::max(1.0, bw - 0.5), 1) + "\" height=\"" +
               Number(bh, 1) + "\" fill=\"#cfe3f7\"/>";
    }
    // SVG paints in document order, so the players' line and dots lie over the bot's line, and
    // both over the bars.
    svg += Curve(bot, stages, "#e07b00", W, H, L, T, false) +
           Curve(players, stages, "#1f5fa8", W, H, L, T, true);
    // Up to 50 stages the labels run 1, 6, 11 and so on; beyond that 1, 21, 41. They use Curve's
    // horizontal formula, so a label stands under its stage's point.
    for (int s = 1; s <= stages; s += stages > 50 ? 20 : 5)
        svg += "<text x=\"" + Number(L + (s - 1) * W / std::max(1, stages - 1), 1) + "\" y=\"" +
               Number(T + H + 16, 0) + "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(s) +
               "</text>";
    svg += "<text x=\"" + Number(L + W / 2, 0) + "\" y=\"" + Number(T + H + 34, 0) +
           "\" text-anchor=\"middle\" font-size=\"12\">stage</text></svg>";

    std::string rows;
    for (const json& s : d["stages"]) {
        // A stage without accepted plays gets no row, even if its bar is drawn. A row can still
        // lack a median, when the stage has only losses.
        if (s["wins"].get<std::int64_t>() == 0 && s["losses"].get<std::int64_t>() == 0) continue;
        rows += "<tr><td>" + std::to_string(s["stage"].get<int>()) + "</td><td>" +
                std::to_string(s["reached"].get<std::int64_t>()) + "</td><td>" +
                std::to_string(s["wins"].get<std::int64_t>()) + "</td><td>" +
                std::to_string(s["losses"].get<std::int64_t>()) + "</td><td>" +
                (s["win_rate"].is_null() ? "" : Number(100 * s["win_rate"].get<double>(), 0) + "%") +
                "</td><td>" +
                (s["bot_win_rate"].is_null() ? "" : Number(100 * s["bot_win_rate"].get<double>(), 0) + "%") +
                "</td><td>" +
                (s["median_turns"].is_null() ? "" : std::to_string(s["median_turns"].get<int>())) +
                "</td></tr>";
    }
    std::string events;
    // A stage of 0 or less leaves its cell blank. The token is text from the database, so it goes
    // through Escape.
    for (const json& e : d["events"])
        events += "<tr><td>" + Escape(e["token"].get<std::string>()) + "</td><td>" +
                  (e["stage"].get<int>() > 0 ? std::to_string(e["stage"].get<int>()) : "") + "</td><td>" +
                  std::to_string(e["events"].get<std::int64_t>()) + "</td></tr>";
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>shapefall: "
           "dashboard</title>"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>"
           "body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse;margin-top:"
           "12px}"
           "td,th{border:1px solid #ddd;padding:3px 8px;text-align:right}th{background:#f2f2f2}"
           ".key span{display:inline-block;width:14px;height:4px;margin:0 6px 3px 16px}</style></head><body>"
           "<h1>shapefall: the players' stages</h1><p>" +
           std::to_string(d["players"].get<std::int64_t>()) +
           " players. Every number comes from stages the server played back and accepted.</p>"
           "<p class=\"key\"><span style=\"background:#1f5fa8\"></span>players' win rate"
           "<span style=\"background:#e07b00\"></span>the " +
           Escape(d["bot_skill"].get<std::string>()) +
           " bot's win rate<span style=\"background:#cfe3f7;height:10px\"></span>players who reached the "
           "stage (the tallest bar: " +
           std::to_string(most_reached) + ")</p>" + svg +
           "<h2>The stages played</h2><table><tr><th>stage</th><th>players who reached "
           "it</th><th>wins</th><th>losses</th>"
           "<th>win rate</th><th>bot</th><th>median turns of a win</th></tr>" +
           rows + "</table><h2>Events</h2><table><tr><th>token</th><th>stage</th><th>events</th></tr>" +
           events + "</table></body></html>";
}

} // namespace

// Gathers the numbers once into data and either returns them as JSON or passes them to Page, so
// both forms show the same figures.
Answer Service::Dashboard(bool page) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    const int stages = m_Setup.tables.Stages();
    // Stage s sits at index s and index 0 stays unused. The backward pass below reads one place
    // above the stage it fills.
    std::vector<Stage_Row> by(static_cast<std::size_t>(stages) + 2);
    for (const Db::Play_Count& p : Db::Play_Counts(*db)) {
        // A stage outside the current tables has no row here, and indexing with it could run past
        // the vector.
        if (p.stage < 1 || p.stage > stages) continue;
        // Plays are added, not assigned, because one stage can come in several rows, such as one
        // per number of turns.
        Stage_Row& row = by[static_cast<std::size_t>(p.stage)];
        (p.won ? row.wins : row.losses) += p.plays;
        if (p.won) row.win_turns[p.turns] += p.plays;
    }
    // Sets the exact bests first; the loop after it then adds from the last stage down, so each
    // step reads a finished sum. Bests of 5, 3 and 2 players at stages 1 to 3 become 10, 5 and 2.
    // Going upwards would add only the next stage's own count.
    for (const auto& [stage, players] : Db::Board_Counts(*db, Db::All_Time))
        if (stage >= 1 && stage <= stages) by[static_cast<std::size_t>(stage)].reached = players;
    // Reached: a best of that stage or a later one.
    for (int s = stages - 1; s >= 1; --s)
        by[static_cast<std::size_t>(s)].reached += by[static_cast<std::size_t>(s) + 1].reached;

    // Stays empty when the balance report cannot be read; the dashboard is then built without a
    // bot curve.
    std::string skill;
    const std::map<int, double> bot = Bot_Curve(m_Setup.balance_json, skill);
    json list = json::array();
    for (int s = 1; s <= stages; ++s) {
        const Stage_Row& row = by[static_cast<std::size_t>(s)];
        // With no plays the rate is null, not 0: a 0 would be drawn as a stage where everyone
        // lost, while null leaves a gap in the curve.
        const std::int64_t plays = row.wins + row.losses;
        const std::optional<int> median = Median(row.win_turns, row.wins);
        const auto b = bot.find(s);
        list.push_back(
            {{"stage", s},
             {"reached", row.reached},
             {"wins", row.wins},
             {"losses", row.losses},
             {"win_rate", plays ? json(static_cast<double>(row.wins) / static_cast<double>(plays)) : json()},
             {"median_turns", median ? json(*median) : json()},
             {"bot_win_rate", b != bot.end() ? json(b->second) : json()}});
    }
    json events = json::array();
    for (const Db::Event_Count& e : Db::Event_Counts(*db))
        events.push_back({{"token", e.token}, {"stage", e.stage}, {"events", e.events}});
    const json data{{"players", Db::Player_Count(*db)},
                    {"stage_count", stages},
                    {"bot_skill", skill},
                    {"stages", list},
                    {"events", events}};
    if (!page) return Json_Answer(200, data);
    Answer a;
    a.content_type = "text/html; charset=utf-8";
    a.body = Page(data);
    return a;
}

} // namespace Server
