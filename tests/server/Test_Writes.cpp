// Writes delivered twice on both backends: the Idempotency-Key gives the first answer again and changes
// nothing; the analytics events, taken or refused whole; the dashboard's counts of what was accepted.
#include "Service_Fixture.h"

namespace {

using namespace Server_Test;

// Gives these tests a suite name of their own, which SERVER_BACKENDS at the end must repeat.
class Writes : public Service_Fixture {};

// Lower-case hexadecimal digits in dashed groups; the keys without dashes used below are accepted
// as well. Sharing it between tests and requests is deliberate where a test checks what a key is
// tied to.
constexpr const char* Key = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

TEST_P(Writes, AKeyedWriteSentAgainGetsItsFirstAnswerAndChangesNothing) {
    const Player p = New_Player("Pat");
    // The seed has to be the one the first-stage replay starts from, because that replay is sent
    // to this run below and a run with another seed refuses it.
    const Reply run = Call("POST", "/v1/runs", R"({"seed": 3207296026000306913})", {p.token, Key});
    ASSERT_EQ(run.status, 201);
    const Reply run_again = Call("POST", "/v1/runs", R"({"seed": 3207296026000306913})", {p.token, Key});
    EXPECT_EQ(run_again.status, 201);
    // The body includes the run's identifier, so a second run made by mistake would show here
    // although the status is 201 both times.
    EXPECT_EQ(run_again.body, run.body);
    EXPECT_EQ(run_again.Header("Idempotent-Replay"), "true");

    // Despite its name this holds only the run's identifier; the calls put /v1/runs/ before it.
    const std::string path = run.body["run"];
    const std::string stage_key = "11112222333344445555666677778888";
    const Reply stage = Send_Stage(p, path, Regression_Replay("first-stage"), stage_key);
    ASSERT_EQ(stage.status, 200) << stage.text;
    // Without the key a stage sent twice is refused with 409, so a 200 here can only be the first
    // answer given again.
    const Reply stage_again = Send_Stage(p, path, Regression_Replay("first-stage"), stage_key);
    EXPECT_EQ(stage_again.status, 200);
    EXPECT_EQ(stage_again.body, stage.body);
    EXPECT_EQ(Call("GET", "/v1/runs/" + path, "", {p.token}).body["stages"], 1);

    // The same key on another path, or from another player, is not the same request.
    EXPECT_EQ(Call("POST", "/v1/events",
                   R"({"events": [{"token": "r7k2qa", "time": "2026-01-05T08:00:00Z"}]})", {p.token, Key})
                  .status,
              422);
    const Player q = New_Player("Sam");
    EXPECT_EQ(Call("POST", "/v1/runs", "{}", {q.token, Key}).status, 201);

    // A refused write keeps nothing under its key: sent right, it runs.
    const std::string bad_key = "99998888777766665555444433332222";
    EXPECT_EQ(Call("PATCH", "/v1/players/me", R"({"name": ""})", {p.token, bad_key}).status, 400);
    // The same key and path with a corrected body. Had the 400 been kept under the key, it would
    // come back here.
    EXPECT_EQ(Call("PATCH", "/v1/players/me", R"({"name": "Pat II"})", {p.token, bad_key}).status, 200);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {p.token}).body["name"], "Pat II");

    // A key of the wrong form is refused before anything runs.
    EXPECT_EQ(Call("POST", "/v1/runs", "{}", {p.token, "short"}).status, 400);
    EXPECT_EQ(Call("POST", "/v1/runs", "{}", {p.token, "UPPERCASE-IS-NOT-HEX-0123456789"}).status, 400);
}

// A keyed stage whose write failed part way (here the stages' table out of reach after the key was
// claimed) holds nothing under its key: sent again, it is checked and taken, not "still running".
TEST_P(Writes, AKeyedWriteThatFailedPartWayRunsWhenSentAgain) {
    const Player p = New_Player("Pat");
    const std::string run = Run_For(p, "lost-then-continued");
    // The loss must be in the run first: the continue sent below is accepted only by a run that
    // stands after it.
    ASSERT_EQ(Send_Stage(p, run, Regression_Replay("lost-then-continued")).status, 200);
    // The lease ends with each call, so the test holds no connection while the server handles the
    // stage in between.
    const auto rename = [this](const char* from, const char* to) {
        Connection_Pool::Lease c = m_Pool.Take();
        c->Execute(std::string("ALTER TABLE ") + from + " RENAME TO " + to);
    };
    const std::string key = "aaaa1111bbbb2222cccc3333dddd4444";
    rename("stages", "stages_away");
    const Reply failed = Send_Stage(p, run, Regression_Replay("lost-then-continued-continue"), key);
    // The table is put back before anything is checked, so a failed check cannot leave the rest of
    // the test without it.
    rename("stages_away", "stages");
    EXPECT_GE(failed.status, 500) << failed.text;
    // Sent with the same key and the same text, as a client would after a failure.
    const Reply again = Send_Stage(p, run, Regression_Replay("lost-then-continued-continue"), key);
    EXPECT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.body["start"], "continue");
    // Two stages: the loss and one continue. The failed attempt left no stage behind.
    EXPECT_EQ(Call("GET", "/v1/runs/" + run, "", {p.token}).body["stages"], 2);
}

