// The stage as it is played, written down for its replay (persist/Replay_Format.h).
//
// The order of a stage's records: its start when Stage_Prepare has made the board, the monsters and the
// first piece; then, as they act, the inputs (Block_Move and Change_Tile_Pivot while the player holds
// the piece), a change of the time for a piece, and after every turn the piece handed back with the
// match's hash; last the end, at the result. Nothing is written while no sink is set.
//
// The subtle point is where an input came in the stage. Between two turns nothing changes the match but
// the player's inputs and the drop timer's count of fixed steps, so "the Nth input, acting when the
// timer had counted S steps of this piece" pins it down whatever the frame rate: a playback that gives
// each input at its count of steps plays the same stage. The frame is written as well, for people.
#include <cmath>

#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/Match_Bytes.h"
#include "persist/Replay_Store.h"
#include "platform/Engine.h"

namespace {

// The stage's replay in its file: a new one at every stage's start. The folder is trimmed to the newest
// `keep` by the game's writer of files, off the frame (a folder of thousands takes a long while), and the
// newest number is remembered, so that a stage's start lists the folder at most once.
class File_Sink : public GM_ControlCenter::Replay_Sink {
public:
    File_Sink(std::filesystem::path dir, int keep, File_Writer& files)
        : m_Dir(std::move(dir)), m_Keep(keep), m_Files(files) {}
    void Begin(const Replay::Header& header) override {
        m_Writer = Replay::Writer::Create(m_Dir, header, m_Newest);
        if (m_Writer.Open()) m_Newest = m_Writer.Number();
        Note_Failure();
        m_Files.Submit("trimming of " + m_Dir.string(), [dir = m_Dir, keep = m_Keep]() -> host::File_Result {
            Replay::Prune(dir, keep);
            return {true, {}};
        });
    }
    void Record(const Replay::Record& record) override {
        if (!m_Writer.Open()) return;
        m_Writer.Append(record);
        Note_Failure();
    }
    bool Resume(std::uint64_t kept, std::int64_t* frame) override {
        const std::optional<std::filesystem::path> last = Replay::Last(m_Dir);
        if (!last) return false;
        m_Newest = Replay::Number_Of(*last);
        m_Writer = Replay::Writer::Resume(*last, kept, frame);
        Note_Failure();
        return m_Writer.Open();
    }
    std::filesystem::path File() const override {
        return m_Writer.Open() ? m_Writer.Path() : std::filesystem::path();
    }

private:
    // Said once per stage: the stage plays on without its replay.
    void Note_Failure() {
        if (m_Writer.Open() || m_Writer.Error().empty()) return;
        host::Log::Warning("replay: " + m_Writer.Error() + "; this stage is not recorded");
        m_Writer = {};
    }
    std::filesystem::path m_Dir;
    int m_Keep;
    File_Writer& m_Files;
    std::optional<long long> m_Newest; // the number of the newest replay, once known
    Replay::Writer m_Writer;
};

} // namespace

void GM_ControlCenter::Replay_Keep_Files(const std::filesystem::path& dir, int keep) {
    m_Replay_Files = std::make_unique<File_Sink>(
        dir.empty() ? Replay::Directory(m_Save_Location.data_directory) : dir, keep, m_Writer);
    m_Replay = m_Replay_Files.get();
}

void GM_ControlCenter::Copy_Last_Replay() {
    const std::optional<std::filesystem::path> last =
        Replay::Last(Replay::Directory(m_Save_Location.data_directory));
    if (!last) {
        Show_Toast("No replay yet: each stage you play leaves one");
        return;
    }
    const auto& copy = m_Engine.Services().copy_text;
    if (copy && copy(last->string()))
        Show_Toast("Copied the last replay's place:\n" + last->string());
    else
        Show_Toast("The last replay is\n" + last->string());
}

int GM_ControlCenter::Piece_Steps() const {
    return static_cast<int>(std::lround(m_Match.Drop_Count / m_Engine.Fixed_Step()));
}

std::int64_t GM_ControlCenter::Replay_Frame() const {
    return static_cast<std::int64_t>(m_Engine.Frame_Count() - m_Replay_Frame0);
}

void GM_ControlCenter::Replay_Begin(bool fresh) {
    m_Replay_Frame0 = m_Engine.Frame_Count();
    if (!m_Replay) return;
    Replay::Header h;
    h.game_version = SHAPEFALL_VERSION;
    h.tables_hash = m_Tables_Hash;
    h.seed = m_Run_Seed;
    h.stage = m_Match.Stage;
    h.fresh = fresh;
    h.start = Match_To_Bytes(m_Match, m_Tables_Hash);
    m_Replay->Begin(h);
}

void GM_ControlCenter::Replay_Input(Replay::Act act) {
    if (!m_Replay) return;
    Replay::Record r;
    r.kind = Replay::Record::Kind::Input;
    r.frame = Replay_Frame();
    r.steps = Piece_Steps();
    r.act = act;
    r.origin = m_Input_Origin;
    m_Replay->Record(r);
}

void GM_ControlCenter::Replay_Limit() {
    if (!m_Replay) return;
    Replay::Record r;
    r.kind = Replay::Record::Kind::Limit;
    r.frame = Replay_Frame();
    r.steps = Piece_Steps();
    r.limit = m_Match.Drop_Limit;
    m_Replay->Record(r);
}

void GM_ControlCenter::Replay_Hand_Over() {
    if (!m_Replay) return;
    Replay::Record r;
    r.kind = Replay::Record::Kind::Turn;
    r.frame = Replay_Frame();
    r.hash = Hash(m_Match);
    m_Replay->Record(r);
}

void GM_ControlCenter::Replay_Kept(const Match& kept) {
    if (!m_Replay) return;
    Replay::Record r;
    r.kind = Replay::Record::Kind::Kept;
    r.frame = Replay_Frame();
    r.hash = Hash(kept);
    m_Replay->Record(r);
}

void GM_ControlCenter::Replay_Resumed(const Match& kept) {
    if (!m_Replay) return;
    std::int64_t frame = 0;
    if (!m_Replay->Resume(Hash(kept), &frame)) {
        Replay_Begin(false); // the resumed match is the start of a replay of its own
        return;
    }
    m_Replay_Frame0 = m_Engine.Frame_Count() - static_cast<std::uint64_t>(frame);
    Replay::Record r;
    r.kind = Replay::Record::Kind::Resume;
    r.frame = frame;
    r.hash = Hash(kept);
    m_Replay->Record(r);
}

void GM_ControlCenter::Replay_End(bool win) {
    if (!m_Replay) return;
    Replay::Record r;
    r.kind = Replay::Record::Kind::End;
    r.frame = Replay_Frame();
    r.win = win;
    r.hash = Hash(m_Match);
    m_Replay->Record(r);
}
