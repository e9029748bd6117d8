// The migrations (see Schema.h). Words between braces are the dialects' (Sql.h): {blob} bytes (BLOB,
// BYTEA), {serial} a key the database numbers (INTEGER PRIMARY KEY, BIGSERIAL PRIMARY KEY).
//
// What the tables hold:
//   players       an account: its name, the SHA-256 of its token, and of the Idempotency-Key it was
//                 made with, for a day (signup_key, signup_until)
//   runs          a run: its seed and first stage, and where its last accepted stage left it (the start
//                 and end matches as bytes, the match at the result when a skill decided it, and
//                 whether it was won): what the next stage is checked on
//   stages        every accepted stage of a run, in order (seq from 1), with its replay's text and digest
//   boards        a player's place on a board: week 0 is the board of all time, any other week the
//                 weekly board that began at that Monday (ms); behind = Board_Depth - stage, so that the
//                 board's order is (behind, reached, player) ascending on one index
//   board_counts  players on each board at each stage, and (from version 2) board_days and board_hours
//                 the same by the day and the hour they reached it: a rank adds these counts instead of
//                 counting every player above
//   achievements  the milestones a player has unlocked
//   stage_plays   accepted plays by stage, result and turns: the dashboard's counts and medians
//   events        the analytics events, and event_counts their counts by token and stage
//   idempotency   the first answer to a write with an Idempotency-Key (body NULL while it runs)
#include "server/store/Schema.h"

#include <string>
#include <vector>

namespace Server {

namespace {

const std::vector<const char*> Migrations = {
    // 1: the first schema.
    R"(
CREATE TABLE players (
    id BIGINT PRIMARY KEY,
    name TEXT NOT NULL,
    token_hash {blob} NOT NULL UNIQUE,
    created BIGINT NOT NULL,
    signup_key {blob} UNIQUE,
    signup_until BIGINT
);
CREATE TABLE runs (
    id BIGINT PRIMARY KEY,
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    seed BIGINT NOT NULL,
    first_stage INTEGER NOT NULL,
    created BIGINT NOT NULL,
    accepted INTEGER NOT NULL DEFAULT 0,
    last_start {blob},
    last_end {blob},
    last_end_at_result {blob},
    last_won SMALLINT NOT NULL DEFAULT 0,
    last_stage BIGINT
);
CREATE INDEX runs_player ON runs(player);
CREATE TABLE stages (
    id BIGINT PRIMARY KEY,
    run BIGINT NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    won SMALLINT NOT NULL,
    turns INTEGER NOT NULL,
    accepted BIGINT NOT NULL,
    digest {blob} NOT NULL,
    replay TEXT NOT NULL,
    UNIQUE (run, seq)
);
CREATE INDEX stages_player ON stages(player);
CREATE INDEX stages_digest ON stages(run, digest);
CREATE TABLE boards (
    week BIGINT NOT NULL,
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    behind INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    reached BIGINT NOT NULL,
    replay BIGINT NOT NULL,
    PRIMARY KEY (week, player)
);
CREATE INDEX boards_order ON boards(week, behind, reached, player);
CREATE INDEX boards_player ON boards(player);
CREATE TABLE board_counts (
    week BIGINT NOT NULL,
    stage INTEGER NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (week, stage)
);
CREATE TABLE achievements (
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    stage INTEGER NOT NULL,
    unlocked BIGINT NOT NULL,
    PRIMARY KEY (player, stage)
);
CREATE TABLE stage_plays (
    stage INTEGER NOT NULL,
    won SMALLINT NOT NULL,
    turns INTEGER NOT NULL,
    plays BIGINT NOT NULL,
    PRIMARY KEY (stage, won, turns)
);
CREATE TABLE events (
    id {serial},
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    token TEXT NOT NULL,
    time BIGINT NOT NULL,
    stage INTEGER,
    received BIGINT NOT NULL
);
CREATE INDEX events_player ON events(player);
CREATE TABLE event_counts (
    token TEXT NOT NULL,
    stage INTEGER NOT NULL,
    events BIGINT NOT NULL,
    PRIMARY KEY (token, stage)
);
CREATE TABLE idempotency (
    player BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    method TEXT NOT NULL,
    path TEXT NOT NULL,
    status INTEGER,
    body TEXT,
    created BIGINT NOT NULL,
    PRIMARY KEY (player, key)
);
CREATE INDEX idempotency_created ON idempotency(created);
)",
    // 2: the boards' counts by day and by hour, so that a rank never counts a crowded stage's players
    // one by one (days and hours since 1970, UTC); filled from the entries there are.
    R"(
CREATE TABLE board_days (
    week BIGINT NOT NULL,
    stage INTEGER NOT NULL,
    day BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (week, stage, day)
);
CREATE TABLE board_hours (
    week BIGINT NOT NULL,
    stage INTEGER NOT NULL,
    hour BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (week, stage, hour)
);
INSERT INTO board_days (week, stage, day, players)
    SELECT week, stage, reached / 86400000, COUNT(*) FROM boards GROUP BY week, stage, reached / 86400000;
INSERT INTO board_hours (week, stage, hour, players)
    SELECT week, stage, reached / 3600000, COUNT(*) FROM boards GROUP BY week, stage, reached / 3600000;
)",
};

} // namespace

int Schema_Version() {
    return static_cast<int>(Migrations.size());
}

int Migrate(Sql_Connection& db, std::int64_t now) {
    db.Begin();
    try {
        if (std::string(db.Backend()) == "postgresql")
            db.Run("migrate_lock", "SELECT pg_advisory_xact_lock(7220001)", {});
        db.Execute("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied "
                   "BIGINT NOT NULL)");
        const Sql_Result r =
            db.Run("migrate_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
        const int found = static_cast<int>(r.rows.at(0).Int(0));
        if (found > Schema_Version())
            throw Sql_Error(Sql_Error::Kind::Other,
                            "the database's schema is at version " + std::to_string(found) +
                                ", newer than this server's (" + std::to_string(Schema_Version()) + ")");
        for (int v = found + 1; v <= Schema_Version(); ++v) {
            db.Execute(Migrations[static_cast<std::size_t>(v - 1)]);
            db.Run("migrate_done", "INSERT INTO schema_migrations (version, applied) VALUES ($1, $2)",
                   {std::int64_t{v}, now});
        }
        db.Commit();
        return found;
    } catch (...) {
        db.Rollback();
        throw;
    }
}

} // namespace Server
