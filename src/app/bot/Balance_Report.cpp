// The balance report (see Balance_Report.h): counting, the curve's rules, and the two files. The chart
// is plain SVG written by hand, so that it shows in any browser and in the README without a plotting
// library; numbers are printed with snprintf (no floating-point to_chars on every platform we build for).
#include "app/bot/Balance_Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "base/Files.h"

namespace Bot {

namespace {

// A share of wins, not a percentage. Curve_Breaks judges by it and To_Svg draws its dashed line
// from it, but the legend's "neighbours - 15" is plain text and has to be changed by hand along
// with it.
constexpr double Wall_Points = 0.15;

// Rounds to the given decimals, so 19.6 with none becomes "20". SVG needs a point as the decimal
// mark, and snprintf takes that mark from the C locale, so the program has to keep a locale that
// writes a point.
std::string Num(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Only the text is rounded; the rules compare the exact rates. A rate of 0.949 therefore reads "95
// %" although it lies below 0.95.
std::string Percent(double rate) {
    return Num(rate * 100, 0) + " %";
}

} // namespace

// Turns and damage are summed over won and lost runs alike, while Win_Turns and Won_Turns take
// wins only. Won_Turns keeps the single values because Stars_Table needs ranks, which a sum cannot
// give. The cause is read only for a loss, where it must be a valid index into Losses.
void Stage_Stats::Add(const Stage_Outcome& o) {
    ++Runs;
    Turns += o.Turns;
    Damage += o.Damage;
    if (o.Win) {
        ++Wins;
        Win_Turns += o.Turns;
        Won_Turns.push_back(o.Turns);
    } else {
        ++Losses[static_cast<std::size_t>(o.Cause)];
    }
}

// The plain mean of the win rates on both sides of stage i, leaving out the stage itself, so that
// a bad stage does not pull down the mean it is held against. Neighbours are taken by position in
// the list, not by stage number, and a stage near either end simply has fewer of them.
double Neighbour_Mean(const std::vector<Stage_Stats>& stages, std::size_t i) {
    double sum = 0;
    int n = 0;
    for (int d = -Curve_Neighbours; d <= Curve_Neighbours; ++d) {
        // Signed, so that a step before the first stage gives a negative number that the next test
        // can reject; in size_t it would wrap to a huge index.
        const long j = static_cast<long>(i) + d;
        if (d == 0 || j < 0 || j >= static_cast<long>(stages.size())) continue;
        sum += stages[static_cast<std::size_t>(j)].Win_Rate();
        ++n;
    }
    // A list of one stage has no neighbours. No rate can be -1, so callers test for mean >= 0
    // before they use the result.
    return n > 0 ? sum / n : -1;
}

// Only "casual" is held to a band on the last stages; any other name gets the defaults of
// Curve_Aim.
Curve_Aim Aim_For(const std::string& skill) {
    Curve_Aim aim;
    if (skill == "casual") {
        aim.Last_Band = true;
        aim.Last_Min = 0.30;
        aim.Last_Max = 0.50;
    }
    return aim;
}

// The rules are tested independently, so one stage can give several breaks. They come out in the
// order of the stages, and within a stage in the order of the tests below.
std::vector<Curve_Break> Curve_Breaks(const Report& r) {
    std::vector<Curve_Break> out;
    const Curve_Aim aim = Aim_For(r.Skill);
    const double first_min = aim.First_Min, last_min = aim.Last_Min, last_max = aim.Last_Max;
    const std::size_t n = r.Stages.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Stage_Stats& s = r.Stages[i];
        const std::string name = "stage " + std::to_string(s.Stage + 1);
        if (i < static_cast<std::size_t>(Curve_Ends) && s.Win_Rate() < first_min)
            out.push_back({s.Stage, "first_stages",
                           name + " is won in " + Percent(s.Win_Rate()) + ", below " + Percent(first_min)});
        const double mean = Neighbour_Mean(r.Stages, i);
        // With neighbours at 0.90 and 0.70 the mean is 0.80, and a stage won in 0.60 is a wall
        // because it is under 0.65. The 1e-9 keeps a stage that lies exactly 15 points below from
        // being reported through floating-point rounding.
        if (mean >= 0 && s.Win_Rate() < mean - Wall_Points - 1e-9)
            out.push_back({s.Stage, "wall",
                           name + " is won in " + Percent(s.Win_Rate()) + ", its neighbours in " +
                               Percent(mean) + " on average"});
        // The list must be long enough for both ends to fit without sharing a stage. Adding
        // Curve_Ends to i, rather than taking it from n, keeps the unsigned numbers from wrapping:
        // with 100 stages and ends of ten, i from 90 to 99 passes.
        if (aim.Last_Band && n >= static_cast<std::size_t>(2 * Curve_Ends) && i + Curve_Ends >= n &&
            (s.Win_Rate() < last_min - 1e-9 || s.Win_Rate() > last_max + 1e-9))
            out.push_back({s.Stage, "last_stages",
                           name + " is won in " + Percent(s.Win_Rate()) + ", outside " + Percent(last_min) +
                               " to " + Percent(last_max)});
    }
    return out;
}

// Stages are counted from 0 in the structs and from 1 in the file; Read_Curve undoes the shift,
// and the key names used there must stay the same as here.
nlohmann::json To_Json(const Report& r) {
    using nlohmann::json;
    // Made as an array from the start, so that a report without stages writes [] and not null.
    json stages = json::array();
    for (const Stage_Stats& s : r.Stages) {
        // Each cause gets its key even when its count is 0, so every stage has the same set of
        // keys.
        json losses = json::object();
        for (int c = 0; c < Loss_Cause_Count; ++c)
            losses[Loss_Cause_Name(static_cast<Loss_Cause>(c))] = s.Losses[static_cast<std::size_t>(c)];
        // nlohmann makes an object of a braced list only when each entry is a pair that begins
        // with a string; an entry of another shape would turn the whole into an array. The mean of
        // won turns is 0 for a stage without a win, which avoids a division by zero.
        stages.push_back({{"stage", s.Stage + 1},
                          {"runs", s.Runs},
                          {"wins", s.Wins},
                          {"win_rate", s.Win_Rate()},
                          {"mean_turns", s.Mean_Turns()},
                          {"mean_turns_won", s.Wins > 0 ? static_cast<double>(s.Win_Turns) / s.Wins : 0.0},
                          {"mean_damage", s.Mean_Damage()},
                          {"losses", losses}});
    }
    json breaks = json::array();
    for (const Curve_Break& b : Curve_Breaks(r))
        breaks.push_back({{"stage", b.Stage + 1}, {"rule", b.Rule}, {"text", b.Text}});
    // The runs really counted, summed over the stages, as opposed to runs_per_stage, which is
    // copied from the report.
    std::int64_t runs = 0;
    for (const Stage_Stats& s : r.Stages)
        runs += s.Runs;
    json beside = json::array();
    for (const Other_Curve& c : r.Beside) {
        json walls = json::array(), rates = json::array();
        Report other;
        other.Stages = c.Stages;
        for (const Curve_Break& b : Curve_Breaks(other))
            if (b.Rule == "wall")
                walls.push_back({{"stage", b.Stage + 1}, {"rule", b.Rule}, {"text", b.Text}});
        for (const Stage_Stats& s : c.Stages)
            rates.push_back(
                {{"stage", s.Stage + 1}, {"runs", s.Runs}, {"wins", s.Wins}, {"win_rate", s.Win_Rate()}});
        beside.push_back({{"skill", c.Skill},
                          {"seed", c.Seed},
                          {"runs_per_stage", c.Runs},
                          {"curve_breaks", walls},
                          {"stages", rates}});
    }
    return {{"skill", r.Skill},
            {"beside", beside},
            {"seed", r.Seed},
            {"runs_per_stage", r.Runs},
            {"stages_played", runs},
            {"seconds", r.Seconds},
            {"game_seconds", r.Game_Time},
            {"stages_per_second", r.Seconds > 0 ? static_cast<double>(runs) / r.Seconds : 0.0},
            {"curve_breaks", breaks},
            {"stages", stages}};
}

// Elements are painted in the order they are added, later ones on top: background, target bands,
// grid, bars, then the lines and dots. Moving a block changes what covers what.
std::string To_Svg(const Report& r) {
    const double W = 1200, H = 520, left = 64, right = 64, top = 64, bottom = 64;
    // The plot inside the margins is 1072 by 392 pixels.
    const double pw = W - left - right, ph = H - top - bottom;
    const std::size_t n = r.Stages.size();
    // Starting at 10 keeps the turns axis from having no height, which would make y_turns divide
    // by zero.
    double max_turns = 10;
    for (const Stage_Stats& s : r.Stages)
        max_turns = std::max(max_turns, s.Mean_Turns());
    // Rounded up to a full ten, so a highest mean of 23.4 gives an axis that ends at 30.
    max_turns = std::ceil(max_turns / 10) * 10;
    // The width of one stage's column. Without stages it falls back to the whole plot instead of
    // dividing by zero.
    const double step = n > 0 ? pw / static_cast<double>(n) : pw;
    // The middle of the column: with 100 stages a column is 10.72 wide and the first point lies at
    // 69.36.
    auto x = [&](std::size_t i) { return left + step * (static_cast<double>(i) + 0.5); };
    // SVG's y grows downwards, hence the 1 - rate: a rate of 1 lies at 64, 0.5 at 260 and 0 at
    // 456.
    auto y_rate = [&](double rate) { return top + ph * (1 - rate); };
    auto y_turns = [&](double t) { return top + ph * (1 - t / max_turns); };

    std::string svg;
    auto add = [&svg](const std::string& s) { svg += s + "\n"; };
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(W, 0) + "\" height=\"" + Num(H, 0) +
        "\" viewBox=\"0 0 " + Num(W, 0) + " " + Num(H, 0) + "\" font-family=\"DejaVu Sans, sans-serif\">");
    add("<rect width=\"100%\" height=\"100%\" fill=\"#15171e\"/>");
    add("<text x=\"" + Num(left, 0) +
        "\" y=\"30\" fill=\"#f2f2f2\" font-size=\"18\">Win rate and mean turns "
        "by stage</text>");
    add("<text x=\"" + Num(left, 0) + "\" y=\"50\" fill=\"#9aa0ad\" font-size=\"12\">" +
        std::to_string(r.Runs) + " runs per stage, seed " + std::to_string(r.Seed) +
        "; the bands are the targets for the first and last ten stages; red: a break of the curve</text>");

