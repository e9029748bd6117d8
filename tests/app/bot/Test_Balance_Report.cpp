// The balance report: the curve's rules on made-up win rates, what balance.json holds per stage, and
// a chart with one point per stage and the breaks in red.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/bot/Balance_Report.h"
#include "support/Temp_Dir.h"

namespace {

// A casual player's report whose stage i is won in rates[i] of 100 runs.
Bot::Report Report_Of(const std::vector<double>& rates, const char* skill = "casual") {
    Bot::Report r;
    r.Skill = skill;
    r.Runs = 100;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        Bot::Stage_Stats s;
        s.Stage = static_cast<int>(i);
        s.Runs = 100;
        s.Wins = static_cast<int>(rates[i] * 100 + 0.5);
        r.Stages.push_back(s);
    }
    return r;
}

struct Breaks_Case {
    const char* name;
    std::vector<double> rates;
    std::vector<std::pair<int, std::string>> expected; // (stage from 0, rule)
};

std::vector<double> Curve(int n, double first, double last) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + (last - first) * i / (n - 1));
    return v;
}

std::vector<double> With(std::vector<double> v, std::size_t i, double rate) {
    v[i] = rate;
    return v;
}

// Thirty stages: ten at 98 %, then a gentle slope to 30 % over the last ten.
std::vector<double> Good_Curve() {
    std::vector<double> v(10, 0.98);
    for (double r : Curve(10, 0.92, 0.42))
        v.push_back(r);
    for (double r : Curve(10, 0.38, 0.30))
        v.push_back(r);
    return v;
}

class Breaks_Table : public ::testing::TestWithParam<Breaks_Case> {};

TEST_P(Breaks_Table, TheCurvesRulesFindTheirStages) {
    const Breaks_Case& c = GetParam();
    std::vector<std::pair<int, std::string>> got;
    for (const Bot::Curve_Break& b : Bot::Curve_Breaks(Report_Of(c.rates)))
        got.emplace_back(b.Stage, b.Rule);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Balance_Report, Breaks_Table,
    ::testing::Values(Breaks_Case{"SmoothCurvePasses", Good_Curve(), {}},
                      // Stage 16 at 40 % among neighbours at about 64 % is a wall.
                      Breaks_Case{"OneWall", With(Good_Curve(), 15, 0.40), {{15, "wall"}}},
                      // Exactly 15 points under the neighbours' mean is still allowed.
                      Breaks_Case{"FifteenPointsIsNoWall", With(std::vector<double>(12, 0.96), 11, 0.81), {}},
                      Breaks_Case{"EarlyStageTooHard", With(Good_Curve(), 2, 0.90), {{2, "first_stages"}}},
                      // The first stage has neighbours on one side only: stages 2 to 6.
                      Breaks_Case{"FirstStageAgainstItsRightNeighbours",
                                  With(std::vector<double>(12, 1.0), 0, 0.80),
                                  {{0, "first_stages"}, {0, "wall"}}},
                      Breaks_Case{"LastStagesTooEasy",
                                  With(With(Good_Curve(), 28, 0.55), 29, 0.55),
                                  {{28, "last_stages"}, {29, "last_stages"}}},
                      // 50 % is still inside the band.
                      Breaks_Case{"HalfOfTheLastRunsIsInTheBand", With(Good_Curve(), 29, 0.50), {}},
                      Breaks_Case{"LastStagesTooHard", With(Good_Curve(), 29, 0.18), {{29, "last_stages"}}}),
    [](const ::testing::TestParamInfo<Breaks_Case>& info) { return std::string(info.param.name); });

