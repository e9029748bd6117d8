// Runs and their stages.
//
// A stage goes through three steps: its run is read (the player's, and the stage not in it already: the
// digest of its text), the check runs on a worker (no connection is held meanwhile), and the verdict is
// taken in: in one transaction the run moves on (only if it still stands where the check found it: a
// second stage sent at the same time loses), the stage is kept with its replay, the plays are counted,
// and a win raises the player's places on both boards and unlocks its milestone.
#include <algorithm>

#include "server/service/Json_Body.h"
#include "server/service/Secrets.h"
#include "server/service/Service.h"

namespace Server {

using nlohmann::json;

namespace {

// Exactly 262144 bytes still pass, as Submit_Stage refuses only sizes above this.
constexpr std::size_t Max_Replay_Bytes = 256 * 1024;
// A seed the server picks: safe as a number in JavaScript too.
constexpr std::uint64_t Picked_Seed_Mask = (std::uint64_t{1} << 53) - 1;

// A player without an entry on that board gets null instead of a rank. Take_Stage calls this
// inside its transaction, after the raises, so the rank already takes in the win being answered.
json Rank_Json(Sql_Connection& db, std::int64_t week, std::int64_t player) {
    const std::optional<Db::Entry> e = Db::Entry_Of(db, week, player);
    return e ? json(Db::Rank_Of(db, week, *e)) : json(nullptr);
}

} // namespace

// The body is checked in full before a connection is taken, so a malformed request costs the pool
// nothing. The run, and the answer kept under the caller's key, are then written in one
// transaction.
Answer Service::Create_Run(const Request& r, const Caller& c) {
    std::string error;
    const std::optional<Json_Body> body = Json_Body::Read(r.body, {"seed", "stage"}, error);
    if (!body) return Error_Answer(400, error);
    // The mask applies to picked seeds only. A seed sent by the client replaces this one and may
    // be any unsigned 64-bit number.
    std::uint64_t seed = static_cast<std::uint64_t>(Random_Id()) & Picked_Seed_Mask;
    if (body->Has("seed")) {
        const std::optional<std::uint64_t> s = body->Whole("seed", 0, ~std::uint64_t{0}, error);
        if (!s) return Error_Answer(400, error);
        seed = *s;
    }
    int stage = 1;
    if (body->Has("stage")) {
        const std::optional<std::uint64_t> s =
            body->Whole("stage", 1, static_cast<std::uint64_t>(m_Setup.tables.Stages()), error);
        if (!s) return Error_Answer(400, error);
        stage = static_cast<int>(*s);
    }
    Connection_Pool::Lease db = m_Setup.db.Take();
    if (stage > 1) {
        // The best entry must reach at least the stage before the one asked for: with a best of 9,
        // a run may begin at 10, while 11 is refused because 9 + 1 < 11. Stage 1 needs no entry,
        // so it skips the query.
        const std::optional<Db::Entry> best = Db::Entry_Of(*db, Db::All_Time, c.player);
        if (!best || best->stage + 1 < stage)
            return Error_Answer(422, "a run can begin at stage " + std::to_string(stage) +
                                         " only after stage " + std::to_string(stage - 1) + " was won here");
    }
    // Each attempt draws a new id and opens its own transaction, because PostgreSQL takes no more
    // statements in a transaction after one has failed. Eight conflicts in a row end in the 503
    // below.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Db::Run run;
        run.id = Random_Id();
        run.player = c.player;
        run.seed = seed;
        // Runs store their first stage counted from 0, while the API counts from 1: a request for
        // stage 5 is stored as 4, and Run_Info adds the 1 back.
        run.first_stage = stage - 1;
        run.created = r.now;
        Db::Tx tx(*db);
        try {
            Db::Insert_Run(*db, run);
        } catch (const Sql_Error& e) {
            // Only a taken key is worth another id; other database errors go up to the caller.
            if (e.kind() != Sql_Error::Kind::Conflict) throw;
            continue; // an id taken
        }
        const Answer a = Json_Answer(201, json{{"run", Id_Text(run.id)}, {"seed", seed}, {"stage", stage}});
        // Kept before the commit, so the run and its answer are stored together or not at all, and
        // a repeated key cannot find a run without its answer.
        Keep(*db, c, a);
        tx.Commit();
        return a;
    }
    return Error_Answer(503, "the server could not make a run; try again");
}

