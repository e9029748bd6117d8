// The scenario runner: bad scenarios are refused with the field named, and a scenario plays the real
// turn and reports it, the same way every time.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Scenario.h"
#include "platform/Resources.h"
#include "support/Temp_Dir.h"

namespace {

// Feeds scenario files to Run_Scenario and checks its exit status, its JSON report on out and its
// messages on err. Sim writes the text to scenario.json in the test's Temp_Dir, passes the path
// followed by the extra arguments, and returns all three results in a Sim_Run. The text is written
// as given, so a test can also supply malformed JSON. A refused scenario or a path that cannot be
// read ends with status 2 and an empty out.
struct Sim_Run {
    int code;
    std::string out, err;
};

Sim_Run Sim(const Temp_Dir& dir, const std::string& text, std::vector<std::string> extra = {}) {
    const std::filesystem::path file = dir / "scenario.json";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the runner opens the file.
    std::ofstream(file) << text;
    std::vector<std::string> args{file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int code = Run_Scenario(args, host::Resources::Find_Asset_Root(), out, err);
    return {code, out.str(), err.str()};
}

// The text in names must occur somewhere in err. Rows and commands are counted from 0: the preview
// "..", "...", ".." fails at preview[1], which has 3 cells instead of 2. 1e999 is valid JSON
// syntax but lies above the largest double, about 1.8e308.
TEST(Scenario, ABadScenarioNamesTheFieldAndExitsTwo) {
    Temp_Dir dir;
    struct Case {
        const char* json;
        const char* names;
    } cases[] = {
        {R"({"stage": 0})", "seed: missing"},
        {R"({"seed": 1})", "stage: missing"},
        {R"({"seed": 1, "stage": 100000})", "stage: must be from 0"},
        {R"({"seed": -3, "stage": 0})", "seed:"},
        {R"({"seed": 1, "stage": 0, "colour": 2})", "colour: unknown field"},
        // A NUL in a key would cut the message short: control characters are shown as \xNN.
        {R"({"seed": 1, "stage": 0, "col\u0000our\n": 2})", "col\\x00our\\x0A: unknown field"},
        {R"({"seed": 1, "stage": 0, "board": ["......."]})", "board: must be a list of 13"},
        {R"({"seed": 1, "stage": 0, "piece": ["...", ".Q.", "..."]})", "piece[1]: unknown cell 'Q'"},
        {R"({"seed": 1, "stage": 0, "preview": ["..", "...", ".."]})", "preview[1]: must have 2 cells"},
        {R"({"seed": 1, "stage": 0, "piece": ["C..", "...", "..."], "pivot": -1})", "pivot:"},
        {R"({"seed": 1, "stage": 0, "monsters": [{"life": 3}]})", "monsters[0].type: missing"},
        {R"({"seed": 1, "stage": 0, "monsters": [{"type": 4, "life": 3}]})", "monsters[0].type: must be"},
        {R"({"seed": 1, "stage": 0, "monsters": [{"type": 1, "life": 3, "skill": [1, 2]}]})",
         "monsters[0]: skill, skill_power and skill_turn"},
        {R"({"seed": 1, "stage": 0, "monsters": [{"type": 1, "life": 3}], "target": 1})", "target:"},
        {R"({"seed": 1, "stage": 0, "state": "Game_Over"})", "state: unknown state"},
        {R"({"seed": 1, "stage": 0, "screen": [720]})", "screen: must be [width, height]"},
        {R"({"seed": 1, "stage": 0, "commands": ["Left", "Jump"]})",
         "commands[1]: \"Jump\": unknown command"},
        {R"({"seed": 1, "stage": 0, "commands": ["Touch began 10"]})", "commands[0]:"},
        {R"({"seed": 1, "stage": 0, "commands": ["Key Tab"]})", "commands[0]:"},
        {R"({"seed": 1, "stage": 0, "commands": ["Frames 2 3"]})", "commands[0]:"},
        {R"({"seed": 1, "stage": 0,)", "not valid JSON"},
        // A number beyond a double is the library's range error: the field and a sentence, not a crash.
        {R"({"seed": 1e999, "stage": 0})", "scenario.json: /seed: number out of range"},
        {R"({"seed": 1, "stage": 0, "monsters": [{"type": 1, "life": -1e400}]})",
         "/monsters/0/life: number out of range"},
    };
    for (const Case& c : cases) {
        const Sim_Run r = Sim(dir, c.json);
        EXPECT_EQ(r.code, 2) << c.json;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.json << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.json;
    }
}

TEST(Scenario, AFileThatIsNotARegularFileIsASentenceAndExitsTwo) {
    Temp_Dir dir;
    std::ostringstream out, err;
    // Run_Scenario is called directly because Sim would write a proper file first.
    EXPECT_EQ(Run_Scenario({dir.Path().string()}, host::Resources::Find_Asset_Root(), out, err), 2);
    EXPECT_EQ(err.str(), "shapefall sim: " + dir.Path().string() +
                             " is a directory, not a regular file, so it "
                             "is not read\n");
    // err collects text across calls, so it is emptied for the next exact comparison; out is left
    // alone and checked once for both runs.
    err.str("");
    EXPECT_EQ(Run_Scenario({(dir / "none.json").string()}, host::Resources::Find_Asset_Root(), out, err), 2);
    EXPECT_EQ(err.str(), "shapefall sim: " + (dir / "none.json").string() + ": no such file\n");
    EXPECT_TRUE(out.str().empty());
}

// A circle monster over a board where the dropped piece completes a column of three circles.
constexpr const char* Clear_Scenario = R"({
  "seed": 7, "stage": 0,
  "board": [".......", ".......", ".......", ".......", ".......", ".......", ".......",
            ".......", ".......", ".......", "C......", "T......", "SS.CC.."],
  "piece": [".C.", ".C.", "..."], "pivot": 2,
  "monsters": [{"type": 1, "life": 30}, {"type": 3, "life": 5}],
  "commands": ["Down", "Settle"]
})";

