// Accounts on both backends: made, read, renamed, deleted with everything of them; the token kept only
// as a hash; a repeated sign-up.
#include "Service_Fixture.h"

namespace {

using namespace Server_Test;

// Drives the account requests through the fixture's in-process service and reads the players table
// directly where an answer cannot show what is stored. Each test gets a new fixture, so it starts
// with an empty database and the clock at Monday_Nine, and can count on exact row and entry
// counts. The token from a sign-up answer is what authorises the later requests, so the tests
// carry it from call to call.
class Accounts : public Service_Fixture {};

TEST_P(Accounts, APlayerIsMadeReadRenamedAndDeletedWithEverythingOfIt) {
    const Reply made = Call("POST", "/v1/players", R"({"name": "  Pat the Great  "})");
    ASSERT_EQ(made.status, 201) << made.text;
    const std::string token = made.body["token"];
    EXPECT_EQ(made.body["name"], "Pat the Great");
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The database holds the token's hash, never the token.
    {
        Connection_Pool::Lease c = m_Pool.Take();
        // The database is fresh and one player has signed up, so exactly one row is expected
        // without a WHERE.
        const Server::Sql_Result r = c->Run("t_tokens", "SELECT token_hash FROM players", {});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].Bytes(0), Server::Secret_Hash(token));
        EXPECT_EQ(r.rows[0].Bytes(0).find(token), std::string::npos);
    }

    Reply me = Call("GET", "/v1/players/me", "", {token});
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body["player"], made.body["player"]);
    // With no stage won, the reached stage is 0 and the rank is null rather than a number.
    EXPECT_EQ(me.body["reached_stage"], 0);
    EXPECT_TRUE(me.body["rank"].is_null());

    EXPECT_EQ(Call("PATCH", "/v1/players/me", R"({"name": "Sam"})", {token}).status, 200);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {token}).body["name"], "Sam");

    // A stage on the board, then the account deleted: the token, the entry and the replay go with it.
    const Player p{made.body["player"], token};
    const std::string run = New_Run(p, Bot_Run_Seed(7, 0, 0));
    const Reply stage = Send_Stage(p, run, Regression_Replay("first-stage"));
    ASSERT_EQ(stage.status, 200) << stage.text;
    // The entry has to be seen here first, or the empty board after the deletion would prove
    // nothing.
    EXPECT_EQ(Call("GET", "/v1/leaderboards/reached_stage").body["entries"].size(), 1u);
    EXPECT_EQ(Call("DELETE", "/v1/players/me", "", {token}).status, 200);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {token}).status, 401);
    // A repeated deletion fails at authorisation: the token no longer belongs to a player, hence
    // 401 and not 404.
    EXPECT_EQ(Call("DELETE", "/v1/players/me", "", {token}).status, 401);
    EXPECT_EQ(Call("GET", "/v1/leaderboards/reached_stage").body["entries"].size(), 0u);
    EXPECT_EQ(Call("GET", "/v1/replays/" + stage.body["replay"].get<std::string>()).status, 404);
    // The counts behind the ranks lost the player too: a new player at stage 1 is first.
    const Player q = New_Player("Lee");
    ASSERT_EQ(Send_Stage(q, New_Run(q, Bot_Run_Seed(7, 0, 0)), Regression_Replay("first-stage")).status, 200);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {q.token}).body["rank"], 1);
}

TEST_P(Accounts, NamesAreOneToTwentyPrintableCharactersOnceTrimmed) {
    struct Case {
        // Held as json so that a number, a null and an array can be sent as the name too.
        json name;
        int status;
        // Compared only when the status is 201.
        const char* kept;
    };
    // The limit counts what is left after trimming: the third name is 24 characters as sent but 17
    // once trimmed, so it passes. Twenty digits pass and twenty-one do not, and five spaces trim
    // to an empty name.
    const Case cases[] = {
        {"A", 201, "A"},
        {"Player 1234", 201, "Player 1234"},
        {"   twenty characters    ", 201, "twenty characters"},
        {"12345678901234567890", 201, "12345678901234567890"},
        {"123456789012345678901", 400, ""},
        {"", 400, ""},
        {"     ", 400, ""},
        {"tab\there", 400, ""},
        {"new\nline", 400, ""},
        {"caf\xc3\xa9", 400, ""},
        {42, 400, ""},
        {nullptr, 400, ""},
        {json::array({"Pat"}), 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.dump());
        const Reply r = Call("POST", "/v1/players", json{{"name", c.name}}.dump());
        EXPECT_EQ(r.status, c.status) << r.text;
        if (c.status == 201) {
            EXPECT_EQ(r.body["name"], c.kept);
        } else {
            EXPECT_TRUE(r.body["error"].is_string());
        }
    }
}

TEST_P(Accounts, ASignUpRepeatedWithItsKeyGivesTheSamePlayerANewToken) {
    const Call_Options keyed{"", "5f0c6a2e-9b1d-4c3a-8e7f-0a1b2c3d4e5f"};
    const Reply first = Call("POST", "/v1/players", R"({"name": "Pat"})", keyed);
    ASSERT_EQ(first.status, 201);
    const Reply again = Call("POST", "/v1/players", R"({"name": "Pat"})", keyed);
    // 200 instead of 201 tells a repeat from a new sign-up. Only the hash of the first token is
    // stored, so the repeat issues another token and the first stops working.
    ASSERT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.Header("Idempotent-Replay"), "true");
    EXPECT_EQ(again.body["player"], first.body["player"]);
    EXPECT_NE(again.body["token"], first.body["token"]);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {first.body["token"]}).status, 401);
    EXPECT_EQ(Call("GET", "/v1/players/me", "", {again.body["token"]}).status, 200);
    // After a day the key makes a player of its own.
    now += Day + 1;
    // The clock stood still until now, so this request comes 86,400,001 ms after the first, one
    // past a full day.
    const Reply later = Call("POST", "/v1/players", R"({"name": "Pat"})", keyed);
    EXPECT_EQ(later.status, 201);
}

// Runs every test above once per backend; a TEST_P suite without an instantiation has no parameter
// to run with.
SERVER_BACKENDS(Accounts);

} // namespace
