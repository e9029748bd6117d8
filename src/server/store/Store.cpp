// The statements (see Store.h). Each is written once for both databases; Sql.h says how their words
// differ.
//
// A rank is never a count of the players above: a stage that many players are stuck at would make it a
// count of hundreds of thousands of index entries. It adds the counts the server keeps as entries move:
// the players of every stage above (a row a stage), the players of the same stage who reached it on an
// earlier day (a row a day), in an earlier hour of the same day (a row an hour), and then counts only
// the players of the same stage and hour who came first (what one hour brings).
#include "server/store/Store.h"

namespace Server::Db {

namespace {

using V = std::vector<Sql_Value>;

Sql_Value Bytes(const std::string& s) {
    return Blob{s};
}

Player Player_From(const Sql_Row& r) {
    return {r.Int(0), r.Text(1), r.Int(2), r.Bytes(3)};
}

Entry Entry_From(const Sql_Row& r) {
    return {r.Int(0), r.Text(1), static_cast<int>(r.Int(2)), r.Int(3), r.Int(4)};
}

constexpr std::int64_t Hour_Ms = 3'600'000, Day_Ms = 24 * Hour_Ms;

// An entry of `stage` reached at `reached` comes onto the board's counts (delta 1) or leaves them (-1).
void Add_Count(Sql_Connection& db, std::int64_t week, int stage, std::int64_t reached, int delta) {
    db.Run("count_board",
           "INSERT INTO board_counts (week, stage, players) VALUES ($1, $2, $3) "
           "ON CONFLICT (week, stage) DO UPDATE SET players = board_counts.players + $3",
           {week, std::int64_t{stage}, std::int64_t{delta}});
    db.Run("count_board_day",
           "INSERT INTO board_days (week, stage, day, players) VALUES ($1, $2, $3, $4) "
           "ON CONFLICT (week, stage, day) DO UPDATE SET players = board_days.players + $4",
           {week, std::int64_t{stage}, reached / Day_Ms, std::int64_t{delta}});
    db.Run("count_board_hour",
           "INSERT INTO board_hours (week, stage, hour, players) VALUES ($1, $2, $3, $4) "
           "ON CONFLICT (week, stage, hour) DO UPDATE SET players = board_hours.players + $4",
           {week, std::int64_t{stage}, reached / Hour_Ms, std::int64_t{delta}});
}

constexpr const char* Entry_Columns = "SELECT b.player, p.name, b.stage, b.reached, b.replay FROM boards b "
                                      "JOIN players p ON p.id = b.player ";

} // namespace

void Insert_Player(Sql_Connection& db, const Player& p, const std::optional<std::string>& signup_key,
                   std::int64_t signup_until) {
    db.Run("insert_player",
           "INSERT INTO players (id, name, token_hash, created, signup_key, signup_until) "
           "VALUES ($1, $2, $3, $4, $5, $6)",
           {p.id, p.name, Bytes(p.token_hash), p.created, signup_key ? Bytes(*signup_key) : Sql_Value{},
            signup_key ? Sql_Value{signup_until} : Sql_Value{}});
}

std::optional<Player> Player_By_Token(Sql_Connection& db, const std::string& token_hash) {
    const Sql_Result r =
        db.Run("player_by_token", "SELECT id, name, created, token_hash FROM players WHERE token_hash = $1",
               {Bytes(token_hash)});
    if (r.rows.empty()) return std::nullopt;
    return Player_From(r.rows[0]);
}

std::optional<Player> Player_By_Id(Sql_Connection& db, std::int64_t id) {
    const Sql_Result r =
        db.Run("player_by_id", "SELECT id, name, created, token_hash FROM players WHERE id = $1", {id});
    if (r.rows.empty()) return std::nullopt;
    return Player_From(r.rows[0]);
}

std::optional<Player> Player_By_Signup(Sql_Connection& db, const std::string& key_hash, std::int64_t now) {
    const Sql_Result r = db.Run("player_by_signup",
                                "SELECT id, name, created, token_hash FROM players "
                                "WHERE signup_key = $1 AND signup_until > $2",
                                {Bytes(key_hash), now});
    if (r.rows.empty()) return std::nullopt;
    return Player_From(r.rows[0]);
}

void Forget_Signup(Sql_Connection& db, const std::string& key_hash, std::int64_t now) {
    db.Run("forget_signup",
           "UPDATE players SET signup_key = NULL, signup_until = NULL WHERE signup_key = $1 AND signup_until "
           "<= $2",
           {Bytes(key_hash), now});
}

void Set_Token(Sql_Connection& db, std::int64_t player, const std::string& token_hash) {
    db.Run("set_token", "UPDATE players SET token_hash = $1 WHERE id = $2", {Bytes(token_hash), player});
}

void Rename(Sql_Connection& db, std::int64_t player, const std::string& name) {
    db.Run("rename", "UPDATE players SET name = $1 WHERE id = $2", {name, player});
}

void Delete_Player(Sql_Connection& db, std::int64_t player) {
    const Sql_Result places =
        db.Run("places_of", "SELECT week, stage, reached FROM boards WHERE player = $1", {player});
    for (const Sql_Row& r : places.rows)
        Add_Count(db, r.Int(0), static_cast<int>(r.Int(1)), r.Int(2), -1);
    db.Run("delete_player", "DELETE FROM players WHERE id = $1", {player});
}

void Insert_Run(Sql_Connection& db, const Run& r) {
    db.Run("insert_run",
           "INSERT INTO runs (id, player, seed, first_stage, created) VALUES ($1, $2, $3, $4, $5)",
           {r.id, r.player, static_cast<std::int64_t>(r.seed), std::int64_t{r.first_stage}, r.created});
}

std::optional<Run> Run_Of(Sql_Connection& db, std::int64_t run, std::int64_t player) {
    const Sql_Result r =
        db.Run("run_of",
               "SELECT id, player, seed, first_stage, created, accepted, last_start, last_end, "
               "last_won, last_stage, last_end_at_result FROM runs WHERE id = $1 AND player = $2",
               {run, player});
    if (r.rows.empty()) return std::nullopt;
    const Sql_Row& row = r.rows[0];
    Run out;
    out.id = row.Int(0);
    out.player = row.Int(1);
    out.seed = static_cast<std::uint64_t>(row.Int(2));
    out.first_stage = static_cast<int>(row.Int(3));
    out.created = row.Int(4);
    out.accepted = static_cast<int>(row.Int(5));
    if (!row.Null(6)) out.last_start = row.Bytes(6);
    if (!row.Null(7)) out.last_end = row.Bytes(7);
    out.last_won = row.Int(8) != 0;
    if (!row.Null(9)) out.last_stage = row.Int(9);
    if (!row.Null(10)) out.last_end_at_result = row.Bytes(10);
    return out;
}

namespace {

Stage Stage_From(const Sql_Row& r) {
    Stage s;
    s.id = r.Int(0);
    s.run = r.Int(1);
    s.player = r.Int(2);
    s.seq = static_cast<int>(r.Int(3));
    s.stage = static_cast<int>(r.Int(4));
    s.won = r.Int(5) != 0;
    s.turns = static_cast<int>(r.Int(6));
    s.accepted = r.Int(7);
    return s;
}

} // namespace

std::optional<Stage> Stage_By_Digest(Sql_Connection& db, std::int64_t run, const std::string& digest) {
    const Sql_Result r = db.Run("stage_by_digest",
                                "SELECT id, run, player, seq, stage, won, turns, accepted FROM stages "
                                "WHERE run = $1 AND digest = $2",
                                {run, Bytes(digest)});
    if (r.rows.empty()) return std::nullopt;
    return Stage_From(r.rows[0]);
}

std::optional<Stage> Stage_By_Id(Sql_Connection& db, std::int64_t id) {
    const Sql_Result r =
        db.Run("stage_by_id",
               "SELECT id, run, player, seq, stage, won, turns, accepted FROM stages WHERE id = $1", {id});
    if (r.rows.empty()) return std::nullopt;
    return Stage_From(r.rows[0]);
}

std::optional<std::string> Replay_Text(Sql_Connection& db, std::int64_t stage) {
    const Sql_Result r = db.Run("replay_text", "SELECT replay FROM stages WHERE id = $1", {stage});
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0].Text(0);
}

