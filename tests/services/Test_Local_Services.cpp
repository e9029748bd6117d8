// The local games service and analytics: answers on the next frame, what is kept, and that the state
// file survives a write that never finished.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "platform/Engine.h"
#include "services/Local_Services.h"
#include "support/Temp_Dir.h"

namespace {

// Runs the local games service and the analytics log on a new temporary directory per test, with a
// clock frozen at one instant so that stored dates compare as exact text. The games tests make
// calls on the service, run one engine frame where they need the callbacks' answers, and then look
// at the state in memory or load the state file afresh. The damage tests write to the file or
// block its path by hand, then start another service on that directory. The analytics tests need
// no engine, since their log is read straight after the calls.
std::string Fixed_Clock() {
    return "2026-12-23T10:00:00Z";
}

// Members are built in the order they are declared: dir must come before games, whose initializer
// takes its path, and the files outlive the service because destruction runs the other way.
struct Services_Test : ::testing::Test {
    Temp_Dir dir;
    host::Engine engine;
    Local_Games_Service games{dir.Path(), Fixed_Clock};

    // Initializes, authenticates and runs one frame, then returns the answer. The separate
    // answered flag tells a refusal from a callback that never came, as both leave answer false.
    // The callback holds references to these locals, so the frame has to run before the return.
    bool Sign_In() {
        bool answer = false, answered = false;
        games.Initialize();
        games.Authenticate([&](bool ok) {
            answered = true;
            answer = ok;
        });
        EXPECT_FALSE(answered) << "the answer must not arrive inside the call";
        engine.Frame(0.016f);
        EXPECT_TRUE(answered);
        return answer;
    }
};

TEST_F(Services_Test, SignInAnswersOnTheNextFrame) {
    EXPECT_TRUE(Sign_In());
    // The same service signs in a second time here; a false result still has to be delivered
    // through the callback, or Sign_In itself reports a failure.
    games.Set_Sign_In_Result(false);
    EXPECT_FALSE(Sign_In());
}

TEST_F(Services_Test, AchievementsAndScoresAreKeptAcrossRuns) {
    ASSERT_TRUE(Sign_In());
    int ok = 0;
    // Each success adds 1 and each failure 0, so a count of 3 after a single frame means that all
    // three reports were answered, and answered with true.
    games.Report_Progress("ach.10", 100.0, [&](bool s) { ok += s; });
    games.Report_Score(10, "board", [&](bool s) { ok += s; });
    games.Report_Score(7, "board", [&](bool s) { ok += s; });
    engine.Frame(0.016f);
    EXPECT_EQ(ok, 3);

    Local_Games_State s = Load_Local_Games_State(games.File());
    EXPECT_EQ(s.achievements.at("ach.10"), "2026-12-23T10:00:00Z");
    // The lower score 7 comes second: best stays at 10, while entries keeps both in order of
    // arrival, which puts 7 at index 1.
    EXPECT_EQ(s.leaderboards.at("board").best, 10);
    ASSERT_EQ(s.leaderboards.at("board").entries.size(), 2u);
    EXPECT_EQ(s.leaderboards.at("board").entries[1].score, 7);
}

TEST_F(Services_Test, ReportsWhileSignedOutFail) {
    ASSERT_TRUE(Sign_In());
    games.Sign_Out();
    // Starts as true so that only a delivered false can pass; a callback that never ran would
    // leave it true and fail the test.
    bool answer = true;
    games.Report_Score(3, "board", [&](bool s) { answer = s; });
    engine.Frame(0.016f);
    EXPECT_FALSE(answer);
    // The file keeps the sign-out, and no score.
    Local_Games_State kept = Load_Local_Games_State(games.File());
    EXPECT_TRUE(kept.signed_out);
    EXPECT_TRUE(kept.leaderboards.empty());
}

TEST_F(Services_Test, LeaderboardKeepsTheLastEntriesOnly) {
    ASSERT_TRUE(Sign_In());
    // Scores 1 to 25 go in and the front entry ends up as 6, so the oldest five were dropped from
    // the front. The state is read without running a frame, so a report has to change it inside
    // the call; only answers wait.
    for (int i = 1; i <= 25; ++i)
        games.Report_Score(i, "board", nullptr);
    const auto& b = games.State().leaderboards.at("board");
    EXPECT_EQ(b.entries.size(), Local_Games_State::Max_Entries);
    EXPECT_EQ(b.entries.front().score, 6);
    EXPECT_EQ(b.best, 25);
}

TEST_F(Services_Test, StateFileSurvivesAnUnfinishedWrite) {
    ASSERT_TRUE(Sign_In());
    // No frame runs before the file is loaded below, so the save has to be complete when this call
    // returns.
    games.Report_Progress("ach.20", 100.0, nullptr);
    // A crash during the next write leaves its temporary file behind and the old file whole.
    std::ofstream(games.File().string() + ".tmp.999") << "{\"achievements\": {\"ach.2";
    Local_Games_State s = Load_Local_Games_State(games.File());
    EXPECT_EQ(s.achievements.count("ach.20"), 1u);

    // A write that cannot happen is reported and leaves the old file as it was.
    std::filesystem::path blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "games_service.json"); // a directory in the file's place
    Local_Games_Service other(blocked, Fixed_Clock);
    other.Initialize();
    other.Authenticate(nullptr);
    bool answer = true;
    other.Report_Progress("ach.10", 100.0, [&](bool ok) { answer = ok; });
    engine.Frame(0.016f);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "games_service.json"));
}