// The lookup takes the player as well as the id, so a run of another player gets the same 404 as
// one that does not exist.
Answer Service::Run_Info(std::int64_t player, std::int64_t run_id) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::optional<Db::Run> run = Db::Run_Of(*db, run_id, player);
    if (!run) return Error_Answer(404, "there is no such run");
    json out{{"run", Id_Text(run->id)},
             {"seed", run->seed},
             {"first_stage", run->first_stage + 1},
             {"created", Time_Text(run->created)},
             {"stages", run->accepted},
             {"last", nullptr}};
    // "last" stays null for a run that has no accepted stage yet.
    if (run->last_stage)
        if (const std::optional<Db::Stage> s = Db::Stage_By_Id(*db, *run->last_stage))
            out["last"] = {{"stage", s->stage},
                           {"result", s->won ? "win" : "lose"},
                           {"replay", Id_Text(s->id)},
                           {"accepted", Time_Text(s->accepted)}};
    return Json_Answer(200, out);
}

// Answers through `done` in every case: here for a refusal or a full queue, otherwise from the
// worker's callback. The cheap checks of size and media type come before the hash and the
// database.
void Service::Submit_Stage(const Request& r, const Caller& c, std::int64_t run_id, const Answer_Done& done) {
    if (r.body.size() > Max_Replay_Bytes) return done(Error_Answer(413, "a replay is at most 256 KiB"));
    if (Media_Type(r.content_type) != "text/plain")
        return done(Error_Answer(415, "a stage is sent as its replay's text (Content-Type: text/plain)"));
    Db::Run run;
    const std::string digest = Secret_Hash(r.body);
    {
        // The inner block gives the connection back before the check is queued, so a slow check
        // does not keep one of the pool's connections from other requests.
        Connection_Pool::Lease db = m_Setup.db.Take();
        std::optional<Db::Run> found = Db::Run_Of(*db, run_id, c.player);
        if (!found) return done(Error_Answer(404, "there is no such run"));
        run = std::move(*found);
        // A run with nothing accepted cannot hold this text already, so the digest query is
        // skipped.
        if (run.accepted > 0)
            if (const std::optional<Db::Stage> same = Db::Stage_By_Digest(*db, run.id, digest))
                return done(Error_Answer(409, "this stage is already in the run: stage " +
                                                  std::to_string(same->stage) + ", accepted at " +
                                                  Time_Text(same->accepted)));
    }
    // The check works from this copy of the run's position. Take_Stage later compares the same
    // snapshot with the stored run, which may have changed in between.
    Run_State state;
    state.seed = run.seed;
    state.first_stage = run.first_stage;
    state.accepted = run.accepted;
    state.last_start = run.last_start;
    state.last_end = run.last_end;
    state.last_end_at_result = run.last_end_at_result;
    state.last_won = run.last_won;
    Request kept = r; // the request outlives this call: the verdict comes on a worker's thread
    // The callback holds copies of the request, caller, run and `done`, but only a pointer to the
    // service, which therefore has to outlive the checks it has queued. Errors are turned into
    // answers inside the callback, since the caller's frame is gone by then.
    const bool queued =
        m_Setup.checks.Submit(r.body, std::move(state), [this, kept, c, run, done](Verdict v) {
            try {
                // A retry verdict says nothing about the stage itself, so it is tested before
                // `accepted` and answered as a 503 the client may repeat.
                if (v.retry) {
                    Answer a = Error_Answer(503, v.error);
                    a.headers.emplace_back("Retry-After", "2");
                    return done(a);
                }
                if (!v.accepted) {
                    json body{{"error", v.error}};
                    // The line is given only when the verdict points at one, counting from 1.
                    if (v.line > 0) body["line"] = v.line;
                    return done(Json_Answer(422, body));
                }
                done(Take_Stage(kept, c, run, v));
            } catch (const Sql_Error& e) {
                Answer a =
                    Error_Answer(503, std::string("the database failed; send the stage again: ") + e.what());
                a.headers.emplace_back("Retry-After", "2");
                done(a);
            } catch (const std::exception& e) {
                done(Error_Answer(500, std::string("the server failed: ") + e.what()));
            }
        });
    // The verdict callback is not relied on when the queue refuses the work, so the answer is
    // given here.
    if (!queued) {
        Answer a = Error_Answer(503, "the server is busy checking other stages; try again in a moment");
        a.headers.emplace_back("Retry-After", "2");
        done(a);
    }
}