bool Append_Stage(Sql_Connection& db, const Stage& s, int accepted_before, const std::string& start,
                  const std::string& end, const std::string& end_at_result) {
    const Sql_Result moved = db.Run(
        "move_run",
        "UPDATE runs SET accepted = accepted + 1, last_start = $1, last_end = $2, last_end_at_result = $3, "
        "last_won = $4, last_stage = $5 WHERE id = $6 AND accepted = $7",
        {Bytes(start), Bytes(end), end_at_result.empty() ? Sql_Value{} : Bytes(end_at_result),
         std::int64_t{s.won}, s.id, s.run, std::int64_t{accepted_before}});
    if (moved.changed != 1) return false;
    db.Run("insert_stage",
           "INSERT INTO stages (id, run, player, seq, stage, won, turns, accepted, digest, replay) "
           "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
           {s.id, s.run, s.player, std::int64_t{s.seq}, std::int64_t{s.stage}, std::int64_t{s.won},
            std::int64_t{s.turns}, s.accepted, Bytes(s.digest), s.replay});
    return true;
}

void Count_Play(Sql_Connection& db, int stage, bool won, int turns) {
    db.Run("count_play",
           "INSERT INTO stage_plays (stage, won, turns, plays) VALUES ($1, $2, $3, 1) "
           "ON CONFLICT (stage, won, turns) DO UPDATE SET plays = stage_plays.plays + 1",
           {std::int64_t{stage}, std::int64_t{won}, std::int64_t{turns}});
}

