#pragma once
// Files of the running system: the data directory and whole-file reads and writes.
//
// A read opens only a regular file, checked on the open descriptor before a byte is read, and never more
// than the caller's bound: a FIFO, a device or a directory standing where a file should be is refused at
// once with a sentence, so start-up never waits on one.
//
// A write never leaves a half-written file behind: it goes to a temporary file <name>.tmp.<pid> in the
// same directory, made afresh (never one that stands there already, whatever it is: a name taken means
// <name>.tmp.<pid>.1, .2, ...), which is flushed, synced and renamed over the old one, and the directory is
// synced after the rename. A symbolic link at the path is followed, and its target is written that way in
// the target's own directory, so the link stays a link. Anything at the path that is not a regular file
// (a device, a directory, a FIFO) is never replaced: the write fails and says what stands there.
#include <filesystem>
#include <functional>
#include <memory>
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

// Makes a directory and its parents when missing; nothing when it is there, else a sentence saying why it
// cannot be (a part of the path is a file, no permission).
std::optional<std::string> Make_Directory(const std::filesystem::path& dir);

// Who may read a file written: everyone (0644) or its owner alone (0600, for a secret such as a token).
enum class File_Access { Everyone, Owner_Only };
File_Result Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes,
                              File_Access access = File_Access::Everyone);

// Told of every whole file written (after the rename), removed (Remove_File) or moved aside (Move_Aside).
// The browser's backend keeps its data directory in the page's storage and writes it back then; nothing
// else sets one.
void Set_Write_Observer(std::function<void(const std::filesystem::path&)> observer);

// A read's outcome. Missing: nothing at the path. Not_Regular: a directory, FIFO, device or socket stands
// there. Too_Large: a regular file longer than the bound. Cannot_Read: it could not be opened or read
// (no permission, an input/output error).
enum class Read_Status { Ok, Missing, Not_Regular, Too_Large, Cannot_Read };

struct File_Read {
    Read_Status status = Read_Status::Missing;
    std::string bytes; // the whole file when Ok
    std::string error; // a sentence with the path when neither Ok nor Missing
};

File_Read Read_Regular_File(const std::filesystem::path& path, std::size_t max_bytes);

// The whole file; nothing when it does not exist. Anything else that stops the read (see Read_Status)
// gives nothing and the sentence in *error.
std::optional<std::string> Read_File(const std::filesystem::path& path, std::size_t max_bytes,
                                     std::string* error = nullptr);

// The bytes of a file where they can be used in place: mapped read-only (the system brings pages in as
// they are read, so that only what is read is resident), or in the browser read into memory. Nothing
// when there is no regular file.
std::shared_ptr<const std::string_view> Map_File(const std::filesystem::path& file);

// What stands at a path, in words ("a directory", "a FIFO", ...), for the sentences above.
std::string File_Kind_Text(const std::filesystem::path& path);

// The file a write of `path` replaces: the path itself, or where its chain of symbolic links ends.
std::filesystem::path Write_Target(const std::filesystem::path& path);

// Moves a file that cannot be used aside, to the first free name of <path>.damaged, <path>.damaged.1, ...
// (never over anything; a name whose state cannot be learnt is not taken for a free one, nor for a taken
// one: the move stops and says why). The new path, or nothing and the reason in *error.
std::optional<std::filesystem::path> Move_Aside(const std::filesystem::path& path,
                                                std::string* error = nullptr);

// A file that cannot be used, set aside: moved as above; but a symbolic link to a regular file (a save
// kept in a synced folder) stays a link, and a copy of its target's bytes (at most `max_bytes`) is made at
// the first free name of <path>.damaged, ... beside it, so that the next write goes through the link to
// its target again. A copy identical to one made before is not made twice. The path of the copy, or
// nothing and the reason in *error.
std::optional<std::filesystem::path> Set_Aside(const std::filesystem::path& path, std::size_t max_bytes,
                                               std::string* error = nullptr);

// Removes a file (only a file or a symbolic link, never a directory); true when nothing is left at the
// path, else false with the reason in *error.
bool Remove_File(const std::filesystem::path& path, std::string* error = nullptr);

// The first of <dir>/<stem><ext>, <dir>/<stem>-2<ext>, <dir>/<stem>-3<ext>, ... that names nothing yet, so
// that a new file (two screenshots within one second) never replaces an older one. Nothing, and the reason
// in *error, when the directory cannot be looked into (a failed look is no taken name) or a thousand names
// are taken.
std::optional<std::filesystem::path> Free_Path(const std::filesystem::path& dir, const std::string& stem,
                                               const std::string& ext, std::string* error = nullptr);

// Removes the temporaries that interrupted writes of `path` left behind: regular files named
// <target>.tmp.<pid> (or <target>.tmp.<pid>.<n>) beside the write target, whose process is gone. Nothing
// else is touched. The number removed.
int Remove_Stale_Temporaries(const std::filesystem::path& path);

// The steps of the writes, removals and settings aside above, each told once done, in the order they are
// taken: a seam for the tests that stop a write after any step (as a kill or a power cut would) or check
// the order (the bytes synced before the rename). Called on the thread that writes; nothing sets one but
// the tests.
enum class File_Step {
    Temporary_Created, // the temporary file made, empty
    Temporary_Written, // its bytes written
    Temporary_Synced,  // its bytes on the disk
    Renamed,           // the temporary renamed over the file
    Directory_Synced,  // the rename on the disk
    Removed,           // a file removed (Remove_File)
    Moved_Aside,       // a file moved aside (Move_Aside)
    Copied_Aside,      // a link's target copied aside (Copy_Aside)
};
void Set_Step_Observer(std::function<void(File_Step, const std::filesystem::path&)> observer);

} // namespace host
