// The scenario runner's "Skill i n p": a monster's skill on a given board, and what it changed.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Scenario.h"
#include "platform/Resources.h"
#include "support/Temp_Dir.h"

namespace {

// Runs scenarios with "Skill" commands and checks the report's "skills" list, which has one entry
// per command with the cells and lives it changed. Sim writes the scenario to a file, runs it and
// parses the output only when the status is 0, so a refused run has a null report and is judged by
// code and err. Board_Rows builds a full board from its bottom rows.
struct Sim_Run {
    int code;
    nlohmann::json report;
    std::string err;
};

Sim_Run Sim(const Temp_Dir& dir, const nlohmann::json& scenario) {
    const auto file = dir.Path() / "scenario.json";
    std::ofstream(file) << scenario.dump();
    std::ostringstream out, err;
    const int code = Run_Scenario({file.string()}, host::Resources::Find_Asset_Root(), out, err);
    return {code, code == 0 ? nlohmann::json::parse(out.str()) : nlohmann::json{}, err.str()};
}

nlohmann::json Board_Rows(std::initializer_list<const char*> bottom) {
    nlohmann::json rows = nlohmann::json::array();
    // Two given rows get 11 empty ones above them and become rows 11 and 12. bottom must not hold
    // more than 13 rows, as the unsigned subtraction would wrap.
    for (std::size_t r = 0; r < 13 - bottom.size(); ++r)
        rows.push_back(". . . . . . .");
    for (const char* row : bottom)
        rows.push_back(row);
    return rows;
}

TEST(Scenario_Skill, ReportsTheCellsAndLivesASkillChanged) {
    Temp_Dir dir;
    const nlohmann::json scenario = {
        {"seed", 2},
        {"stage", 0},
        {"board", Board_Rows({"C . . . . . .", "T S . . . . T"})},
        {"monsters", {{{"type", 2}, {"life", 20}, {"life_max", 30}}}},
        {"commands", {"Skill 0 14 0", "Skill 0 5 4"}},
    };
    const Sim_Run run = Sim(dir, scenario);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& skills = run.report["skills"];
    ASSERT_EQ(skills.size(), 2u);
    // The topmost block of each occupied column becomes X: column 0 changes at row 11, while the T
    // beneath it stays.
    EXPECT_EQ(
        skills[0]["board"],
        nlohmann::json::parse(R"([{"cell":[11,0],"from":"C","to":"X"},{"cell":[12,1],"from":"S","to":"X"},
                                       {"cell":[12,6],"from":"T","to":"X"}])"));
    EXPECT_EQ(skills[0]["finished"], true);
    EXPECT_EQ(skills[1]["board"].size(), 0u);
    // The life rises by the command's last number, 20 + 4 = 24, which is below life_max 30.
    EXPECT_EQ(skills[1]["life"], nlohmann::json::parse(R"([{"slot":0,"from":20,"to":24}])"));
    EXPECT_EQ(run.report["state"], "Game_Playing_BlockSelect");
}

TEST(Scenario_Skill, RefusesABadSkillCommand) {
    Temp_Dir dir;
    for (const char* command : {"Skill 3 1 1", "Skill 0 1", "Skill 0 1.5 2"}) {
        const Sim_Run run = Sim(dir, {{"stage", 0}, {"commands", {command}}});
        EXPECT_EQ(run.code, 2) << command;
        EXPECT_NE(run.err.find("commands[0]"), std::string::npos) << run.err;
    }
}

} // namespace
