// The replay check on the rules against the game's own playback: every regression replay plays to the
// result and the final match recorded for it, and every forgery departs at the line, and in the words,
// where the game's playback (`shapefall replay`) departs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>

#include "Server_Test_Support.h"
#include "persist/Match_Bytes.h"
#include "server/check/Replay_Check.h"
#include "server/check/Stage_Check.h"

namespace {

using namespace Server_Test;

Server::Check_Outcome Check(const std::string& text) {
    const Replay::File file = Replay::Parse(text);
    const Match start = Match_From_Bytes(file.header.start, {Tables().hash, Tables().Stages()});
    return Server::Play_Replay(file, start, Tables());
}

TEST(Replay_Check, EveryRegressionReplayPlaysToItsRecordedEnd) {
    std::ifstream list(SHAPEFALL_SOURCE_DIR "/tests/replays/expected.txt");
    int played = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string name, result, hash;
        w >> name >> result >> hash;
        SCOPED_TRACE(name);
        const Server::Check_Outcome out = Check(Regression_Replay(name));
        EXPECT_FALSE(out.departure) << *out.departure;
        EXPECT_EQ(Server::Result_Name(out.result), result);
        EXPECT_EQ(Replay::Hex64(Hash(out.end)), hash);
        ++played;
    }
    EXPECT_EQ(played, 9);
}

// What the game's playback says of a replay: its result line and the departure it reports, if any.
struct Game_Playback {
    int status = 0;
    std::string result, departure;
};

Game_Playback Play_In_Game(const std::string& text) {
    const Temp_Folder dir;
    const std::filesystem::path file = dir.Path() / "forged.replay", out = dir.Path() / "out",
                                err = dir.Path() / "err";
    std::ofstream(file, std::ios::binary) << text;
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
                                SHAPEFALL_BINARY + "' replay '" + file.string() + "' >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    Game_Playback g;
    g.status = WEXITSTATUS(std::system(command.c_str()));
    for (const std::string& l : Lines(Read(out)))
        if (l.rfind("result ", 0) == 0) g.result = l.substr(7);
    const std::string marker = "the game went another way than the replay: ";
    for (const std::string& l : Lines(Read(err)))
        if (const std::size_t at = l.find(marker); at != std::string::npos)
            g.departure = l.substr(at + marker.size());
    return g;
}

struct Forgery {
    const char* what;
    const char* replay;
    std::function<void(std::vector<std::string>&)> edit;
};

// The first line (after the header) that starts with `prefix`.
std::size_t Find(const std::vector<std::string>& lines, const std::string& prefix, int nth = 0) {
    for (std::size_t k = 6; k < lines.size(); ++k)
        if (lines[k].rfind(prefix, 0) == 0 && nth-- == 0) return k;
    ADD_FAILURE() << "no line " << prefix;
    return 6;
}

void Replace(std::string& line, const std::string& from, const std::string& to) {
    const std::size_t at = line.find(from);
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, from.size(), to);
}

const std::vector<Forgery>& Forgeries() {
    static const std::vector<Forgery> table = {
        {"an input turned the other way", "lost-then-continued",
         [](auto& l) { Replace(l[Find(l, "i ", 2)], "Right", "Left"); }},
        {"an input given after the timer would have dropped the piece", "casual",
         [](auto& l) {
             std::string& line = l[Find(l, "i ", 3)];
             std::istringstream w(line);
             std::string i, frame, act, origin;
             int steps = 0;
             w >> i >> frame >> steps >> act >> origin;
             line = "i " + frame + " " + std::to_string(steps + 5000) + " " + act + " " + origin;
         }},
        {"a drop removed", "every-skill",
         [](auto& l) { l.erase(l.begin() + static_cast<long>(Find(l, "i ", 12))); }},
        {"an input added", "first-stage", [](auto& l) { l.insert(l.begin() + 6, "i 1 0 Left command"); }},
        {"the drop timer's drop moved", "novice-timer",
         [](auto& l) { Replace(l[Find(l, "i ")], " 251 ", " 250 "); }},
        {"the drop timer's drop taken out", "novice-timer",
         [](auto& l) { l.erase(l.begin() + static_cast<long>(Find(l, "i "))); }},
        {"a hand-over's hash edited", "every-skill",
         [](auto& l) {
             std::string& line = l[Find(l, "t ", 4)];
             line.back() = line.back() == '0' ? '1' : '0';
         }},
        {"a win made of a loss", "lost-twice", [](auto& l) { Replace(l[Find(l, "e ")], " lose ", " win "); }},
        {"a loss made of a win", "casual", [](auto& l) { Replace(l[Find(l, "e ")], " win ", " lose "); }},
        {"the end's hash edited", "first-stage",
         [](auto& l) {
             std::string& line = l[Find(l, "e ")];
             line.back() = line.back() == 'f' ? 'e' : 'f';
         }},
        {"the end's line cut off", "lost-twice-continue", [](auto& l) { l.resize(Find(l, "e ")); }},
        {"a target that holds no monster", "first-stage",
         [](auto& l) { l.insert(l.begin() + 6, "i 1 0 Target2 command"); }},
    };
    return table;
}

// Where the run of a regression replay stands before it: the first stage a fresh bot played (seeded by
// the bot's own rule), or, for a continue, just after the lost play it continues.
Server::Run_State Run_Of(const std::string& name) {
    Server::Run_State run;
    const std::string lost = name.size() > 9 ? name.substr(0, name.size() - 9) : "";
    const bool continued = name.size() > 9 && name.substr(name.size() - 9) == "-continue";
    const Replay::File file = Replay::Parse(Regression_Replay(continued ? lost : name));
    run.seed = Bot_Run_Seed(7, file.header.stage, 0);
    run.first_stage = file.header.stage;
    if (continued) {
        const Server::Check_Outcome out = Check(Regression_Replay(lost));
        run.accepted = 1;
        run.last_start = file.header.start;
        run.last_end = Match_To_Bytes(out.end, Tables().hash);
        run.last_won = false;
    }
    return run;
}

