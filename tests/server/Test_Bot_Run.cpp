// A genuine run: the game's bot plays sixty stages as the server's client (`shapefall bot --server`),
// the novice that loses now and then and goes on by the continue or a retry, and the server accepts
// every stage, stage by stage, on both backends: the bot's best on the board, its milestones unlocked,
// its losses counted.
#include <gtest/gtest.h>

#include "Server_Process.h"
#include "Test_Database.h"

namespace {

using namespace Server_Test;
using nlohmann::json;

class Bot_Run : public ::testing::TestWithParam<Backend> {};

TEST_P(Bot_Run, EveryStageOfTheBotsRunIsAcceptedStageByStage) {
    Test_Database db(GetParam());
    Server_Process server(db.Url(), {"--quiet"});
    const Temp_Folder bot;
    const std::string out = (bot.Path() / "out").string();
    const std::string command =
        std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + SHAPEFALL_BINARY +
        "' bot --server http://127.0.0.1:" + std::to_string(server.port) +
        " --name 'Novice Bot' --stages 1-60 --seed 3 --skill novice --tries 5 --data-dir '" +
        (bot.Path() / "data").string() + "' >'" + out + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    int accepted = 0, lost = 0;
    bool summed = false;
    for (const std::string& line : Lines(Read(out))) {
        if (line.rfind("run: ", 0) == 0) {
            summed = true;
            EXPECT_NE(line.find("reached stage 60"), std::string::npos) << line;
            EXPECT_NE(line.find(" 0 refused"), std::string::npos) << line;
            continue;
        }
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
        accepted += line.find(" accepted") != std::string::npos && line.rfind("stage ", 0) == 0;
        lost += line.find(" lose accepted") != std::string::npos;
    }
    EXPECT_TRUE(summed);
    EXPECT_GT(accepted, 60); // sixty wins and the losses between them
    EXPECT_GT(lost, 0);

    Http_Client c(server.port);
    const json board = c.Send("GET", "/v1/leaderboards/reached_stage").Json();
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["name"], "Novice Bot");
    EXPECT_EQ(board["entries"][0]["stage"], 60);
    EXPECT_EQ(c.Send("GET", "/v1/leaderboards/reached_stage_weekly").Json()["entries"][0]["stage"], 60);
    // The replay of the best stage is the one the board names.
    EXPECT_EQ(c.Send("GET", "/v1/replays/" + board["entries"][0]["replay"].get<std::string>())
                  .body.rfind("shapefall replay 1\n", 0),
              0u);
    const json data = c.Send("GET", "/dashboard.json").Json();
    int wins = 0, losses = 0;
    for (const json& s : data["stages"]) {
        wins += s["wins"].get<int>();
        losses += s["losses"].get<int>();
    }
    EXPECT_EQ(wins, 60);
    EXPECT_EQ(losses, lost);
    std::int64_t player = 0;
    ASSERT_TRUE(Server::Parse_Id(board["entries"][0]["player"].get<std::string>(), player));
    const Server::Sql_Result unlocked = Server::Connect(db.Url())->Run(
        "t_unlocked", "SELECT stage FROM achievements WHERE player = $1 ORDER BY stage", {player});
    std::vector<std::int64_t> stages;
    for (const Server::Sql_Row& r : unlocked.rows)
        stages.push_back(r.Int(0));
    EXPECT_EQ(stages, (std::vector<std::int64_t>{10, 20, 40, 60}));
}

INSTANTIATE_TEST_SUITE_P(Backends, Bot_Run, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& i) { return Backend_Name(i.param); });

} // namespace
