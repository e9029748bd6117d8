#pragma once
// Files of the running system: the data directory and whole-file reads and writes. A write never leaves a
// half-written file behind: it goes to a temporary file in the same directory, which is flushed, synced
// and renamed over the old one, and the directory is synced after the rename.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The per-user data directory: $SHAPEFALL_DATA_DIR, else $XDG_DATA_HOME/shapefall, else
// ~/.local/share/shapefall. (The --data-dir option of the game overrides all three.)
std::filesystem::path Default_Data_Directory();

struct File_Result {
    bool ok = false;
    std::string error; // what went wrong, with the path, when !ok
};

File_Result Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes);

// The whole file; nothing when it does not exist. Reading stops with an error past max_bytes.
std::optional<std::string> Read_File(const std::filesystem::path& path, std::size_t max_bytes,
                                     std::string* error = nullptr);

} // namespace host