// Runs on the worker's thread with a connection of its own. Everything from Append_Stage to Keep
// shares one transaction, and an early return or an exception leaves before the commit.
Answer Service::Take_Stage(const Request& r, const Caller& c, const Db::Run& run, const Verdict& v) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    Db::Stage s;
    s.id = Random_Id();
    s.run = run.id;
    s.player = c.player;
    // `seq` is the place in the run, while `stage` is the game's stage number, converted from the
    // verdict's count from 0. A run begun at stage 5 has seq 1 for its first accepted stage.
    s.seq = run.accepted + 1;
    s.stage = v.stage + 1;
    s.won = v.won;
    s.turns = v.turns;
    s.accepted = r.now;
    s.digest = Secret_Hash(r.body);
    s.replay = r.body;

    Db::Tx tx(*db);
    // The accepted count read before the check is the condition for the append. If two stages were
    // both checked against a count of 3, the first makes it 4 and the second no longer matches, so
    // it gets the 409 and nothing of it is counted.
    if (!Db::Append_Stage(*db, s, run.accepted, v.start, v.end, v.end_at_result))
        return Error_Answer(409, "the run has moved on since this stage was sent: send it again");
    Db::Count_Play(*db, s.stage, s.won, s.turns);
    json unlocked = json::array();
    // The week comes from the time of the request, not of the verdict: a stage sent just before
    // Monday 00:00 UTC counts for the old week even if its check ends after it.
    const std::int64_t week = Week_Start(r.now);
    if (s.won) {
        Db::Raise_Entry(*db, Db::All_Time, c.player, s.stage, r.now, s.id);
        Db::Raise_Entry(*db, week, c.player, s.stage, r.now, s.id);
        // The milestone is listed in the answer only when Unlock returns true, and Unlock is not
        // called for other stages.
        if (std::find(std::begin(Milestones), std::end(Milestones), s.stage) != std::end(Milestones) &&
            Db::Unlock(*db, c.player, s.stage, r.now))
            unlocked.push_back({{"stage", s.stage}, {"date", Time_Text(r.now)}});
    }
    // Read after the raises, so a win is included. A player who has lost every stage so far may
    // have no entry, which gives a reached stage of 0.
    const std::optional<Db::Entry> best = Db::Entry_Of(*db, Db::All_Time, c.player);
    const Answer a = Json_Answer(200, json{{"accepted", true},
                                           {"stage", s.stage},
                                           {"result", s.won ? "win" : "lose"},
                                           {"start", Start_Kind_Word(v.kind)},
                                           {"turns", s.turns},
                                           {"replay", Id_Text(s.id)},
                                           {"reached_stage", best ? best->stage : 0},
                                           {"rank", Rank_Json(*db, Db::All_Time, c.player)},
                                           {"weekly_rank", Rank_Json(*db, week, c.player)},
                                           {"achievements", unlocked}});
    Keep(*db, c, a);
    tx.Commit();
    return a;
}

} // namespace Server
