/*
 * Loads the player's record, saves it with a backup beside it, and picks the record to start with.
 * Loading turns bytes into a record, and its two exception types decide whether a bad file is
 * moved aside or left alone. Saving encodes the record first, then looks at what is on disk, backs
 * that up or moves it away, and only then replaces the file. Both paths share the backup's name
 * and the set-aside step.
 */
#include "persist/Save_File.h"

#include <system_error>

#include "base/Log.h"
#include "persist/Nrbf.h"
#include "persist/Player_Stream.h"

namespace fs = std::filesystem;

namespace {

// The bytes of the file, or nothing when there is none. A file too long to be a record is damaged; one
// that cannot be read (or is not a regular file) is unreadable.
std::optional<std::string> Read_Bytes(const fs::path& path) {
    host::File_Read r = host::Read_Regular_File(path, Max_Save_File_Bytes);
    switch (r.status) {
    case host::Read_Status::Ok:
        return std::move(r.bytes);
    case host::Read_Status::Missing:
        return std::nullopt;
    case host::Read_Status::Too_Large:
        // The limit itself serves as the byte position, so this message has the same form as a
        // parse error's.
        throw Save_File_Error(path.string() + ": byte " + std::to_string(Max_Save_File_Bytes) +
                              ": the file is longer than " + std::to_string(Max_Save_File_Bytes) + " bytes");
    case host::Read_Status::Not_Regular:
    case host::Read_Status::Cannot_Read:
        break;
    }
    // Both unreadable statuses end up here, carrying the reason the read gave.
    throw Save_File_Unreadable(r.error);
}

// Judges by a full parse, so a file counts as good only if loading could decode it too. Exceptions
// other than nrbf::Error pass through.
bool Is_Record(const std::string& bytes) {
    try {
        Player_Property_From_Stream(bytes);
        return true;
    } catch (const nrbf::Error&) {
        return false;
    }
}

std::string Load_Notice(const Player_File_Load& load, const fs::path& path,
                        const std::optional<std::string>& backup_unreadable) {
    std::string text;
    // Returning early drops no set-aside copies from the text: while the save is unreadable, the
    // backup is read without being moved, so damaged_copies is empty.
    if (load.unreadable) {
        text = "Your saved record cannot be read:\n" + Without_Directory(*load.unreadable, path) +
               "\nNothing was changed. ";
        text += load.source == Player_File_Load::Source::Backup ? "You play on from the backup, but "
                                                                : "You play on a new record, but ";
        text += "nothing is saved\nuntil the game starts again with a record it can read.";
        return text;
    }
    if (!load.damaged_copies.empty()) {
        text = "Your saved record could not be read.\n";
        text += load.damaged_copies.size() == 1 ? "A copy was kept at\n" : "Copies were kept at\n";
        for (const fs::path& p : load.damaged_copies)
            text += p.string() + "\n";
    }
    if (backup_unreadable)
        text += "The backup cannot be read and was left as it is:\n" +
                Without_Directory(*backup_unreadable, Backup_Path(path)) + "\n";
    // Source is never Save_File here, because a save that loads leaves nothing to give notice of.
    text += load.source == Player_File_Load::Source::Backup ? "Your progress was restored from the backup."
                                                            : "The game starts with a new record.";
    return text;
}

} // namespace

std::string Without_Directory(std::string sentence, const fs::path& file) {
    const std::string full = file.string();
    // Replaces the first mention only: "/data/a.sav: byte 5" becomes "a.sav: byte 5". A file with
    // no parent path leaves the sentence as it was.
    if (std::size_t at = sentence.find(full); at != std::string::npos && file.has_parent_path())
        sentence.replace(at, full.size(), file.filename().string());
    return sentence;
}

fs::path Backup_Path(const fs::path& path) {
    fs::path bak = path;
    // Appends to the name itself, so "a.sav" gives "a.sav.bak" in the same directory; the /
    // operator would make a path below it.
    bak += ".bak";
    return bak;
}

std::optional<Player_Property> Read_Player_File(const fs::path& path) {
    std::optional<std::string> bytes = Read_Bytes(path);
    if (!bytes) return std::nullopt;
    try {
        return Player_Property_From_Stream(*bytes);
    } catch (const nrbf::Error& e) {
        // Only parse errors are turned into damage here. Read_Bytes runs outside the try, so its
        // unreadable error reaches the caller with its type intact.
        throw Save_File_Error(path.string() + ": " + e.what());
    }
}

std::optional<fs::path> Set_Aside_Damaged(const fs::path& path, const std::string& what,
                                          std::size_t max_bytes) {
    std::string error;
    std::optional<fs::path> moved = host::Set_Aside(path, max_bytes, &error);
    if (!moved) {
        host::Log::Warning(error);
        return std::nullopt;
    }
    host::Log::Warning(path.string() + " is not a " + what + "; it was set aside as " + moved->string());
    return moved;
}

