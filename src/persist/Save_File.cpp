#include "persist/Save_File.h"

#include <system_error>

#include "persist/Nrbf.h"
#include "persist/Player_Stream.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

// The bytes of the file, or nothing when there is none; a file that exists but cannot be read whole
// throws.
std::optional<std::string> Read_Bytes(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > Max_Save_File_Bytes && !ec)
        throw Save_File_Error(path.string() + ": byte " + std::to_string(Max_Save_File_Bytes) +
                              ": the file is longer than " + std::to_string(Max_Save_File_Bytes) + " bytes");
    std::string error;
    std::optional<std::string> bytes = host::Read_File(path, Max_Save_File_Bytes, &error);
    if (!bytes && !error.empty()) throw Save_File_Error(error);
    return bytes;
}

bool Is_Record(const std::string& bytes) {
    try {
        Player_Property_From_Stream(bytes);
        return true;
    } catch (const nrbf::Error&) {
        return false;
    }
}

std::string Load_Notice(const Player_File_Load& load) {
    std::string text = "Your saved record could not be read.\n";
    text += load.damaged_copies.size() == 1 ? "A copy was kept at\n" : "Copies were kept at\n";
    for (const fs::path& p : load.damaged_copies)
        text += p.string() + "\n";
    text += load.source == Player_File_Load::Source::Backup ? "Your progress was restored from the backup."
                                                            : "The game starts with a new record.";
    return text;
}

} // namespace

fs::path Backup_Path(const fs::path& path) {
    fs::path bak = path;
    bak += ".bak";
    return bak;
}

std::optional<Player_Property> Read_Player_File(const fs::path& path) {
    std::optional<std::string> bytes = Read_Bytes(path);
    if (!bytes) return std::nullopt;
    try {
        return Player_Property_From_Stream(*bytes);
    } catch (const nrbf::Error& e) {
        throw Save_File_Error(path.string() + ": " + e.what());
    }
}

std::optional<fs::path> Set_Aside_Damaged(const fs::path& path) {
    for (int k = 0; k < 1000; ++k) {
        fs::path candidate = path;
        candidate += k == 0 ? std::string(".damaged") : ".damaged." + std::to_string(k);
        std::error_code ec;
        if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
        fs::rename(path, candidate, ec);
        if (ec) {
            host::Log::Warning("cannot move " + path.string() + " aside: " + ec.message());
            return std::nullopt;
        }
        host::Log::Warning(path.string() + " is not a player record; it was moved to " + candidate.string());
        return candidate;
    }
    host::Log::Warning("cannot move " + path.string() + " aside: every .damaged name is taken");
    return std::nullopt;
}

host::File_Result Write_Player_File(const fs::path& path, const Player_Property& record) {
    std::string bytes;
    try {
        bytes = Player_Property_To_Stream(record);
    } catch (const std::invalid_argument& e) {
        return {false, "the record cannot be saved: " + std::string(e.what())};
    }
    std::optional<std::string> old;
    bool old_is_record = false;
    try {
        old = Read_Bytes(path);
        old_is_record = old && Is_Record(*old);
    } catch (const Save_File_Error&) {
        old = std::string(); // there, but unreadable: not a record
    }
    if (old_is_record) {
        host::File_Result kept = host::Write_File_Atomic(Backup_Path(path), *old);
        if (!kept.ok)
            host::Log::Warning("the previous player record was not kept as a backup: " + kept.error);
    } else if (old && !Set_Aside_Damaged(path)) {
        return {false,
                path.string() + " is not a player record and cannot be moved aside, so it is left as it is"};
    }
    return host::Write_File_Atomic(path, bytes);
}

Player_File_Load Restore_Player_File(const fs::path& path) {
    Player_File_Load load;
    auto attempt = [&load](const fs::path& p) -> std::optional<Player_Property> {
        try {
            return Read_Player_File(p);
        } catch (const Save_File_Error& e) {
            host::Log::Warning(e.what());
            std::optional<fs::path> moved = Set_Aside_Damaged(p);
            load.damaged_copies.push_back(moved ? *moved : p);
            return std::nullopt;
        }
    };
    if (std::optional<Player_Property> r = attempt(path)) {
        load.record = std::move(*r);
        load.source = Player_File_Load::Source::Save_File;
    } else if (std::optional<Player_Property> b = attempt(Backup_Path(path))) {
        load.record = std::move(*b);
        load.source = Player_File_Load::Source::Backup;
        host::Log::Info("the player record was restored from " + Backup_Path(path).string());
    }
    if (!load.damaged_copies.empty()) load.notice = Load_Notice(load);
    return load;
}
