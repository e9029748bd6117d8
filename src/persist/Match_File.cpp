// Writing, restoring and removing the match in progress. The write is the record's (Write_Kept_File);
// what is particular here is restoring: every file that stands at the match's path and cannot be resumed
// is moved aside, whatever it is, since a stage is worth less than a record and a file left in the way
// would refuse every later write; and the player hears one sentence about it, never more.
#include "persist/Match_File.h"

#include "base/Log.h"
#include "persist/Save_File.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* What = "match in progress";

// Why one file could not be resumed: a short reason for the lobby, the whole sentence for the log.
struct Refusal {
    std::string reason;
    std::string detail;
};

// The match in the file, or why not; nothing at all when there is no file.
std::optional<Match> Attempt(const fs::path& path, const Match_Expect& expect, std::optional<Refusal>& why) {
    const host::File_Read r = host::Read_Regular_File(path, Max_Match_Bytes);
    switch (r.status) {
    case host::Read_Status::Missing:
        return std::nullopt;
    case host::Read_Status::Ok:
        break;
    case host::Read_Status::Too_Large:
        why = Refusal{"its file is damaged", path.string() + ": longer than a match can be"};
        return std::nullopt;
    case host::Read_Status::Not_Regular:
        why = Refusal{host::File_Kind_Text(path) + " stands in place of its file", r.error};
        return std::nullopt;
    case host::Read_Status::Cannot_Read:
        why = Refusal{"its file cannot be read", r.error};
        return std::nullopt;
    }
    if (r.bytes.empty()) return std::nullopt; // a linked file emptied at its stage's end
    try {
        return Match_From_Bytes(r.bytes, expect);
    } catch (const Match_Bytes_Error& e) {
        using Kind = Match_Bytes_Error::Kind;
        const char* reason = e.kind() == Kind::Other_Version  ? "it was saved by another version of the game"
                             : e.kind() == Kind::Other_Tables ? "it was played on other stage tables"
                                                              : "its file is damaged";
        why = Refusal{reason, path.string() + ": " + e.what()};
        return std::nullopt;
    }
}

fs::path Set_Aside(const fs::path& path) {
    std::string error;
    if (std::optional<fs::path> moved = host::Set_Aside(path, Max_Match_Bytes, &error)) {
        host::Log::Warning(path.string() + " cannot be resumed; it was set aside as " + moved->string());
        return *moved;
    }
    host::Log::Warning(error);
    return path;
}

Kept_File_Kind Match_File_Kind(const Match_Expect& expect) {
    auto is_good = [expect](const std::string& old) {
        try {
            Match_From_Bytes(old, expect);
            return true;
        } catch (const Match_Bytes_Error&) {
            return false;
        }
    };
    return {What, Max_Match_Bytes, is_good, true};
}

} // namespace

host::File_Result Write_Match_File(const fs::path& path, const Match& match, const Match_Expect& expect) {
    return Write_Kept_File(path, Match_To_Bytes(match, expect.tables_hash), Match_File_Kind(expect));
}

void Submit_Match_File(File_Writer& writer, const fs::path& path, const Match& match,
                       const Match_Expect& expect, File_Writer::Done done) {
    writer.Submit(
        path.string(),
        [path, bytes = Match_To_Bytes(match, expect.tables_hash), expect] {
            return Write_Kept_File(path, bytes, Match_File_Kind(expect));
        },
        std::move(done));
}

Match_File_Load Restore_Match_File(const fs::path& path, const Match_Expect& expect) {
    Match_File_Load load;
    const fs::path backup = Backup_Path(path);
    for (const fs::path& p : {path, backup})
        host::Remove_Stale_Temporaries(p);
    std::optional<Refusal> why;
    load.match = Attempt(path, expect, why);
    if (load.match || !why) return load;
    host::Log::Warning(why->detail);
    if (host::Read_Regular_File(path, Max_Match_Bytes).status == host::Read_Status::Cannot_Read) {
        load.unreadable = why->detail;
        load.notice = "The stage in progress cannot be read:\n" + Without_Directory(why->detail, path) +
                      "\nNothing was changed. It is not resumed, and nothing\nreplaces it until the game "
                      "starts again and can read it.";
        return load;
    }
    load.set_aside.push_back(Set_Aside(path));
    std::optional<Refusal> backup_why;
    load.match = Attempt(backup, expect, backup_why);
    const std::string kept = load.set_aside.front().filename().string();
    if (load.match) {
        load.from_backup = true;
        load.notice = "The last turn of the stage in progress could not be read:\n" + why->reason +
                      " (kept as " + kept + ").\nContinue resumes the stage from the turn before.";
        return load;
    }
    if (backup_why) {
        host::Log::Warning(backup_why->detail);
        load.set_aside.push_back(Set_Aside(backup));
    }
    load.notice = "The stage in progress could not be resumed:\n" + why->reason + ".\nThe file was kept as " +
                  kept + ".";
    return load;
}

bool Remove_Match_File(const fs::path& path) {
    bool ok = true;
    for (const fs::path& p : {Backup_Path(path), path}) {
        std::string error;
        // A link stays: its target (which another machine may resume from) is emptied of the stage.
        if (fs::is_symlink(fs::symlink_status(p))) {
            if (host::File_Result emptied = host::Write_File_Atomic(p, ""); !emptied.ok) {
                host::Log::Warning("the " + std::string(What) + " was not emptied: " + emptied.error);
                ok = false;
            }
        } else if (!host::Remove_File(p, &error)) {
            host::Log::Warning("the " + std::string(What) + " was not removed: " + error);
            ok = false;
        }
    }
    return ok;
}

void Submit_Match_Removal(File_Writer& writer, const fs::path& path, File_Writer::Done done) {
    // A key of its own: a removal never takes the place of a write waiting before it, nor a write after
    // it the removal's (which would keep the ended stage's match as the new one's backup).
    writer.Submit(
        "removal of " + path.string(),
        [path]() -> host::File_Result {
            if (Remove_Match_File(path)) return {true, {}};
            return {false, "the match in progress was not removed"};
        },
        std::move(done));
}

void Submit_Stage_End(File_Writer& writer, const fs::path& record_path, const Player_Property& record,
                      const std::optional<fs::path>& match, File_Writer::Done done) {
    // A key of its own: a later save of the record, waiting behind it, never takes its place (and with it
    // the removal); nor does it take a waiting save's place, which came before it.
    writer.Submit(
        "stage end of " + record_path.string(),
        [record_path, record, match] {
            const host::File_Result written = Write_Player_File(record_path, record);
            if (!written.ok) {
                if (match) host::Log::Warning("the match in progress is kept: its stage's end is not saved");
                return written;
            }
            if (match) Remove_Match_File(*match);
            return written;
        },
        std::move(done));
}