host::File_Result Write_Kept_File(const fs::path& path, std::string_view bytes, const Kept_File_Kind& kind) {
    std::optional<std::string> old;
    bool old_is_good = false;
    const host::File_Read old_read = host::Read_Regular_File(path, kind.max_bytes);
    switch (old_read.status) {
    case host::Read_Status::Ok:
        // Leaves `old` unset, so the empty file is treated like a missing one and simply written
        // over.
        if (kind.empty_is_nothing && old_read.bytes.empty()) break;
        old = old_read.bytes;
        old_is_good = kind.is_good(*old);
        break;
    case host::Read_Status::Missing:
        break;
    case host::Read_Status::Too_Large:
        // A set `old` with old_is_good still false sends the file to the set-aside branch below.
        old = std::string(); // there, but too long to be good
        break;
    case host::Read_Status::Not_Regular:
    case host::Read_Status::Cannot_Read:
        // Leaves before anything on disk is touched.
        return {false, old_read.error + ", so nothing is saved over it"};
    }
    if (old_is_good) {
        const fs::path bak = Backup_Path(path);
        // Only the status matters here: a backup that is missing, readable or too long may be
        // replaced, one that cannot be read may not.
        const host::File_Read old_bak = host::Read_Regular_File(bak, kind.max_bytes);
        if (old_bak.status == host::Read_Status::Not_Regular ||
            old_bak.status == host::Read_Status::Cannot_Read) {
            host::Log::Warning("the previous " + kind.name + " was not kept as a backup: " + old_bak.error +
                               ", so it is left as it is");
        } else if (host::File_Result kept = host::Write_File_Atomic(bak, *old); !kept.ok) {
            // A failed backup is only logged and the new save still goes ahead, unlike a failed
            // set-aside, which stops it.
            host::Log::Warning("the previous " + kind.name + " was not kept as a backup: " + kept.error);
        }
    } else if (old && !Set_Aside_Damaged(path, kind.name, kind.max_bytes)) {
        return {false, path.string() + " is not a " + kind.name +
                           " and cannot be set aside, so it is left as it is"};
    }
    return host::Write_File_Atomic(path, bytes);
}

host::File_Result Write_Player_File(const fs::path& path, const Player_Property& record) {
    std::string bytes;
    try {
        // Encoding comes before any file access, so a record that cannot be encoded leaves the
        // disk as it was.
        bytes = Player_Property_To_Stream(record);
    } catch (const std::invalid_argument& e) {
        return {false, "the record cannot be saved: " + std::string(e.what())};
    }
    return Write_Kept_File(path, bytes, {"player record", Max_Save_File_Bytes, Is_Record});
}

void Submit_Player_File(File_Writer& writer, const fs::path& path, const Player_Property& record,
                        File_Writer::Done done) {
    // The lambda owns copies of the path and record, so the caller may change or drop its own
    // before the write runs.
    writer.Submit(
        path.string(), [path, record] { return Write_Player_File(path, record); }, std::move(done));
}

Player_File_Load Restore_Player_File(const fs::path& path) {
    Player_File_Load load;
    // Both names are swept because a save writes the backup as well as the file.
    for (const fs::path& p : {path, Backup_Path(path)}) {
        if (int n = host::Remove_Stale_Temporaries(p))
            host::Log::Info("removed " + std::to_string(n) + " temporary file" + (n == 1 ? "" : "s") +
                            " that an interrupted save of " + p.string() + " left");
    }
    std::optional<std::string> backup_unreadable;
    auto attempt = [&load](const fs::path& p, std::optional<std::string>& unreadable,
                           bool set_aside) -> std::optional<Player_Property> {
        try {
            return Read_Player_File(p);
        } catch (const Save_File_Unreadable& e) {
            host::Log::Warning(e.what());
            unreadable = e.what();
            return std::nullopt;
        } catch (const Save_File_Error& e) {
            host::Log::Warning(e.what());
            if (!set_aside) return std::nullopt;
            std::optional<fs::path> moved = Set_Aside_Damaged(p);
            // When the move fails the original path is listed, so the notice still tells where the
            // file is.
            load.damaged_copies.push_back(moved ? *moved : p);
            return std::nullopt;
        }
    };
    // The backup is tried only when the save gave no record, and its set-aside flag is worked out
    // after the first attempt has filled load.unreadable. A damaged save is thus moved away before
    // the backup is read.
    if (std::optional<Player_Property> r = attempt(path, load.unreadable, true)) {
        load.record = std::move(*r);
        load.source = Player_File_Load::Source::Save_File;
    } else if (std::optional<Player_Property> b =
                   attempt(Backup_Path(path), backup_unreadable, !load.unreadable)) {
        // With the file unreadable the backup is only read: it is older, and nothing may change it.
        load.record = std::move(*b);
        load.source = Player_File_Load::Source::Backup;
        host::Log::Info("the player record was restored from " + Backup_Path(path).string());
    }
    // A first start with neither file gives no notice, nor does a missing save with a good backup,
    // which is only logged.
    if (load.unreadable || !load.damaged_copies.empty() || backup_unreadable)
        load.notice = Load_Notice(load, path, backup_unreadable);
    return load;
}
