// The replay on the rules (see Replay_Check.h). One loop stands for the game's fixed steps while the
// player holds the piece: the feed, then the timer. A dropped piece plays its whole turn at once, and
// the records the game would write are held against the file as the game's playback holds them.
#include "server/check/Replay_Check.h"

#include <cmath>

#include "rules/Landing.h"
#include "rules/Match_Rules.h"
#include "rules/Piece.h"
#include "rules/Turn.h"

namespace Server {

namespace {

using Replay::Record;

// The game's playback gives up after this much game time without a record, as a departure.
constexpr double Stalled_After = 600;
// The banner before a stage's first piece, when the state of play hands the piece over at its end.
constexpr double Banner_Seconds = 2.0;

bool Decided(Game_State s) {
    return s == Game_State::Game_Result_Win || s == Game_State::Game_Result_Lose;
}

class Player {
public:
    Player(const Replay::File& file, const Match& start, const Stage_Tables& tables)
        : m_File(file), m_Tables(tables), m_Step(tables.setup.Fixed_Step) {
        m_Out.end = start;
        // A stage prepared after a result hands the piece over when its banner ends; one prepared from the
        // lobby's state of play may already be steered under the banner.
        if (Match().State != Game_State::Game_Playing_BlockCheck) {
            if (Match().State != Game_State::Game_Playing_BlockSelect) m_Idle = Banner_Seconds;
            Match().State = Game_State::Game_Playing_BlockSelect;
        }
    }

    Check_Outcome Run() {
        while (!Over()) {
            Feed();
            if (Over()) break;
            Skip_Resumes();
            if (m_Next >= m_File.records.size()) break; // played out: the piece is the player's
            if (m_Idle > Stalled_After) {
                Depart(0, "the game went " + std::to_string(static_cast<int>(Stalled_After)) +
                              " s without doing what line " + std::to_string(Line_Of(m_Next)) + " has");
                break;
            }
            Fixed_Step();
        }
        Skip_Resumes();
        if (m_Ended && !m_Out.departure && m_Next < m_File.records.size()) m_Out.trailing = true;
        return m_Out;
    }

private:
    ::Match& Match() { return m_Out.end; }
    bool Over() const { return m_Ended || m_Out.departure.has_value(); }
    int Line_Of(std::size_t k) const { return m_File.header_lines + 1 + static_cast<int>(k); }
    int Steps() const { return static_cast<int>(std::lround(m_Out.end.Drop_Count / m_Step)); }

    void Depart(int line, const std::string& what) {
        if (m_Out.departure) return;
        m_Out.departure = what;
        m_Out.line = line;
    }

    void Skip_Resumes() {
        while (m_Next < m_File.records.size() && (m_File.records[m_Next].kind == Record::Kind::Resume ||
                                                  m_File.records[m_Next].kind == Record::Kind::Kept))
            ++m_Next;
    }

    // What the game writes, held against the file's next record.
    void Seen(const Record& r) {
        m_Idle = 0;
        if (r.kind == Record::Kind::Input) ++m_Out.inputs;
        if (r.kind == Record::Kind::Turn) ++m_Out.turns;
        if (r.kind == Record::Kind::End) {
            m_Ended = true;
            m_Out.result = r.win ? Check_Outcome::Result::Win : Check_Outcome::Result::Lose;
            ++m_Out.turns;
        }
        if (m_Out.departure) return;
        Skip_Resumes();
        if (m_Next >= m_File.records.size()) return;
        const Record& expected = m_File.records[m_Next];
        if (!expected.Same_Event(r)) {
            Depart(Line_Of(m_Next), "line " + std::to_string(Line_Of(m_Next)) + " has " +
                                        Replay::Describe(expected) + ", but the game gave " +
                                        Replay::Describe(r));
            return;
        }
        ++m_Next;
    }

    Record Input_Record(Replay::Act act, Replay::Origin origin) {
        Record r;
        r.kind = Record::Kind::Input;
        r.steps = Steps();
        r.act = act;
        r.origin = origin;
        return r;
    }

    // Block_Move and Change_Tile_Pivot as the game takes an input while the player holds the piece.
    void Act(Replay::Act act, Replay::Origin origin) {
        ::Match& m = Match();
        switch (act) {
        case Replay::Act::Left:
        case Replay::Act::Right: {
            Seen(Input_Record(act, origin));
            const Rules::Side side = act == Replay::Act::Right ? Rules::Side::Right : Rules::Side::Left;
            if (Rules::Can_Step(m.Piece, m.Pivot, side)) m.Pivot += side == Rules::Side::Right ? 1 : -1;
            Match_Rules::Mark_Guides(m);
            return;
        }
        case Replay::Act::Rotation:
            Seen(Input_Record(act, origin));
            m.Pivot = Rules::Turn_Piece(m.Piece, m.Pivot);
            Match_Rules::Mark_Guides(m);
            return;
        case Replay::Act::Down:
            Seen(Input_Record(act, origin));
            Drop();
            return;
        case Replay::Act::Target0:
        case Replay::Act::Target1:
        case Replay::Act::Target2: {
            const int slot = static_cast<int>(act) - static_cast<int>(Replay::Act::Target0);
            if (m.Monsters[static_cast<std::size_t>(slot)].Life <= 0) return; // not taken
            Seen(Input_Record(act, origin));
            m.Target = slot;
            return;
        }
        }
    }

