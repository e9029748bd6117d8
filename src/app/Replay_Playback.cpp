// A replay played back (see Replay_Playback.h). The order of a start: the stage prepared as the game
// prepares it (its row, views for its monsters), then the recorded start match put in its place and every
// view brought to it, the state the stage had when it was prepared, and the banner; from then on the feed.
//
// The subtle point is who writes which record. The inputs are the playback's: the feed gives them and the
// game records them as it records a player's. The drop timer's drops, the hand-overs and the end are the
// game's own: the feed waits for them, and the game's record is what is held against the file.
#include "app/Replay_Playback.h"

#include <algorithm>

#include "persist/Match_Bytes.h"
#include "platform/Engine.h"
#include "views/GM_UI.h"

namespace Replay {

namespace {

using GameState = GM_ControlCenter::GameState;

} // namespace

const char* Result_Name(Playback::Result result) {
    switch (result) {
    case Playback::Result::Win:
        return "win";
    case Playback::Result::Lose:
        return "lose";
    case Playback::Result::Unfinished:
        break;
    }
    return "unfinished";
}

void Check_Playable(const File& file, const GM_ControlCenter& gm) {
    const Header& h = file.header;
    if (h.game_version != SHAPEFALL_VERSION)
        throw Refused("this replay was recorded by shapefall " + h.game_version + " and this is shapefall " +
                      SHAPEFALL_VERSION + ": its stage would not play the same");
    if (h.tables_hash != gm.Tables_Hash_Value())
        throw Refused("this replay was played on other stage and monster tables (hash " +
                      Hex64(h.tables_hash) + ", these are " + Hex64(gm.Tables_Hash_Value()) +
                      "): its stage would not play the same");
    const int stages = static_cast<int>(gm.DataLoad().Stage_PropertyList.size());
    if (h.stage < 0 || h.stage >= stages)
        throw Refused("this replay is of stage " + std::to_string(h.stage + 1) + ", and the tables have " +
                      std::to_string(stages) + " stages");
    try {
        (void)Match_From_Bytes(h.start, {gm.Tables_Hash_Value(), stages});
    } catch (const Match_Bytes_Error& e) {
        throw Refused(std::string("this replay's start is not a match this game can play: ") + e.what());
    }
}

class Playback::Sink : public GM_ControlCenter::Replay_Sink {
public:
    explicit Sink(Playback& p) : m_Playback(p) {}
    void Begin(const Header&) override {} // the playback's own preparation of the stage
    void Record(const Replay::Record& r) override { m_Playback.Seen(r); }

private:
    Playback& m_Playback;
};

Playback::Playback(GM_ControlCenter& gm, File file)
    : m_Game(gm), m_File(std::move(file)), m_Sink(std::make_unique<Sink>(*this)) {
    Check_Playable(m_File, gm);
}

Playback::~Playback() {
    if (m_Game.m_Replay == m_Sink.get()) m_Game.m_Replay = nullptr;
    m_Game.m_Input_Feed = {};
    m_Game.m_Watch.skill = {};
}

void Playback::Start() {
    GM_ControlCenter& gm = m_Game;
    gm.m_Replay = nullptr; // the preparation is not part of the replay
    gm.Match_Keep = false; // nor is the stage the player's to resume
    gm.Stage_Prepare(m_File.header.stage, GM_ControlCenter::Stage_Monsters::Fresh);
    const int stages = static_cast<int>(gm.DataLoad().Stage_PropertyList.size());
    gm.Enter_Play(Match_From_Bytes(m_File.header.start, {gm.Tables_Hash_Value(), stages}));
    gm.Music_For_Stage();
    gm.m_Replay = m_Sink.get();
    gm.m_Input_Feed = [this] { Feed(); };
    gm.m_Watch.skill = [this](int, int skill) {
        if (std::find(m_Skills.begin(), m_Skills.end(), skill) == m_Skills.end()) m_Skills.push_back(skill);
    };
    m_Last_Seen = gm.Engine().Time();
    gm.Start_Stage_Title();
}

std::optional<Record> Playback::Recorded_End() const {
    for (const Record& r : m_File.records)
        if (r.kind == Record::Kind::End) return r;
    return std::nullopt;
}

void Playback::Skip_Resumes() {
    while (m_Next < m_File.records.size() && (m_File.records[m_Next].kind == Record::Kind::Resume ||
                                              m_File.records[m_Next].kind == Record::Kind::Kept))
        ++m_Next;
}

void Playback::Depart(const std::string& what) {
    if (!m_Departure) m_Departure = what;
}

void Playback::Seen(const Record& r) {
    // The game playing back keeps its match for a resume as it always does: bookkeeping too.
    if (r.kind == Record::Kind::Kept || r.kind == Record::Kind::Resume) return;
    m_Last_Seen = m_Game.Engine().Time();
    if (r.kind == Record::Kind::Input) ++m_Inputs;
    if (r.kind == Record::Kind::Turn) ++m_Turns;
    if (r.kind == Record::Kind::End) {
        m_Ended = true;
        m_Result = r.win ? Result::Win : Result::Lose;
    }
    if (m_Departure) return;
    Skip_Resumes();
    if (m_Next >= m_File.records.size()) return; // past the file's last record: the turn settles
    const Record& expected = m_File.records[m_Next];
    if (!expected.Same_Event(r)) {
        Depart("line " + std::to_string(Line_Of(m_Next)) + " has " + Describe(expected) +
               ", but the game gave " + Describe(r));
        return;
    }
    ++m_Next;
}

void Playback::Feed() {
    if (m_Feeding || m_Departure || m_Ended) return;
    GM_ControlCenter& gm = m_Game;
    m_Feeding = true;
    for (;;) {
        Skip_Resumes();
        if (m_Next >= m_File.records.size()) break;
        const Record& r = m_File.records[m_Next];
        // An input acts only while the player holds the piece; the time for a piece may change whenever
        // (the drop timer reads it only then).
        const bool given =
            r.kind == Record::Kind::Limit || (r.kind == Record::Kind::Input && r.origin != Origin::Timer &&
                                              gm.m_Match.State == GameState::Game_Playing_BlockSelect);
        if (!given) break;
        const int steps = gm.Piece_Steps();
        if (steps < r.steps) break;
        if (steps > r.steps) {
            Depart("line " + std::to_string(Line_Of(m_Next)) + " has " + Describe(r) +
                   ", but the piece's time had gone on to step " + std::to_string(steps));
            break;
        }
        const std::size_t before = m_Next;
        if (r.kind == Record::Kind::Limit) {
            gm.m_Match.Drop_Limit = r.limit;
            gm.Replay_Limit();
        } else {
            const GM_ControlCenter::Input_From from(gm, r.origin);
            if (Rules::Moves_Piece(r.act))
                gm.Block_Move(r.act);
            else
                gm.Change_Tile_Pivot(Rules::Aimed_Slot(r.act));
        }
        if (m_Departure) break;
        if (m_Next == before) {
            Depart("line " + std::to_string(Line_Of(before)) + " has " + Describe(r) +
                   ", which the game did not take");
            break;
        }
    }
    m_Feeding = false;
}

bool Playback::Done() {
    if (m_Ended || m_Departure) return true;
    Skip_Resumes();
    // Played out: the last turn has handed the piece back (a decided stage ends with its result).
    if (m_Next >= m_File.records.size() && m_Game.m_Match.State == GameState::Game_Playing_BlockSelect)
        return true;
    if (m_Game.Engine().Time() - m_Last_Seen > Stalled_After) {
        Depart("the game went " + std::to_string(static_cast<int>(Stalled_After)) +
               " s without doing what line " + std::to_string(Line_Of(m_Next)) + " has");
        return true;
    }
    return false;
}

} // namespace Replay