    // Target bands: the first stages at 95 % and more, the last ones (for the casual player) from 30 % to
    // 50 %.
    const Curve_Aim aim = Aim_For(r.Skill);
    const double first_min = aim.First_Min, last_min = aim.Last_Min, last_max = aim.Last_Max;
    if (n > 0) {
        // A report shorter than the end group gets a band only as wide as its stages.
        const std::size_t first = std::min<std::size_t>(n, Curve_Ends);
        // A rect starts at its upper edge, so y comes from the higher rate and the height is the
        // difference of the two: from 0.95 to 1 that is 19.6 pixels.
        add("<rect x=\"" + Num(left) + "\" y=\"" + Num(y_rate(1)) + "\" width=\"" + Num(step * first) +
            "\" height=\"" + Num(y_rate(first_min) - y_rate(1)) + "\" fill=\"#2e7d32\" opacity=\"0.35\"/>");
        // The same condition as in Curve_Breaks, so the band is drawn exactly when its rule
        // applies; it also keeps n - Curve_Ends from wrapping below zero.
        if (aim.Last_Band && n >= static_cast<std::size_t>(2 * Curve_Ends))
            add("<rect x=\"" + Num(left + step * (n - Curve_Ends)) + "\" y=\"" + Num(y_rate(last_max)) +
                "\" width=\"" + Num(step * Curve_Ends) + "\" height=\"" +
                Num(y_rate(last_min) - y_rate(last_max)) + "\" fill=\"#2e7d32\" opacity=\"0.35\"/>");
    }
    // Grid and both axes' labels.
    for (int p = 0; p <= 100; p += 25) {
        const double y = y_rate(p / 100.0);
        add("<line x1=\"" + Num(left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(left + pw) + "\" y2=\"" +
            Num(y) + "\" stroke=\"#2c303b\"/>");
        add("<text x=\"" + Num(left - 8) + "\" y=\"" + Num(y + 4) +
            "\" fill=\"#6fa8ff\" font-size=\"12\" text-anchor=\"end\">" + std::to_string(p) + " %</text>");
        // The turns axis shares the grid lines of the rates, so its labels are quarters of
        // max_turns, rounded to whole turns: on an axis to 30 the 25 % line stands for 7.5 and
        // reads 8.
        add("<text x=\"" + Num(left + pw + 8) + "\" y=\"" + Num(y + 4) +
            "\" fill=\"#c9a45c\" font-size=\"12\">" + Num(max_turns * p / 100.0, 0) + "</text>");
    }
    // Thins the labels so that they do not run into each other on a long curve.
    const std::size_t tick = n <= 30 ? 1 : n <= 100 ? 5 : 10;
    for (std::size_t i = 0; i < n; ++i) {
        const int stage = r.Stages[i].Stage + 1;
        // Goes by the stage's number, not its position, and lets the first column through
        // regardless: 100 stages from stage 1 are labelled 1, 5, 10 and so on.
        if (stage % static_cast<int>(tick) != 0 && i != 0) continue;
        add("<text x=\"" + Num(x(i)) + "\" y=\"" + Num(top + ph + 18) +
            "\" fill=\"#9aa0ad\" font-size=\"11\" text-anchor=\"middle\">" + std::to_string(stage) +
            "</text>");
    }
    add("<text x=\"" + Num(left + pw / 2) + "\" y=\"" + Num(H - 18) +
        "\" fill=\"#9aa0ad\" font-size=\"12\" text-anchor=\"middle\">stage</text>");
    add("<text x=\"16\" y=\"" + Num(top + ph / 2) +
        "\" fill=\"#6fa8ff\" font-size=\"12\" transform=\"rotate(-90 16 " + Num(top + ph / 2) +
        ")\" text-anchor=\"middle\">win rate</text>");
    add("<text x=\"" + Num(W - 14) + "\" y=\"" + Num(top + ph / 2) +
        "\" fill=\"#c9a45c\" font-size=\"12\" transform=\"rotate(90 " + Num(W - 14) + " " +
        Num(top + ph / 2) + ")\" text-anchor=\"middle\">mean turns</text>");

    // Mean turns as bars behind the line.
    for (std::size_t i = 0; i < n; ++i) {
        const double y = y_turns(r.Stages[i].Mean_Turns());
        // The bar takes 0.7 of the column, centred on x(i), and reaches from the mean down to the
        // base line.
        add("<rect x=\"" + Num(x(i) - step * 0.35) + "\" y=\"" + Num(y) + "\" width=\"" + Num(step * 0.7) +
            "\" height=\"" + Num(top + ph - y) + "\" fill=\"#c9a45c\" opacity=\"0.45\"/>");
    }
    // The neighbours' mean less 15 points: a stage under this dashed line is a wall.
    std::string floor_line, rate_line;
    for (std::size_t i = 0; i < n; ++i) {
        const double mean = Neighbour_Mean(r.Stages, i);
        // A lone stage has no mean and adds no point. The floor stops at 0, since a mean of 0.10
        // would otherwise put the line below the plot.
        if (mean >= 0)
            floor_line += (floor_line.empty() ? "" : " ") + Num(x(i)) + "," +
                          Num(y_rate(std::max(0.0, mean - Wall_Points)));
        rate_line += (rate_line.empty() ? "" : " ") + Num(x(i)) + "," + Num(y_rate(r.Stages[i].Win_Rate()));
    }
    if (!floor_line.empty())
        add("<polyline points=\"" + floor_line +
            "\" fill=\"none\" stroke=\"#8a8f9c\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>");
    add("<polyline points=\"" + rate_line + "\" fill=\"none\" stroke=\"#6fa8ff\" stroke-width=\"2\"/>");
    // A break names a stage and not a position, so it is matched by number. Whichever rule was
    // broken, the dot is the same; the rule and its text are in the JSON.
    std::vector<bool> broken(n, false);
    for (const Curve_Break& b : Curve_Breaks(r))
        for (std::size_t i = 0; i < n; ++i)
            if (r.Stages[i].Stage == b.Stage) broken[i] = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Stage_Stats& s = r.Stages[i];
        add("<circle cx=\"" + Num(x(i)) + "\" cy=\"" + Num(y_rate(s.Win_Rate())) + "\" r=\"" +
            (broken[i] ? "4.5" : "2.5") + "\" fill=\"" + (broken[i] ? "#ff4f4f" : "#6fa8ff") +
            "\"><title>stage " + std::to_string(s.Stage + 1) + ": won " + std::to_string(s.Wins) + " of " +
            std::to_string(s.Runs) + ", " + Num(s.Mean_Turns()) + " turns</title></circle>");
    }
    // The other players' curves, stage by stage where the report has the stage.
    static constexpr const char* Other_Colours[] = {"#e47cf2", "#7bd88f", "#ff9f43"};
    for (std::size_t k = 0; k < r.Beside.size(); ++k) {
        // The colours repeat from the fourth curve on.
        const char* colour = Other_Colours[k % 3];
        std::string line;
        // Matched by stage number, because the other report may cover other stages or start
        // elsewhere; stages that this report lacks are left out.
        for (const Stage_Stats& o : r.Beside[k].Stages)
            for (std::size_t i = 0; i < n; ++i)
                if (r.Stages[i].Stage == o.Stage) {
                    if (!line.empty()) line += ' ';
                    line += Num(x(i));
                    line += ',';
                    line += Num(y_rate(o.Win_Rate()));
                }
        add("<polyline points=\"" + line + "\" fill=\"none\" stroke=\"" + colour +
            "\" stroke-width=\"2\" opacity=\"0.9\"/>");
        // The legend rows of the other curves stack upwards from the main one at y 54: the first
        // at 36, the second at 18.
        const double oy = top - 10 - 18.0 * static_cast<double>(k + 1);
        add("<line x1=\"" + Num(left + pw - 330) + "\" y1=\"" + Num(oy) + "\" x2=\"" + Num(left + pw - 310) +
            "\" y2=\"" + Num(oy) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>");
        add("<text x=\"" + Num(left + pw - 305) + "\" y=\"" + Num(oy + 4) +
            "\" fill=\"#f2f2f2\" font-size=\"12\">" + r.Beside[k].Skill + ", " +
            std::to_string(r.Beside[k].Runs) + " runs per stage</text>");
    }
    // Legend.
    const double ly = top - 10;
    add("<line x1=\"" + Num(left + pw - 330) + "\" y1=\"" + Num(ly) + "\" x2=\"" + Num(left + pw - 310) +
        "\" y2=\"" + Num(ly) + "\" stroke=\"#6fa8ff\" stroke-width=\"2\"/>");
    // With other curves beside it, the main line has to be told apart by its skill; alone, it is
    // named for what it shows.
    add("<text x=\"" + Num(left + pw - 305) + "\" y=\"" + Num(ly + 4) +
        "\" fill=\"#f2f2f2\" font-size=\"12\">" + (r.Beside.empty() ? std::string("win rate") : r.Skill) +
        "</text>");
    add("<rect x=\"" + Num(left + pw - 240) + "\" y=\"" + Num(ly - 6) +
        "\" width=\"12\" height=\"12\" fill=\"#c9a45c\" opacity=\"0.6\"/>");
    add("<text x=\"" + Num(left + pw - 224) + "\" y=\"" + Num(ly + 4) +
        "\" fill=\"#f2f2f2\" font-size=\"12\">mean turns</text>");
    add("<line x1=\"" + Num(left + pw - 140) + "\" y1=\"" + Num(ly) + "\" x2=\"" + Num(left + pw - 120) +
        "\" y2=\"" + Num(ly) + "\" stroke=\"#8a8f9c\" stroke-dasharray=\"4 3\"/>");
    add("<text x=\"" + Num(left + pw - 115) + "\" y=\"" + Num(ly + 4) +
        "\" fill=\"#f2f2f2\" font-size=\"12\">neighbours - 15</text>");
    add("</svg>");
    return svg;
}

// Reads back a file in the form To_Json writes. Only the stage, runs and wins of each stage are
// filled in, enough for win rates and walls; turns, damage and losses are not, so such stages
// cannot serve for Stars_Table.
Other_Curve Read_Curve(const std::string& file) {
    std::string error;
    const std::optional<std::string> text = host::Read_File(file, 64 << 20, &error);
    // No text and no error is taken to mean that the file does not exist, so the message is made
    // here.
    if (!text) throw std::runtime_error(error.empty() ? "there is no " + file : error);
    Other_Curve c;
    try {
        const nlohmann::json j = nlohmann::json::parse(*text);
        // The skill may be missing and then counts as "expert"; the keys read with at() are
        // required, and a missing one throws.
        c.Skill = j.value("skill", std::string("expert"));
        c.Seed = j.at("seed").get<std::uint64_t>();
        c.Runs = j.at("runs_per_stage").get<int>();
        for (const nlohmann::json& st : j.at("stages")) {
            Stage_Stats s;
            s.Stage = st.at("stage").get<int>() - 1;
            s.Runs = st.at("runs").get<int>();
            s.Wins = st.at("wins").get<int>();
            c.Stages.push_back(s);
        }
    } catch (const nlohmann::json::exception& e) {
        // Text that is not JSON, a missing key and a wrong type all end here, so the caller gets
        // one kind of exception, with the file's name in it.
        throw std::runtime_error(file + " is not a balance report: " + e.what());
    }
    return c;
}

std::string Stars_Table(const Report& r) {
    std::string out = "Stage\tThree_Stars\tTwo_Stars\tNote\n";
    for (const Stage_Stats& s : r.Stages) {
        // Both limits are ranks among the won runs, so a stage without a win has nothing to take
        // them from. The whole table is given up, not just this row.
        if (s.Won_Turns.empty())
            throw std::runtime_error("stage " + std::to_string(s.Stage + 1) +
                                     " was never won: it has no stars");
        // Sorted in a copy, as the report is const; the order also gives the note its fewest and
        // most turns at the two ends.
        std::vector<int> turns = s.Won_Turns;
        std::sort(turns.begin(), turns.end());
        const auto rank = [&turns](int percent) { // nearest rank: the smallest value at or past the share
            const std::size_t n = turns.size();
            // The + 99 rounds the division up. With 7 wins, 50 percent gives 449 / 100 = 4, the
            // fourth smallest value, and 90 percent gives 729 / 100 = 7, the largest.
            const std::size_t k = (n * static_cast<std::size_t>(percent) + 99) / 100;
            return turns[std::max<std::size_t>(k, 1) - 1];
        };
        // Half of the won runs were at least as quick as three stars ask, and nine in ten as two
        // stars ask. Two stars get at least one turn more, so the limits stay apart even if all
        // wins took 12 turns: 12 and 13.
        const int three = rank(50), two = std::max(rank(90), three + 1);
        out += std::to_string(s.Stage + 1) + "\t" + std::to_string(three) + "\t" + std::to_string(two) +
               "\t" + r.Skill + " bot, seed " + std::to_string(r.Seed) + ": " + std::to_string(s.Wins) +
               " of " + std::to_string(s.Runs) + " runs won, in " + std::to_string(turns.front()) + " to " +
               std::to_string(turns.back()) + " turns\n";
    }
    return out;
}

void Write_Report(const Report& r, const std::string& dir) {
    std::error_code ec;
    // A directory that is already there is no error, so a report can be written over an earlier
    // one.
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot make " + dir + ": " + ec.message());
    const std::filesystem::path base(dir);
    // The list builds both texts before the first write, so a failure while building them leaves
    // the files on disk as they were. The writes then go one by one: if the chart's fails, the new
    // JSON is already in place.
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"balance.json", To_Json(r).dump(2) + "\n"},
          {"balance.svg", To_Svg(r)}}) {
        const host::File_Result w = host::Write_File_Atomic(base / name, text);
        if (!w.ok) throw std::runtime_error(w.error);
    }
}

} // namespace Bot