// Loading text that does not parse yields an empty state instead of an exception.
TEST_F(Services_Test, DamagedStateFileStartsEmpty) {
    std::ofstream(games.File()) << "not json";
    EXPECT_TRUE(Load_Local_Games_State(games.File()).achievements.empty());
}

// Every wrongly typed or out-of-range field refuses the whole file with a sentence naming the field; a
// float where a whole number belongs is refused, never cast.
TEST(Local_Games_State_Text, AWrongFieldIsRefusedByName) {
    const std::string good_board = R"("b": {"best": 5, "entries": [{"score": 5, "date": "d"}]})";
    // A problem starts with the dotted path to the field, array positions included
    // (entries.0.score is the first entry), or with (file) when the top level itself is wrong. The
    // numbers differ in kind: 1e300 fits a double but is no whole number, 18446744073709551615 is
    // whole but one short of 2 to the 64th and too large for a signed 64-bit integer, and 1e999
    // overflows even a double.
    struct Case {
        std::string text;
        std::string problem;
    } cases[] = {
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 1e300, "entries": []}}})",
         "leaderboards.b.best: must be a whole number"},
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 1, "entries": [{"score": 2.5, "date": "d"}]}}})",
         "leaderboards.b.entries.0.score: must be a whole number"},
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 18446744073709551615, "entries": []}}})",
         "leaderboards.b.best: is out of range"},
        {R"({"achievements": {"a": 3}, "leaderboards": {}})", "achievements.a: must be a date"},
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 1}}})", "leaderboards.b.entries: missing"},
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 1, "entries": [{"score": 1}]}}})",
         "leaderboards.b.entries.0.date: missing"},
        {R"({"achievements": {}, "leaderboards": {}, "signed_out": 1})", "signed_out: must be true or false"},
        {R"({"leaderboards": {}})", "achievements: missing"},
        {R"({"achievements": {}, "leaderboards": {"b": {"best": 1e999, "entries": []}}})",
         "leaderboards.b.best: number out of range"},
        {"[]", "(file): must hold a JSON object"},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so a message left by the case before cannot satisfy the
        // comparison.
        std::string problem;
        EXPECT_FALSE(Parse_Local_Games_State(c.text, problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
    std::string problem;
    // The accepted text leaves out signed_out, so that field is optional, unlike achievements,
    // whose absence is refused above.
    std::optional<Local_Games_State> s = Parse_Local_Games_State(
        R"({"achievements": {"a": "d"}, "leaderboards": {)" + good_board + "}}", problem);
    ASSERT_TRUE(s) << problem;
    EXPECT_EQ(s->leaderboards.at("b").best, 5);
}

// One bad field no longer wipes the state: the file is set aside, never overwritten, the previous good
// copy is used, and the player is told once.
TEST_F(Services_Test, ADamagedStateIsSetAsideAndTheBackupUsed) {
    ASSERT_TRUE(Sign_In());
    // The two reports make two saves. The second moves the state with only the achievement into
    // the backup, which is why the test looks for ach.10 there after the damage.
    games.Report_Progress("ach.10", 100.0, nullptr);
    games.Report_Score(40, "board", nullptr);
    EXPECT_FALSE(games.Take_Notice());
    std::ifstream in(games.File());
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The replaced text "best": 40 is 10 characters long, quotes and space included. This relies
    // on the file having one space after the colon: if the text is not found, replace throws and
    // the test fails.
    const std::string damaged = text.replace(text.find("\"best\": 40"), 10, "\"best\": 1e300");
    std::ofstream(games.File(), std::ios::trunc) << damaged;

    Local_Games_Service again(dir.Path(), Fixed_Clock);
    again.Initialize();
    EXPECT_EQ(again.State().achievements.count("ach.10"), 1u); // the backup, one save older
    std::optional<std::string> notice = again.Take_Notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(games.File().string() + ".damaged"), std::string::npos) << *notice;
    EXPECT_NE(notice->find("restored from the backup"), std::string::npos) << *notice;
    // Taking the notice clears it, so the player is not told again.
    EXPECT_FALSE(again.Take_Notice());
    again.Authenticate(nullptr);
    // This save writes a good state file again; the checks below make sure it left the set-aside
    // copy byte for byte as it was.
    again.Report_Score(50, "board", nullptr);
    std::ifstream kept(games.File().string() + ".damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    EXPECT_EQ(Load_Local_Games_State(games.File()).leaderboards.at("board").best, 50);
    // A second start finds a good file: nothing to tell.
    Local_Games_Service third(dir.Path(), Fixed_Clock);
    third.Initialize();
    EXPECT_FALSE(third.Take_Notice());
}

TEST_F(Services_Test, AStateThatCannotBeReadIsNeverSavedOver) {
    std::filesystem::create_directory(games.File()); // it cannot be read, nor replaced
    // The backup is written by hand because no save can succeed while a directory stands in the
    // file's place.
    std::ofstream(games.File().string() + ".bak")
        << R"({"achievements": {"ach.10": "d"}, "leaderboards": {}})";
    ASSERT_TRUE(Sign_In());
    EXPECT_EQ(games.State().achievements.count("ach.10"), 1u);
    std::optional<std::string> notice = games.Take_Notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("is a directory, not a regular file"), std::string::npos) << *notice;
    bool answer = true;
    games.Report_Progress("ach.20", 100.0, [&](bool ok) { answer = ok; });
    engine.Frame(0.016f);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(std::filesystem::is_directory(games.File()));
    // Still one achievement: the failed report of ach.20 must not reach the backup either, as that
    // is the only good copy left.
    EXPECT_EQ(Load_Local_Games_State(games.File().string() + ".bak").achievements.size(), 1u);
}