TEST(Replay_Check, EveryRegressionReplayIsAcceptedAsTheStageOfItsRun) {
    for (const char* name :
         {"first-stage", "every-skill", "lost-then-continued", "lost-then-continued-continue", "novice-timer",
          "novice-timer-continue", "lost-twice", "lost-twice-continue", "casual"}) {
        SCOPED_TRACE(name);
        const Server::Verdict v = Server::Check_Stage(Regression_Replay(name), Run_Of(name), Tables());
        EXPECT_TRUE(v.accepted) << v.error;
    }
}

TEST(Replay_Check, EveryForgeryDepartsWhereTheGamesPlaybackDeparts) {
    for (const Forgery& f : Forgeries()) {
        SCOPED_TRACE(f.what);
        std::vector<std::string> lines = Lines(Regression_Replay(f.replay));
        f.edit(lines);
        const std::string forged = Text(lines);
        const Server::Check_Outcome server = Check(forged);
        const Game_Playback game = Play_In_Game(forged);
        EXPECT_EQ(server.departure.value_or(""), game.departure);
        EXPECT_EQ(Server::Result_Name(server.result), game.result);
        // And sent to the run it belongs to, the stage is refused, at a line.
        const Server::Verdict v = Server::Check_Stage(forged, Run_Of(f.replay), Tables());
        EXPECT_FALSE(v.accepted);
        EXPECT_GT(v.line, 6) << v.error;
    }
}

// Refused before any play: what the game's playback refuses to play at all, the server refuses at the
// header's line.
TEST(Replay_Check, AReplayOfAnotherGameOrOtherTablesIsRefusedAtItsLine) {
    struct Case {
        const char* what;
        std::size_t line;
        std::string from, to;
        int server_line;
    };
    const Case cases[] = {
        {"another version of the game", 1, "game 1.0.0", "game 0.9.0", 2},
        {"other tables", 2, "tables 589eb165e844c7ad", "tables 589eb165e844c7ae", 3},
        {"a stage beyond the tables", 4, "stage 0 fresh", "stage 900 fresh", 5},
        {"a start that is not a match", 5, "start 53464d", "start 53464e", 6},
        {"not a replay", 0, "shapefall replay 1", "shapefall replay 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = Lines(Regression_Replay("first-stage"));
        Replace(lines[c.line], c.from, c.to);
        const Game_Playback game = Play_In_Game(Text(lines));
        EXPECT_EQ(game.status, 2);
        Server::Run_State run;
        run.seed = Bot_Run_Seed(7, 0, 0);
        const Server::Verdict v = Server::Check_Stage(Text(lines), run, Tables());
        EXPECT_FALSE(v.accepted);
        EXPECT_EQ(v.line, c.server_line) << v.error;
    }
}

// Two stages of one run the client's bot played (seed 9, stages 11 and 12): in the second, a monster's
// skill wins the stage, and the game writes the end when the skill's turn decides it, before that
// monster draws its next skill. The next stage may start from the match after the draw.
TEST(Replay_Check, AStageAMonstersSkillDecidesEndsWhereTheGameWritesItsResult) {
    const std::string dir = SHAPEFALL_SOURCE_DIR "/tests/server/replays/";
    const std::string eleven = Read(dir + "run-seed9-stage-011.replay"),
                      twelve = Read(dir + "run-seed9-stage-012.replay");
    const Server::Check_Outcome out = Check(twelve);
    EXPECT_FALSE(out.departure) << *out.departure;
    ASSERT_TRUE(out.at_result);
    EXPECT_EQ(Replay::Hex64(Hash(*out.at_result)), "ffe821f9a51ca7cd"); // the end's line
    EXPECT_NE(Hash(out.end), Hash(*out.at_result));
    EXPECT_EQ(Play_In_Game(twelve).departure, "");

    // Stage 12 is accepted after stage 11, as the next stage.
    Server::Run_State run;
    const Replay::File f = Replay::Parse(eleven);
    run.accepted = 1;
    run.last_start = f.header.start;
    run.last_end = Match_To_Bytes(Check(eleven).end, Tables().hash);
    run.last_won = true;
    const Server::Verdict v = Server::Check_Stage(twelve, run, Tables());
    EXPECT_TRUE(v.accepted) << v.error;
    EXPECT_EQ(v.kind, Server::Start_Kind::Next);
    EXPECT_FALSE(v.end_at_result.empty());
}

// Every stage the game's bot plays, 201 stages and the continues of the ones it loses, recorded by the
// game: the check on the rules plays each to the end the game wrote, hand-over by hand-over.
TEST(Replay_Check, EveryStageTheBotPlaysIsPlayedBackOnTheRulesAsTheGameRecordedIt) {
    const Temp_Folder dir;
    const std::string command =
        std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + SHAPEFALL_BINARY +
        "' bot --stages 1-201 --runs 1 --seed 11 --skill casual --jobs 2 --continue --replays '" +
        (dir.Path() / "replays").string() + "' --report '" + (dir.Path() / "report").string() +
        "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int played = 0, won = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "replays")) {
        SCOPED_TRACE(e.path().filename().string());
        const Server::Check_Outcome out = Check(Read(e.path()));
        EXPECT_FALSE(out.departure) << *out.departure;
        EXPECT_NE(out.result, Server::Check_Outcome::Result::Unfinished);
        ++played;
        won += out.result == Server::Check_Outcome::Result::Win;
    }
    EXPECT_GT(played, 201);
    EXPECT_GT(won, 100);
}

} // namespace