std::optional<Entry> Entry_Of(Sql_Connection& db, std::int64_t week, std::int64_t player) {
    const Sql_Result r = db.Run(
        "entry_of", std::string(Entry_Columns) + "WHERE b.week = $1 AND b.player = $2", {week, player});
    if (r.rows.empty()) return std::nullopt;
    return Entry_From(r.rows[0]);
}

bool Raise_Entry(Sql_Connection& db, std::int64_t week, std::int64_t player, int stage, std::int64_t reached,
                 std::int64_t replay) {
    const Sql_Result r =
        db.Run("place_for_update", "SELECT stage, reached FROM boards WHERE week = $1 AND player = $2{lock}",
               {week, player});
    if (!r.rows.empty()) {
        const int was = static_cast<int>(r.rows[0].Int(0));
        if (was >= stage) return false;
        db.Run("raise_place",
               "UPDATE boards SET behind = $1, stage = $2, reached = $3, replay = $4 WHERE week = $5 AND "
               "player = $6",
               {std::int64_t{Board_Depth - stage}, std::int64_t{stage}, reached, replay, week, player});
        Add_Count(db, week, was, r.rows[0].Int(1), -1);
    } else {
        db.Run("insert_place",
               "INSERT INTO boards (week, player, behind, stage, reached, replay) VALUES ($1, $2, $3, $4, "
               "$5, $6)",
               {week, player, std::int64_t{Board_Depth - stage}, std::int64_t{stage}, reached, replay});
    }
    Add_Count(db, week, stage, reached, 1);
    return true;
}

