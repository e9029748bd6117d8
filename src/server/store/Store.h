#pragma once
// What the server keeps, as operations on one connection: every statement the service runs, each
// prepared once per connection under its name. The service composes them into transactions (Tx below),
// so that what belongs together is written together or not at all.
//
// Ids are the databases' signed 64-bit keys; times milliseconds since 1970 (UTC); a seed's 64 bits are
// kept as a signed number.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Sql.h"

namespace Server::Db {

// A board's weeks: 0 is the board of all time, any other value the Monday (ms) its week began.
constexpr std::int64_t All_Time = 0;
// The board's order is (behind, reached, player) ascending: behind = Board_Depth - stage.
constexpr int Board_Depth = 100000;

// A transaction that writes: committed by Commit(), rolled back when it goes out of scope before.
class Tx {
public:
    explicit Tx(Sql_Connection& db) : m_Db(db) { m_Db.Begin(); }
    ~Tx() {
        if (!m_Done) try {
                m_Db.Rollback();
            } catch (const Sql_Error&) { // the connection is broken: the pool drops it
            }
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;
    void Commit() {
        m_Db.Commit();
        m_Done = true;
    }

private:
    Sql_Connection& m_Db;
    bool m_Done = false;
};

// ---- Players -------------------------------------------------------------------------------------------

struct Player {
    std::int64_t id = 0;
    std::string name;
    std::int64_t created = 0;
    std::string token_hash;
};

void Insert_Player(Sql_Connection& db, const Player& p, const std::optional<std::string>& signup_key,
                   std::int64_t signup_until);
std::optional<Player> Player_By_Token(Sql_Connection& db, const std::string& token_hash);
std::optional<Player> Player_By_Id(Sql_Connection& db, std::int64_t id);
// The player made with this Idempotency-Key (its hash) while it still counts at `now`.
std::optional<Player> Player_By_Signup(Sql_Connection& db, const std::string& key_hash, std::int64_t now);
// The key's hold on the player it made ends once it no longer counts at `now` (the key may then be used
// again).
void Forget_Signup(Sql_Connection& db, const std::string& key_hash, std::int64_t now);
void Set_Token(Sql_Connection& db, std::int64_t player, const std::string& token_hash);
void Rename(Sql_Connection& db, std::int64_t player, const std::string& name);
// The player and everything of it; the boards' counts lose it.
void Delete_Player(Sql_Connection& db, std::int64_t player);

// ---- Runs and stages -----------------------------------------------------------------------------------

struct Run {
    std::int64_t id = 0, player = 0;
    std::uint64_t seed = 0;
    int first_stage = 0; // from 0
    std::int64_t created = 0;
    int accepted = 0;
    std::string last_start, last_end, last_end_at_result;
    bool last_won = false;
    std::optional<std::int64_t> last_stage;
};

void Insert_Run(Sql_Connection& db, const Run& r);
std::optional<Run> Run_Of(Sql_Connection& db, std::int64_t run, std::int64_t player);

struct Stage {
    std::int64_t id = 0, run = 0, player = 0;
    int seq = 0;   // from 1
    int stage = 0; // as the player counts, from 1
    bool won = false;
    int turns = 0;
    std::int64_t accepted = 0;
    std::string digest, replay;
};

// The stage of `run` whose replay has this digest, if one was accepted.
std::optional<Stage> Stage_By_Digest(Sql_Connection& db, std::int64_t run, const std::string& digest);
std::optional<Stage> Stage_By_Id(Sql_Connection& db, std::int64_t id); // without its replay
std::optional<std::string> Replay_Text(Sql_Connection& db, std::int64_t stage);
// The stage appended to its run and the run moved on to it, if the run still stood where the check
// found it (`accepted` stages); false, and nothing written, when another stage came first.
bool Append_Stage(Sql_Connection& db, const Stage& s, int accepted_before, const std::string& start,
                  const std::string& end, const std::string& end_at_result);
void Count_Play(Sql_Connection& db, int stage, bool won, int turns);

// ---- Boards --------------------------------------------------------------------------------------------

struct Entry {
    std::int64_t player = 0;
    std::string name;
    int stage = 0;
    std::int64_t reached = 0;
    std::int64_t replay = 0;
    int behind() const { return Board_Depth - stage; }
};

std::optional<Entry> Entry_Of(Sql_Connection& db, std::int64_t week, std::int64_t player);
// The player's place if `stage` is better than what the board has (or it has nothing); true when it
// moved. The counts follow.
bool Raise_Entry(Sql_Connection& db, std::int64_t week, std::int64_t player, int stage, std::int64_t reached,
                 std::int64_t replay);
// 1 + the players before `e` on the board.
std::int64_t Rank_Of(Sql_Connection& db, std::int64_t week, const Entry& e);
// Up to `limit` entries after (behind, reached, player) in the board's order, or before it going up
// (`up`: the nearest first).
std::vector<Entry> Entries_After(Sql_Connection& db, std::int64_t week, int behind, std::int64_t reached,
                                 std::int64_t player, int limit);
std::vector<Entry> Entries_Before(Sql_Connection& db, std::int64_t week, int behind, std::int64_t reached,
                                  std::int64_t player, int limit);

// ---- Achievements, events, the dashboard ---------------------------------------------------------------

// True when it was not unlocked before.
bool Unlock(Sql_Connection& db, std::int64_t player, int stage, std::int64_t now);
std::vector<std::pair<int, std::int64_t>> Achievements(Sql_Connection& db, std::int64_t player);

struct Event {
    std::string token;
    std::int64_t time = 0;
    std::optional<int> stage;
};
void Insert_Events(Sql_Connection& db, std::int64_t player, const std::vector<Event>& events,
                   std::int64_t now);

struct Play_Count {
    int stage = 0;
    bool won = false;
    int turns = 0;
    std::int64_t plays = 0;
};
std::vector<Play_Count> Play_Counts(Sql_Connection& db);
std::vector<std::pair<int, std::int64_t>> Board_Counts(Sql_Connection& db, std::int64_t week);
struct Event_Count {
    std::string token;
    int stage = 0;
    std::int64_t events = 0;
};
std::vector<Event_Count> Event_Counts(Sql_Connection& db);
std::int64_t Player_Count(Sql_Connection& db);

// ---- Idempotency ---------------------------------------------------------------------------------------

struct Kept_Answer {
    std::string method, path;
    std::optional<int> status; // nothing while the first request runs
    std::string body;
};
// Claims `key` for a request now (a claim older than `stale_before` is taken over); nothing when the
// claim is ours, else what is kept under the key.
std::optional<Kept_Answer> Claim_Key(Sql_Connection& db, std::int64_t player, const std::string& key,
                                     const std::string& method, const std::string& path, std::int64_t now,
                                     std::int64_t stale_before);
void Keep_Answer(Sql_Connection& db, std::int64_t player, const std::string& key, int status,
                 const std::string& body);
void Release_Key(Sql_Connection& db, std::int64_t player, const std::string& key);
// Answers kept from before `before` go (their keys may be used again).
std::int64_t Forget_Keys(Sql_Connection& db, std::int64_t before);
// The weekly boards of weeks that began before `before` go, with their counts.
std::int64_t Forget_Weeks(Sql_Connection& db, std::int64_t before);

} // namespace Server::Db