// The tables are tuned for the casual player: another skill's curve ends where it ends, but its first
// stages and its walls are held to the same rules.
TEST(Balance_Report, OnlyTheCasualCurveHasABandForTheLastStages) {
    const std::vector<double> easy_end = With(With(Good_Curve(), 28, 0.70), 29, 0.70);
    for (const char* skill : {"expert", "novice"}) {
        SCOPED_TRACE(skill);
        EXPECT_TRUE(Bot::Curve_Breaks(Report_Of(easy_end, skill)).empty());
        std::vector<std::string> rules;
        for (const Bot::Curve_Break& b :
             Bot::Curve_Breaks(Report_Of(With(With(easy_end, 1, 0.90), 20, 0.10), skill)))
            rules.push_back(b.Rule);
        EXPECT_EQ(rules, (std::vector<std::string>{"first_stages", "wall"}));
    }
    EXPECT_EQ(Bot::Curve_Breaks(Report_Of(easy_end, "casual")).size(), 2u);
    // The chart draws the bands it holds the curve to: the first stages' alone, or both.
    auto bands = [](const std::string& svg) {
        std::size_t count = 0;
        for (std::size_t at = svg.find("#2e7d32"); at != std::string::npos; at = svg.find("#2e7d32", at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(bands(Bot::To_Svg(Report_Of(easy_end, "expert"))), 1u);
    EXPECT_EQ(bands(Bot::To_Svg(Report_Of(easy_end, "casual"))), 2u);
}

TEST(Balance_Report, JsonHoldsEachStagesCounts) {
    Bot::Report r;
    r.Seed = 7;
    r.Runs = 3;
    Bot::Stage_Stats s;
    s.Stage = 4;
    Bot::Stage_Outcome won{true, Bot::Loss_Cause::Cornered, 10, 40};
    Bot::Stage_Outcome skill{false, Bot::Loss_Cause::Skill, 20, 25};
    Bot::Stage_Outcome stalled{false, Bot::Loss_Cause::Turn_Limit, 30, 13};
    for (const Bot::Stage_Outcome& o : {won, skill, stalled})
        s.Add(o);
    r.Stages.push_back(s);

    const nlohmann::json j = Bot::To_Json(r);
    EXPECT_EQ(j["seed"], 7);
    EXPECT_EQ(j["stages_played"], 3);
    ASSERT_EQ(j["stages"].size(), 1u);
    const nlohmann::json& st = j["stages"][0];
    EXPECT_EQ(st["stage"], 5); // shown from 1
    EXPECT_EQ(st["wins"], 1);
    EXPECT_DOUBLE_EQ(st["mean_turns"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(st["mean_turns_won"].get<double>(), 10.0);
    EXPECT_DOUBLE_EQ(st["mean_damage"].get<double>(), 26.0);
    EXPECT_EQ(st["losses"], (nlohmann::json{{"cornered", 0}, {"skill", 1}, {"turn_limit", 1}, {"timer", 0}}));
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Balance_Report, TheChartHasAPointPerStageAndTheBreaksInRed) {
    const Bot::Report r = Report_Of(With(Good_Curve(), 15, 0.40));
    const std::string svg = Bot::To_Svg(r);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<circle "), 30);
    EXPECT_EQ(Count(svg, "fill=\"#ff4f4f\""), 1);
    EXPECT_NE(svg.find("<title>stage 16: won 40 of 100"), std::string::npos);
    EXPECT_EQ(Count(svg, "nan"), 0);
}

TEST(Balance_Report, AnEmptyReportStillDrawsAChart) {
    const std::string svg = Bot::To_Svg(Bot::Report{});
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<circle "), 0);
    EXPECT_EQ(Count(svg, "nan"), 0);
}

TEST(Balance_Report, WritesBothFilesAndRefusesAPathItCannotMake) {
    Temp_Dir dir;
    const Bot::Report r = Report_Of(Good_Curve());
    const std::string out = (dir / "a" / "b").string();
    Bot::Write_Report(r, out);
    std::ifstream json_file(dir / "a" / "b" / "balance.json");
    const nlohmann::json j = nlohmann::json::parse(json_file);
    EXPECT_EQ(j["stages"].size(), 30u);
    EXPECT_TRUE(std::filesystem::exists(dir / "a" / "b" / "balance.svg"));

    std::ofstream(dir / "file") << "x";
    EXPECT_THROW(Bot::Write_Report(r, (dir / "file" / "sub").string()), std::runtime_error);
}

TEST(Balance_Report, AnotherSkillsCurveGoesBesideWithItsOwnWalls) {
    Temp_Dir dir;
    // The casual player's run, read back from its own balance.json.
    Bot::Report casual = Report_Of(With(Curve(30, 0.95, 0.40), 20, 0.30));
    casual.Skill = "casual";
    casual.Seed = 4;
    casual.Runs = 100;
    Bot::Write_Report(casual, (dir / "casual").string());
    const Bot::Other_Curve c = Bot::Read_Curve((dir / "casual" / "balance.json").string());
    EXPECT_EQ(c.Skill, "casual");
    EXPECT_EQ(c.Seed, 4u);
    ASSERT_EQ(c.Stages.size(), 30u);
    EXPECT_EQ(c.Stages[20].Wins, 30);

    Bot::Report expert = Report_Of(Good_Curve(), "expert");
    expert.Beside.push_back(c);
    const nlohmann::json j = Bot::To_Json(expert);
    EXPECT_EQ(j["skill"], "expert");
    EXPECT_TRUE(j["curve_breaks"].empty()); // the expert's own rules, on its own curve
    ASSERT_EQ(j["beside"].size(), 1u);
    const nlohmann::json& b = j["beside"][0];
    EXPECT_EQ(b["skill"], "casual");
    EXPECT_EQ(b["stages"].size(), 30u);
    EXPECT_DOUBLE_EQ(b["stages"][20]["win_rate"].get<double>(), 0.30);
    ASSERT_EQ(b["curve_breaks"].size(), 1u);
    EXPECT_EQ(b["curve_breaks"][0]["stage"], 21);
    // The chart: one more line, named in the legend; the points stay the expert's.
    const std::string svg = Bot::To_Svg(expert);
    EXPECT_EQ(Count(svg, "<polyline "), Count(Bot::To_Svg(Report_Of(Good_Curve())), "<polyline ") + 1);
    EXPECT_NE(svg.find(">casual, 100 runs per stage<"), std::string::npos);
    EXPECT_EQ(Count(svg, "<circle "), 30);

    std::ofstream(dir / "junk.json") << "{\"seed\": 1}";
    EXPECT_THROW(Bot::Read_Curve((dir / "junk.json").string()), std::runtime_error);
    EXPECT_THROW(Bot::Read_Curve((dir / "missing.json").string()), std::runtime_error);
}

} // namespace