    // The turn of a dropped piece, the rules' own (Match_Rules::Turn::Drop), seen where the game writes
    // the stage's end: the game's result comes inside the skill that decides the stage, before that
    // monster's next skill is drawn (Skill_Done), which its turn still does after the result. The match
    // at the result is what the end's hash is of; the next stage starts from the one after the draw, or,
    // when the player went on before the turn's last frame, from the one at the result.
    void Landing_Turn() {
        ::Match& m = Match();
        m_Result_Match.reset();
        Match_Rules::Turn turn = Match_Rules::Turn::Drop();
        std::optional<::Match> at_end;
        while (turn.Next(m, m_Tables.setup)) {
            if (at_end) m_Result_Match = at_end; // a step after the end: a skill decided the stage
            if (turn.Last().What == Match_Rules::Step_Kind::Stage_End) at_end = m;
        }
    }

    // The piece dropped and its whole turn; then what the game writes at its end. Changes of the time for
    // a piece given while the turn runs come first, as the feed gives them during the turn.
    void Drop() {
        ::Match& m = Match();
        Landing_Turn();
        const Game_State after = m.State;
        m.State = Game_State::Game_Playing_BlockCheck;
        Feed();
        m.State = after;
        if (Over()) return;
        Record r;
        if (Decided(m.State)) {
            r.kind = Record::Kind::End;
            r.win = m.State == Game_State::Game_Result_Win;
        } else {
            r.kind = Record::Kind::Turn;
        }
        if (m_Result_Match) {
            m_Result_Match->Drop_Limit =
                m.Drop_Limit; // a change given during the turn came before the result
            m_Out.at_result = *m_Result_Match;
        }
        r.hash = Hash(m_Result_Match ? *m_Result_Match : m);
        Seen(r);
    }

    // The playback's feed: the file's inputs and changes of the time for a piece at the count of steps
    // they were given at, in order, until one is not yet due.
    void Feed() {
        for (;;) {
            if (Over()) return;
            Skip_Resumes();
            if (m_Next >= m_File.records.size()) return;
            const Record& r = m_File.records[m_Next];
            const bool given = r.kind == Record::Kind::Limit ||
                               (r.kind == Record::Kind::Input && r.origin != Replay::Origin::Timer &&
                                Match().State == Game_State::Game_Playing_BlockSelect);
            if (!given) return;
            const int steps = Steps();
            if (steps < r.steps) return;
            if (steps > r.steps) {
                Depart(Line_Of(m_Next),
                       "line " + std::to_string(Line_Of(m_Next)) + " has " + Replay::Describe(r) +
                           ", but the piece's time had gone on to step " + std::to_string(steps));
                return;
            }
            const std::size_t before = m_Next;
            const Record given_record = r; // the file's records stay; a copy for the messages below
            if (r.kind == Record::Kind::Limit) {
                Match().Drop_Limit = r.limit;
                Record seen;
                seen.kind = Record::Kind::Limit;
                seen.steps = steps;
                seen.limit = Match().Drop_Limit;
                Seen(seen);
            } else {
                Act(r.act, r.origin);
            }
            if (m_Out.departure) return;
            if (m_Next == before) {
                Depart(Line_Of(before), "line " + std::to_string(Line_Of(before)) + " has " +
                                            Replay::Describe(given_record) + ", which the game did not take");
                return;
            }
        }
    }

    // The drop timer's fixed step: the piece drops once the count has reached the time for a piece.
    void Fixed_Step() {
        ::Match& m = Match();
        m_Idle += m_Step;
        if (m.Drop_Limit <= m.Drop_Count) {
            Act(Replay::Act::Down, Replay::Origin::Timer);
            return;
        }
        m.Drop_Count += m_Step;
    }

    const Replay::File& m_File;
    const Stage_Tables& m_Tables;
    const float m_Step;
    Check_Outcome m_Out;
    std::size_t m_Next = 0;
    bool m_Ended = false;
    double m_Idle = 0;                     // game time since the last record the game wrote
    std::optional<::Match> m_Result_Match; // the match at the result, when a skill decided the stage
};

} // namespace

const char* Result_Name(Check_Outcome::Result result) {
    switch (result) {
    case Check_Outcome::Result::Win:
        return "win";
    case Check_Outcome::Result::Lose:
        return "lose";
    case Check_Outcome::Result::Unfinished:
        break;
    }
    return "unfinished";
}

Check_Outcome Play_Replay(const Replay::File& file, const Match& start, const Stage_Tables& tables) {
    return Player(file, start, tables).Run();
}

} // namespace Server