// Neither a sign-in nor a frame comes first: the show callback has to run inside each call, in the
// order of the calls.
TEST_F(Services_Test, ShowGoesToTheGamesOwnScreens) {
    std::vector<Local_Games_Service::Screen> shown;
    games.show = [&](Local_Games_Service::Screen s) { shown.push_back(s); };
    games.Show_Leaderboard_UI();
    games.Show_Achievements_UI();
    EXPECT_EQ(shown, (std::vector<Local_Games_Service::Screen>{Local_Games_Service::Screen::Leaderboard,
                                                               Local_Games_Service::Screen::Achievements}));
}

TEST(Local_Analytics, AFifoInTheLogsPlaceNeverStallsTheGame) {
    Temp_Dir dir;
    ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0644), 0);
    Analytics_Tokens t{"aaaaa1", "aaaaa2", "aaaaa3", "aaaaa4", "aaaaa5", "aaaaa6", "aaaaa7", "aaaaa8"};
    Local_Analytics a(dir.Path(), t, true, Fixed_Clock);
    a.Track_Event("aaaaa1"); // with no reader, a blocking open would wait forever
    // Reaching this line shows that the call returned; the check adds that the FIFO was not
    // replaced by a regular file.
    EXPECT_EQ(std::filesystem::status(a.File()).type(), std::filesystem::file_type::fifo);
}

TEST(Local_Analytics, AppendsOneJsonLinePerEventAndNothingWhenDisabled) {
    Temp_Dir dir;
    // An event's name follows from its token's position: the first of the eight is logged as
    // run_start and the last as leaderboard_opened.
    Analytics_Tokens t{"aaaaa1", "aaaaa2", "aaaaa3", "aaaaa4", "aaaaa5", "aaaaa6", "aaaaa7", "aaaaa8"};
    Local_Analytics a(dir.Path(), t, true, Fixed_Clock);
    a.Track_Event("aaaaa1");
    a.Track_Event("aaaaa8");
    a.Set_Enabled(false);
    a.Track_Event("aaaaa2");
    std::ifstream in(a.File());
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_FALSE(std::getline(in, l3));
    // Parsed objects are compared, not text, so the order of keys and the spacing within a line do
    // not matter.
    EXPECT_EQ(nlohmann::json::parse(l1),
              (nlohmann::json{{"token", "aaaaa1"}, {"name", "run_start"}, {"time", "2026-12-23T10:00:00Z"}}));
    EXPECT_EQ(nlohmann::json::parse(l2)["name"], "leaderboard_opened");
}

} // namespace