std::int64_t Rank_Of(Sql_Connection& db, std::int64_t week, const Entry& e) {
    // One statement, one round trip: the four parts of the players before `e` (see the top).
    const Sql_Result r = db.Run(
        "rank_of",
        "SELECT (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE week = $1 AND stage > $2), "
        "(SELECT COALESCE(SUM(players), 0) FROM board_days WHERE week = $1 AND stage = $2 AND day < $3), "
        "(SELECT COALESCE(SUM(players), 0) FROM board_hours WHERE week = $1 AND stage = $2 AND hour >= $4 "
        "AND hour < $5), "
        "(SELECT COUNT(*) FROM boards WHERE week = $1 AND behind = $6 AND reached >= $7 AND "
        "(reached, player) < ($8, $9))",
        {week, std::int64_t{e.stage}, e.reached / Day_Ms, e.reached / Day_Ms * 24, e.reached / Hour_Ms,
         std::int64_t{e.behind()}, e.reached / Hour_Ms * Hour_Ms, e.reached, e.player});
    const Sql_Row& row = r.rows.at(0);
    return 1 + row.Int(0) + row.Int(1) + row.Int(2) + row.Int(3);
}

std::vector<Entry> Entries_After(Sql_Connection& db, std::int64_t week, int behind, std::int64_t reached,
                                 std::int64_t player, int limit) {
    const Sql_Result r = db.Run("entries_after",
                                std::string(Entry_Columns) +
                                    "WHERE b.week = $1 AND (b.behind, b.reached, b.player) > ($2, $3, $4) "
                                    "ORDER BY b.behind, b.reached, b.player LIMIT $5",
                                {week, std::int64_t{behind}, reached, player, std::int64_t{limit}});
    std::vector<Entry> out;
    for (const Sql_Row& row : r.rows)
        out.push_back(Entry_From(row));
    return out;
}

std::vector<Entry> Entries_Before(Sql_Connection& db, std::int64_t week, int behind, std::int64_t reached,
                                  std::int64_t player, int limit) {
    const Sql_Result r = db.Run("entries_before",
                                std::string(Entry_Columns) +
                                    "WHERE b.week = $1 AND (b.behind, b.reached, b.player) < ($2, $3, $4) "
                                    "ORDER BY b.behind DESC, b.reached DESC, b.player DESC LIMIT $5",
                                {week, std::int64_t{behind}, reached, player, std::int64_t{limit}});
    std::vector<Entry> out;
    for (const Sql_Row& row : r.rows)
        out.push_back(Entry_From(row));
    return out;
}

bool Unlock(Sql_Connection& db, std::int64_t player, int stage, std::int64_t now) {
    return db.Run("unlock",
                  "INSERT INTO achievements (player, stage, unlocked) VALUES ($1, $2, $3) "
                  "ON CONFLICT (player, stage) DO NOTHING",
                  {player, std::int64_t{stage}, now})
               .changed == 1;
}

std::vector<std::pair<int, std::int64_t>> Achievements(Sql_Connection& db, std::int64_t player) {
    const Sql_Result r =
        db.Run("achievements", "SELECT stage, unlocked FROM achievements WHERE player = $1 ORDER BY stage",
               {player});
    std::vector<std::pair<int, std::int64_t>> out;
    for (const Sql_Row& row : r.rows)
        out.emplace_back(static_cast<int>(row.Int(0)), row.Int(1));
    return out;
}

void Insert_Events(Sql_Connection& db, std::int64_t player, const std::vector<Event>& events,
                   std::int64_t now) {
    for (const Event& e : events) {
        db.Run("insert_event",
               "INSERT INTO events (player, token, time, stage, received) VALUES ($1, $2, $3, $4, $5)",
               {player, e.token, e.time, e.stage ? Sql_Value{std::int64_t{*e.stage}} : Sql_Value{}, now});
        db.Run("count_event",
               "INSERT INTO event_counts (token, stage, events) VALUES ($1, $2, 1) "
               "ON CONFLICT (token, stage) DO UPDATE SET events = event_counts.events + 1",
               {e.token, std::int64_t{e.stage.value_or(0)}});
    }
}

std::vector<Play_Count> Play_Counts(Sql_Connection& db) {
    const Sql_Result r = db.Run("play_counts",
                                "SELECT stage, won, turns, plays FROM stage_plays "
                                "ORDER BY stage, won, turns",
                                {});
    std::vector<Play_Count> out;
    for (const Sql_Row& row : r.rows)
        out.push_back(
            {static_cast<int>(row.Int(0)), row.Int(1) != 0, static_cast<int>(row.Int(2)), row.Int(3)});
    return out;
}