// Sends a full batch twice under one key, then batches that must be refused, and at the end reads
// the dashboard to see what was really counted.
TEST_P(Writes, EventsAreTakenOrRefusedWholeAndCountedOnceUnderAKey) {
    const Player p = New_Player("Pat");
    json batch = {{"events", json::array()}};
    // A hundred events is the largest batch taken; the one added further down makes it 101 and
    // gets a 400.
    for (int k = 0; k < 100; ++k)
        batch["events"].push_back({{"token", "m10x4d"}, {"time", "2026-01-05T08:00:00Z"}, {"stage", 10}});
    const Reply ok = Call("POST", "/v1/events", batch.dump(), {p.token, Key});
    ASSERT_EQ(ok.status, 200) << ok.text;
    EXPECT_EQ(ok.body["accepted"], 100);
    // The status alone does not show that nothing was added; the dashboard's count of 100 rather
    // than 200 does.
    EXPECT_EQ(Call("POST", "/v1/events", batch.dump(), {p.token, Key}).status, 200);
    batch["events"].push_back(batch["events"][0]);
    // Sent without a key, so the refusal is for the batch's size and not for a key used before.
    EXPECT_EQ(Call("POST", "/v1/events", batch.dump(), {p.token}).status, 400); // 101

    struct Case {
        const char* event;
        const char* names; // what the sentence names
    };
    // Each row breaks one rule: the token's form, a time that is not a real date or lies outside
    // the accepted span, a stage that is negative, above the limit or not whole, an unknown field,
    // or an event that is no object. In the last two the message names the event, not a field.
    const Case bad[] = {
        {R"({"token": "R7K2QA", "time": "2026-01-05T08:00:00Z"})", "events[1].token"},
        {R"({"token": "r7k2q", "time": "2026-01-05T08:00:00Z"})", "events[1].token"},
        {R"({"token": "r7k2qa", "time": "yesterday"})", "events[1].time"},
        {R"({"token": "r7k2qa", "time": "2026-02-30T08:00:00Z"})", "events[1].time"},
        {R"({"token": "r7k2qa", "time": "2019-12-31T23:59:59Z"})", "events[1].time"},
        {R"({"token": "r7k2qa", "time": "2026-01-07T09:00:00Z"})", "events[1].time"},
        {R"({"token": "r7k2qa", "time": "2026-01-05T08:00:00Z", "stage": -1})", "events[1].stage"},
        {R"({"token": "r7k2qa", "time": "2026-01-05T08:00:00Z", "stage": 10001})", "events[1].stage"},
        {R"({"token": "r7k2qa", "time": "2026-01-05T08:00:00Z", "stage": 2.5})", "events[1].stage"},
        {R"({"token": "r7k2qa", "time": "2026-01-05T08:00:00Z", "name": "x"})", "events[1]"},
        {R"("r7k2qa")", "events[1]"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.event);
        // The bad event comes second, after a sound one. The message must therefore say events[1],
        // and a batch taken in part would leave an r7k2qa row on the dashboard.
        const std::string body =
            std::string(R"({"events": [{"token": "r7k2qa", "time": "2026-01-05T08:00:00Z"}, )") + c.event +
            "]}";
        const Reply r = Call("POST", "/v1/events", body, {p.token});
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.body.value("error", "").find(c.names), std::string::npos) << r.text;
    }
    EXPECT_EQ(Call("POST", "/v1/events", R"({"events": []})", {p.token}).status, 400);

    // Counted once: the dashboard's data has the 100, none of the refused batches.
    const Reply data = Call("GET", "/dashboard.json");
    ASSERT_EQ(data.status, 200);
    // Compares the whole list, so one extra row from a refused batch fails it. Equal token and
    // stage are gathered in a single row.
    EXPECT_EQ(data.body["events"], json::parse(R"([{"token": "m10x4d", "stage": 10, "events": 100}])"));
}

// Plays a loss and its continue for one player and a first stage for another, adds a forged
// replay, and checks that the dashboard counts the three accepted stages alone.
TEST_P(Writes, TheDashboardCountsAcceptedPlayBesideTheBotsCurve) {
    const Player a = New_Player("A"), b = New_Player("B");
    const std::string run = Run_For(a, "lost-then-continued");
    ASSERT_EQ(Send_Stage(a, run, Regression_Replay("lost-then-continued")).status, 200);
    ASSERT_EQ(Send_Stage(a, run, Regression_Replay("lost-then-continued-continue")).status, 200);
    ASSERT_EQ(Send_Stage(b, Run_For(b, "first-stage"), Regression_Replay("first-stage")).status, 200);
    std::vector<std::string> forged = Lines(Regression_Replay("first-stage"));
    // Dropping the last line leaves a replay without its end. It goes to a fresh run, so the 422
    // comes from the text and not from a stage already taken.
    forged.pop_back();
    ASSERT_EQ(Send_Stage(b, Run_For(b, "first-stage"), Text(forged)).status, 422);

    const Reply data = Call("GET", "/dashboard.json");
    ASSERT_EQ(data.status, 200);
    // The list starts at stage 1, so a stage is found at its number less one: 0 for stage 1, 152
    // for stage 153.
    const json& s1 = data.body["stages"][0];
    const json& s153 = data.body["stages"][152];
    EXPECT_EQ(s1["wins"], 1);
    EXPECT_EQ(s1["median_turns"], 2);
    EXPECT_EQ(s1["reached"], 2); // both have won stage 1 or later (A's best is 153)
    EXPECT_EQ(s153["wins"], 1);
    EXPECT_EQ(s153["losses"], 1);
    // One win out of two plays, 1 / (1 + 1). A half is exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(s153["win_rate"], 0.5);
    // Only the kind of value is checked, so new figures for the bot do not break the test.
    EXPECT_TRUE(s153["bot_win_rate"].is_number());
    EXPECT_EQ(data.body["bot_skill"], "casual");
    const Reply page = Call("GET", "/dashboard");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.text.find("<svg"), std::string::npos);
    EXPECT_NE(page.text.find("<td>153</td>"), std::string::npos);
}

// A TEST_P body only describes a test; this line supplies the backends, and each test above runs
// once on each.
SERVER_BACKENDS(Writes);

} // namespace
