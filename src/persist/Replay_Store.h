#pragma once
// The replays kept on this machine: `replays/` under the data directory, one file per stage played, named
// by a running number and the stage (000042-stage-018.replay: the 42nd kept, stage 18 as the player
// counts), so that the newest is the highest number; the number has six digits or more, and never wraps.
// The last Replays_Kept stay: the oldest beyond them are removed off the frame (Prune, on the writer's
// thread), since a folder grown to thousands takes a long while. Only the game's own are ever touched:
// regular files of that naming, opened without following a link; files of other names, links named
// like replays, directories, are left alone.
//
// A replay grows while its stage is played: its header when the stage is prepared, then one line per
// record, each appended with a single write as it happens (no sync: a replay is worth a bug report, not
// a lost stage), so that a game that is killed leaves every line written before.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "persist/Replay_Format.h"

namespace Replay {

inline constexpr int Replays_Kept = 50; // as GM_ControlCenter::Replay_Keep_Files keeps

std::filesystem::path Directory(const std::filesystem::path& data_dir);

// The kept replays, oldest first.
std::vector<std::filesystem::path> Kept(const std::filesystem::path& dir);
// The newest kept replay, if any.
std::optional<std::filesystem::path> Last(const std::filesystem::path& dir);
// The running number in a kept replay's name; -1 for any other name.
long long Number_Of(const std::filesystem::path& file);
// Removes the oldest kept replays so that at most `keep` remain; the number removed.
int Prune(const std::filesystem::path& dir, int keep);

// A stage's replay on disk.
class Writer {
public:
    // A new file in `dir` (made when missing) holding `header`, numbered after `newest` (the number of
    // the newest replay there; when not given, found in the directory). Nothing is removed: Prune. When
    // the directory or the file cannot be made, the writer is closed and says why.
    static Writer Create(const std::filesystem::path& dir, const Header& header,
                         std::optional<long long> newest = std::nullopt);
    // The replay in `path` continued after an interruption, from its last record of a match kept with
    // hash `kept` (the match the game resumes): what was recorded after it (play the resumed game does
    // not have) is cut off. Closed, with the reason, when the file is no replay or has no such record;
    // `*frame` is that record's frame.
    static Writer Resume(const std::filesystem::path& path, std::uint64_t kept,
                         std::int64_t* frame = nullptr);

    Writer() = default;
    bool Open() const { return !m_Path.empty() && m_Error.empty(); }
    const std::filesystem::path& Path() const { return m_Path; }
    // The running number of its name (-1 when none was made).
    long long Number() const { return m_Number; }
    // Why the writer stopped; empty while it works.
    const std::string& Error() const { return m_Error; }

    // Appends one record. A write that fails closes the writer (the stage plays on unrecorded).
    void Append(const Record& record);

private:
    void Write(const std::string& text);
    std::filesystem::path m_Path;
    std::string m_Error;
    long long m_Number = -1;
};

} // namespace Replay
