#pragma once
// The games service: accounts, runs and their stages, the boards, achievements, events and the
// dashboard, as operations on plain requests (Exchange.h) over the store and the checks. Every time it
// uses is the request's `now`; it reads no clock.
//
// One class, its operations in one file per topic:
//   Api.cpp        Handle: the routes, the token, the Idempotency-Key, the answers to failures
//   Accounts.cpp   players: make, read, rename, delete
//   Runs.cpp       runs and their stages: make, read, a stage checked and taken in
//   Boards.cpp     the two boards (a page, around the player), achievements, replays
//   Events.cpp     the analytics events
//   Dashboard.cpp  the team's page and its data
#include <cstdint>
#include <optional>
#include <string>

#include "server/check/Check_Pool.h"
#include "server/service/Exchange.h"
#include "server/store/Connection_Pool.h"
#include "server/store/Store.h"

namespace Server {

class Service {
public:
    struct Setup {
        const Stage_Tables& tables;
        Connection_Pool& db;
        Check_Pool& checks;
        std::string balance_json; // the bot's balance report (docs/balance/balance.json); empty: none
    };
    explicit Service(Setup setup);

    // The request's answer, through `done`: at once, or when its check is over (on a worker's thread).
    void Handle(Request r, Answer_Done done);

    // The milestones that unlock achievements, as stage numbers.
    static constexpr int Milestones[] = {10, 20, 40, 60, 80, 100, 200};
    // Keys' answers are kept this long; a claim whose request never ended is taken over after Key_Stale.
    static constexpr Millis Key_Keep = 30ll * 86'400'000;
    static constexpr Millis Key_Stale = 60'000;
    static constexpr Millis Signup_Key_Keep = 86'400'000;
    // Weekly boards are kept this many weeks after the one in progress (the boards of all time, for good).
    static constexpr int Weeks_Kept = 8;

private:
    // The caller of a request that needs a token; and the request's key, when it has one.
    struct Caller {
        std::int64_t player = 0;
        std::string key; // the Idempotency-Key, empty when none
    };
    // Keeps a write's answer under its key, in the write's own transaction.
    void Keep(Sql_Connection& db, const Caller& c, const Answer& a) const;

    // Api.cpp
    void Route(const Request& r, const Answer_Done& done);
    std::optional<std::int64_t> Token_Player(Sql_Connection& db, const Request& r, Answer& refused) const;
    // Runs `write` for an authenticated request under its Idempotency-Key: a repeat gets the kept answer.
    void Write(const Request& r, const Answer_Done& done,
               const std::function<void(const Caller&, const Answer_Done&)>& write);

    // Accounts.cpp
    Answer Create_Player(const Request& r);
    Answer Me(std::int64_t player);
    Answer Rename(const Request& r, const Caller& c);
    Answer Delete(const Caller& c);

    // Runs.cpp
    Answer Create_Run(const Request& r, const Caller& c);
    Answer Run_Info(std::int64_t player, std::int64_t run);
    void Submit_Stage(const Request& r, const Caller& c, std::int64_t run, const Answer_Done& done);
    Answer Take_Stage(const Request& r, const Caller& c, const Db::Run& run, const Verdict& v);

    // Boards.cpp
    Answer Board(const Request& r, bool weekly, std::optional<std::int64_t> me);
    Answer Around_Me(const Request& r, bool weekly, std::int64_t me);
    Answer Achievements(std::int64_t player);
    Answer Replay(std::int64_t stage);

    // Events.cpp
    Answer Events(const Request& r, const Caller& c);

    // Dashboard.cpp
    Answer Dashboard(bool page);

    Setup m_Setup;
};

// The week of a board: All_Time, or the Monday of `now`.
std::int64_t Board_Week(bool weekly, Millis now);

} // namespace Server
