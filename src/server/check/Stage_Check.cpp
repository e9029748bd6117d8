// One stage checked (see Stage_Check.h).
#include "server/check/Stage_Check.h"

#include <algorithm>

#include "persist/Match_Bytes.h"
#include "server/check/Replay_Check.h"

namespace Server {

namespace {

// Leaves accepted at its default of false and fills only the two fields that say why, so a refused
// verdict holds no stage, matches or result to store.
Verdict Refuse(int line, std::string error) {
    Verdict v;
    v.error = std::move(error);
    v.line = line;
    return v;
}

std::string Line_Text(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace

// Each check leans on the ones before it: the start is read only once the hash and stage agree
// with the tables, and the records are played only from a start the run allows.
Verdict Check_Stage(std::string_view text, const Run_State& run, const Stage_Tables& tables) {
    Replay::File file;
    try {
        file = Replay::Parse(text);
    } catch (const Replay::Format_Error& e) {
        return Refuse(e.line(), std::string("this is not a replay the server can read: ") + e.what());
    }
    const Replay::Header& h = file.header;
    if (h.game_version != SHAPEFALL_VERSION)
        return Refuse(2, Line_Text(2, "this replay was recorded by shapefall " + h.game_version +
                                          " and the server plays shapefall " + SHAPEFALL_VERSION));
    if (h.tables_hash != tables.hash)
        return Refuse(3, Line_Text(3, "this replay was played on other stage and monster tables (hash " +
                                          Replay::Hex64(h.tables_hash) + ", the server's are " +
                                          Replay::Hex64(tables.hash) + ")"));
    // Stages count from 0 in the header and from 1 in the sentence: with 30 stages, index 30 is
    // refused as "stage 31".
    if (h.stage >= tables.Stages())
        return Refuse(5, Line_Text(5, "stage " + std::to_string(h.stage + 1) +
                                          " is not a stage of the tables (" +
                                          std::to_string(tables.Stages()) + " stages)"));
    Match start;
    try {
        start = Match_From_Bytes(h.start, {tables.hash, tables.Stages()});
    } catch (const Match_Bytes_Error& e) {
        return Refuse(6, Line_Text(6, std::string("the start is not a match of these tables: ") + e.what()));
    }

    std::vector<Allowed_Start> allowed;
    if (run.accepted == 0) {
        allowed.push_back({Start_Kind::First, First_Start(run.seed, run.first_stage, tables)});
    } else {
        // The run's own stored matches are read outside any try, so a Match_Bytes_Error here
        // leaves Check_Stage as an exception and is not blamed on the replay.
        const Match_Expect expect{tables.hash, tables.Stages()};
        const Match last_start = Match_From_Bytes(run.last_start, expect);
        allowed = Starts_After(last_start, Match_From_Bytes(run.last_end, expect), run.last_won, tables);
        // Starts prepared from the match at the result are added behind those from the end, so
        // when a start fits both, Match_Start answers with the one from the end.
        if (!run.last_end_at_result.empty())
            for (Allowed_Start& a : Starts_After(last_start, Match_From_Bytes(run.last_end_at_result, expect),
                                                 run.last_won, tables))
                allowed.push_back(std::move(a));
    }
    // After a won last stage the list is empty; nothing matches then, and Start_Difference says
    // that the run is over.
    const std::optional<Start_Kind> kind = Match_Start(start, allowed, tables);
    if (!kind)
        return Refuse(6, Line_Text(6, "the start is not where this run stands (" +
                                          Start_Difference(start, allowed) + ")"));

    // Only a continue keeps the monsters, so the two sides must differ: a continue needs fresh
    // false, every other kind needs it true. A retry marked as kept gives false == false and is
    // refused.
    if ((*kind == Start_Kind::Continue) == h.fresh)
        return Refuse(5,
                      Line_Text(5, std::string("the stage's monsters are ") + (h.fresh ? "fresh" : "kept") +
                                       ", but its start is " + Start_Kind_Name(*kind)));

    const Check_Outcome out = Play_Replay(file, start, tables);
    if (out.departure) return Refuse(out.line, *out.departure);
    const int last_line = file.header_lines + static_cast<int>(file.records.size());
    const bool ended = std::any_of(file.records.begin(), file.records.end(), [](const Replay::Record& r) {
        return r.kind == Replay::Record::Kind::End;
    });
    // A result reached on the rules is not enough; the file must also hold the End record itself.
    if (out.result == Check_Outcome::Result::Unfinished || !ended)
        return Refuse(last_line,
                      Line_Text(last_line, "the replay ends before the stage does; a stage is sent "
                                           "when it is won or lost"));
    if (out.trailing) {
        int end_line = file.header_lines;
        for (const Replay::Record& r : file.records) {
            ++end_line;
            if (r.kind == Replay::Record::Kind::End) break;
        }
        return Refuse(end_line + 1, Line_Text(end_line + 1, "a record after the stage's end"));
    }

    Verdict v;
    v.accepted = true;
    v.stage = h.stage;
    v.won = out.result == Check_Outcome::Result::Win;
    v.turns = out.turns;
    v.kind = *kind;
    v.start = h.start;
    v.end = Match_To_Bytes(out.end, tables.hash);
    // Left empty when no skill decided the stage; Check_Stage tests for that emptiness when the
    // run's next stage comes in.
    if (out.at_result) v.end_at_result = Match_To_Bytes(*out.at_result, tables.hash);
    return v;
}

} // namespace Server
