// The scenario runner's view of the games service and analytics: a win at the tenth stage sends the
// milestone event and, while signed in only, reports the achievement and the leaderboard score.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Scenario.h"
#include "platform/Resources.h"
#include "support/Temp_Dir.h"

namespace {

using json = nlohmann::json;

// Plays one turn that wins the stage and returns the parsed report. The bottom row "CC.TTS." lacks
// a circle in column 2, and the piece's single circle lands there; the run of three is more than
// enough for the monster's one life. stage is an index from 0, so the default 9 is the tenth
// stage.
json Run_Win(const Temp_Dir& dir, bool signed_in, int stage = 9) {
    json s = {{"seed", 2},
              {"stage", stage},
              {"signed_in", signed_in},
              {"monsters",
               {{{"type", 1},
                 {"life", 1},
                 {"life_max", 1},
                 {"skill", {-1}},
                 {"skill_power", {0}},
                 {"skill_turn", {1}}}}},
              {"board",
               {".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
                ".......", ".......", ".......", ".......", "CC.TTS."}},
              {"piece", {"...", "C..", "..."}},
              {"pivot", 2},
              {"commands", {"Down", "Settle", "Wait 1"}}};
    std::ofstream(dir / "s.json") << s.dump();
    std::ostringstream out, err;
    // ASSERT_ macros need a function returning void, so a failure here does not stop the function;
    // the parse below then throws on output that is not JSON.
    EXPECT_EQ(Run_Scenario({(dir / "s.json").string()}, host::Resources::Find_Asset_Root(), out, err), 0)
        << err.str();
    return json::parse(out.str());
}

TEST(Scenario_Services, AMilestoneWinIsReportedOnlyWhileSignedIn) {
    Temp_Dir dir;
    for (bool signed_in : {true, false}) {
        json r = Run_Win(dir, signed_in);
        // Everything below follows from the win, so without it the test stops here.
        ASSERT_EQ(r["results"], json::array({true})) << signed_in;
        EXPECT_EQ(r["signed_in"], signed_in);
        EXPECT_EQ(r["record"]["Level_Continued_Current"], 10);
        // The events are the same in both passes: being signed out holds back the service reports,
        // not the analytics.
        EXPECT_EQ(r["analytics"], json::array({"r7k2qa", "m10x4d"}))
            << "run start, then the 10-stage milestone";
        json reports = json::array();
        // Only the two kinds of report are picked out, in the order they were made: the
        // achievement comes first, then the score.
        for (const json& c : r["service_calls"])
            if (c["operation"] == "report_progress" || c["operation"] == "report_score") reports.push_back(c);
        if (signed_in) {
            ASSERT_EQ(reports.size(), 2u);
            EXPECT_EQ(reports[0]["id"], "shapefall.achievement.stage_10");
            EXPECT_EQ(reports[0]["value"], 100.0);
            EXPECT_EQ(reports[1]["id"], "shapefall.leaderboard.reached_stage");
            EXPECT_EQ(reports[1]["value"], 10.0);
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
}

// Each milestone's event and achievement; the hundredth stage has no event of its own and sends the
// eightieth's. Any other stage sends and reports no milestone, only its leaderboard score.
TEST(Scenario_Services, EveryMilestoneSendsItsEventAndReportsItsAchievement) {
    Temp_Dir dir;
    // The null pointers in the last row mean that no milestone is expected: index 10 is the
    // eleventh stage, so the run start is the only event and no achievement is reported.
    const struct {
        int stage; // index of the stage won
        const char* token;
        const char* achievement;
    } cases[] = {
        {9, "m10x4d", "shapefall.achievement.stage_10"},    {19, "m20p8c", "shapefall.achievement.stage_20"},
        {39, "m40w2n", "shapefall.achievement.stage_40"},   {59, "m60j5t", "shapefall.achievement.stage_60"},
        {79, "m80b9s", "shapefall.achievement.stage_80"},   {99, "m80b9s", "shapefall.achievement.stage_100"},
        {199, "m2h7ve", "shapefall.achievement.stage_200"}, {10, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        json r = Run_Win(dir, true, c.stage);
        ASSERT_EQ(r["results"], json::array({true})) << c.stage;
        json expected_events = json::array({"r7k2qa"});
        // A null token must not reach push_back, which would read it as a C string.
        if (c.token) expected_events.push_back(c.token);
        EXPECT_EQ(r["analytics"], expected_events) << c.stage;
        json achievements = json::array(), scores = json::array();
        for (const json& call : r["service_calls"]) {
            if (call["operation"] == "report_progress") achievements.push_back(call["id"]);
            if (call["operation"] == "report_score") scores.push_back(call["value"]);
        }
        EXPECT_EQ(achievements, c.achievement ? json::array({c.achievement}) : json::array()) << c.stage;
        // Adding 1 turns the index into the stage's number: winning index 99 reports a score of
        // 100.
        EXPECT_EQ(scores, json::array({c.stage + 1.0})) << c.stage;
    }
}

} // namespace