TEST(Scenario, AScenarioPlaysTheTurnAndReportsEveryField) {
    Temp_Dir dir;
    const Sim_Run r = Sim(dir, Clear_Scenario);
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    for (const char* key : {"board", "piece", "preview", "pivot", "pivot_pos", "state", "mode", "monsters",
                            "target", "damage", "check_combo", "stage", "stage_score", "total_score",
                            "record", "results", "effects", "texts", "time"})
        EXPECT_TRUE(out.contains(key)) << key;
    // Counting from 0, the bottom row is 12 and held "SS.CC..". The piece's two circles land in
    // column 3 on rows 10 and 11, above the circle there; those three go, and the circle in column
    // 4 stays.
    EXPECT_EQ(out["board"][12], "SS..C..") << "the column of circles is cleared";
    EXPECT_EQ(out["state"], "Game_Playing_BlockSelect");
    EXPECT_EQ(out["mode"], "Game_Ingame");
    const auto& m0 = out["monsters"][0];
    EXPECT_EQ(m0["life"], 24); // a run of 3 deals 3, doubled on a circle monster
    EXPECT_EQ(m0["life_text"], "24");
    EXPECT_EQ(m0["marker"], "8700FFFF");
    EXPECT_EQ(out["monsters"][1]["marker"], "FFF800FF");
    // The scenario gives only two monsters, yet the report has a third slot, marked as not shown.
    EXPECT_EQ(out["monsters"][2]["marker"], "808080FF");
    EXPECT_EQ(out["monsters"][2]["shown"], false);
    EXPECT_EQ(out["stage_score"], 6);
    // Other texts may be present, so the damage text is searched for and not expected at a fixed
    // index.
    bool damage_text = false;
    for (const auto& t : out["texts"])
        if (t["message"] == "-6" && t["color"] == "FFF800FF" && t["align"] == "Center") damage_text = true;
    EXPECT_TRUE(damage_text) << out["texts"].dump();
    EXPECT_FALSE(out["effects"].empty());
    // No result is recorded, as the stage is not over: the first monster still has 24 life.
    EXPECT_EQ(out["results"], nlohmann::json::array());

    // The complete text is compared, including "time", which therefore must not depend on the real
    // clock.
    const Sim_Run again = Sim(dir, Clear_Scenario);
    EXPECT_EQ(again.out, r.out) << "a scenario always gives the same output";
}

TEST(Scenario, TraceAndScreenshot) {
    Temp_Dir dir;
    const std::filesystem::path png = dir / "final.png";
    const Sim_Run r = Sim(dir, Clear_Scenario, {"--trace", "--screenshot", png.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.err);
    std::string line;
    std::vector<std::string> events;
    // With --trace, each line of err is one JSON object; a line that is not, or that lacks
    // "event", makes parse or at throw and so fails the test.
    while (std::getline(lines, line))
        events.push_back(nlohmann::json::parse(line).at("event"));
    // front() on an empty vector is undefined, so the test must stop here.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "command");
    EXPECT_NE(std::find(events.begin(), events.end(), "effect"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "text"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "state"), events.end());
    // A rough check that an image was written, without tying the test to its pixels; file_size
    // throws if the file is missing.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

} // namespace