std::vector<std::pair<int, std::int64_t>> Board_Counts(Sql_Connection& db, std::int64_t week) {
    const Sql_Result r = db.Run("board_counts",
                                "SELECT stage, players FROM board_counts WHERE week = $1 AND players > 0 "
                                "ORDER BY stage",
                                {week});
    std::vector<std::pair<int, std::int64_t>> out;
    for (const Sql_Row& row : r.rows)
        out.emplace_back(static_cast<int>(row.Int(0)), row.Int(1));
    return out;
}

std::vector<Event_Count> Event_Counts(Sql_Connection& db) {
    const Sql_Result r =
        db.Run("event_counts", "SELECT token, stage, events FROM event_counts ORDER BY token, stage", {});
    std::vector<Event_Count> out;
    for (const Sql_Row& row : r.rows)
        out.push_back({row.Text(0), static_cast<int>(row.Int(1)), row.Int(2)});
    return out;
}

std::int64_t Player_Count(Sql_Connection& db) {
    return db.Run("player_count", "SELECT COUNT(*) FROM players", {}).rows.at(0).Int(0);
}

std::optional<Kept_Answer> Claim_Key(Sql_Connection& db, std::int64_t player, const std::string& key,
                                     const std::string& method, const std::string& path, std::int64_t now,
                                     std::int64_t stale_before) {
    const Sql_Result claimed = db.Run("claim_key",
                                      "INSERT INTO idempotency (player, key, method, path, created) "
                                      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player, key) DO NOTHING",
                                      {player, key, method, path, now});
    if (claimed.changed == 1) return std::nullopt;
    const Sql_Result r = db.Run(
        "kept_answer", "SELECT method, path, status, body FROM idempotency WHERE player = $1 AND key = $2",
        {player, key});
    if (r.rows.empty()) return Kept_Answer{method, path, std::nullopt, ""}; // just released: in progress
    const Sql_Row& row = r.rows[0];
    Kept_Answer k{row.Text(0), row.Text(1), std::nullopt, ""};
    if (!row.Null(2)) {
        k.status = static_cast<int>(row.Int(2));
        k.body = row.Text(3);
        return k;
    }
    // A claim whose request never finished (its server stopped) is taken over.
    if (k.method == method && k.path == path &&
        db.Run("take_over_key",
               "UPDATE idempotency SET created = $1 WHERE player = $2 AND key = $3 AND status IS NULL AND "
               "created < $4",
               {now, player, key, stale_before})
                .changed == 1)
        return std::nullopt;
    return k;
}

void Keep_Answer(Sql_Connection& db, std::int64_t player, const std::string& key, int status,
                 const std::string& body) {
    db.Run("keep_answer", "UPDATE idempotency SET status = $1, body = $2 WHERE player = $3 AND key = $4",
           {std::int64_t{status}, body, player, key});
}

void Release_Key(Sql_Connection& db, std::int64_t player, const std::string& key) {
    db.Run("release_key", "DELETE FROM idempotency WHERE player = $1 AND key = $2 AND status IS NULL",
           {player, key});
}

std::int64_t Forget_Weeks(Sql_Connection& db, std::int64_t before) {
    db.Run("forget_week_counts", "DELETE FROM board_counts WHERE week <> 0 AND week < $1", {before});
    db.Run("forget_week_days", "DELETE FROM board_days WHERE week <> 0 AND week < $1", {before});
    db.Run("forget_week_hours", "DELETE FROM board_hours WHERE week <> 0 AND week < $1", {before});
    return db.Run("forget_weeks", "DELETE FROM boards WHERE week <> 0 AND week < $1", {before}).changed;
}

std::int64_t Forget_Keys(Sql_Connection& db, std::int64_t before) {
    return db.Run("forget_keys", "DELETE FROM idempotency WHERE created < $1", {before}).changed;
}

} // namespace Server::Db
