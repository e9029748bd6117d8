#pragma once
// The save file on disk, written so that nothing is ever lost:
//   - a new record goes to a temporary file in the same directory, which is flushed, synced and renamed
//     over the old file; the directory is synced after the rename (host::Write_File_Atomic);
//   - the file it replaces, when it holds a good record, is kept as <file>.bak;
//   - a file that is not a player record (damaged, foreign) is never overwritten and never deleted: it is
//     moved aside to <file>.damaged, or .damaged.1, .damaged.2 ... when that name is taken; a save that is
//     a symbolic link (into a synced folder) stays a link, its target's bytes copied to that name;
//   - a file that cannot be read at all (no permission, an input/output error, a directory or a FIFO in
//     its place) is not damaged: it may hold the newest record, so it is neither moved nor overwritten,
//     and nothing is saved over it until it can be read again.
// Loading at start-up takes the file, else its .bak, else a new record, and says once what it found; it
// first removes the temporaries that writes cut short left behind.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.h"
#include "persist/File_Writer.h"
#include "persist/Player_Property.h"
#include "persist/Player_Stream.h"

class Save_File_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that is there but could not be read (see above): what it holds is unknown, not damaged.
class Save_File_Unreadable : public Save_File_Error {
public:
    using Save_File_Error::Save_File_Error;
};

// The record in the file; nothing when there is no file. A file that is not one player record (or is
// larger than a save file may be) throws a Save_File_Error: "<path>: byte N: what"; one that cannot be
// read throws a Save_File_Unreadable that says why.
std::optional<Player_Property> Read_Player_File(const std::filesystem::path& path);

// Writes the record as above. On failure the file that was there is left whole and the result says why;
// a file that cannot be read is never written over.
host::File_Result Write_Player_File(const std::filesystem::path& path, const Player_Property& record);

// The same write, off the frame: the record is copied now and written by `writer` (persist/File_Writer.h);
// `done` hears how it went.
void Submit_Player_File(File_Writer& writer, const std::filesystem::path& path, const Player_Property& record,
                        File_Writer::Done done = {});

struct Player_File_Load {
    enum class Source {
        New_Record, // no file, or none that could be read: the defaults
        Save_File,  // the file itself
        Backup,     // its .bak
    };
    Player_Property record;
    Source source = Source::New_Record;
    // Where files that could not be read were set aside (or, when moving failed, where they still are).
    std::vector<std::filesystem::path> damaged_copies;
    // For the lobby, once: the old record could not be read, and where the copy was kept. Nothing when
    // every file found was good.
    std::optional<std::string> notice;
    // Why the file (or, with no file, its backup) cannot be read; while set, nothing may be saved over it.
    std::optional<std::string> unreadable;
};

Player_File_Load Restore_Player_File(const std::filesystem::path& path);

std::filesystem::path Backup_Path(const std::filesystem::path& path);

// Sets the file aside to the first free name of <path>.damaged, <path>.damaged.1, ... (host::Set_Aside: a
// linked save stays a link and its target is copied); the new path, or nothing when it could not be set
// aside (logged as a warning). `what` names what the file should have held, `max_bytes` its bound.
std::optional<std::filesystem::path> Set_Aside_Damaged(const std::filesystem::path& path,
                                                       const std::string& what = "player record",
                                                       std::size_t max_bytes = Max_Save_File_Bytes);

// A sentence about `file` with the file named without its directory, to fit on one line of a notice.
std::string Without_Directory(std::string sentence, const std::filesystem::path& file);

// The write of the record above for any file kept that way (the player record, the match in progress):
// the previous file, when `is_good` accepts it, is kept as <file>.bak; one that is not good is set aside;
// one that cannot be read is never written over. `name` says what the file holds, in the sentences.
struct Kept_File_Kind {
    std::string name;
    std::size_t max_bytes = 0;
    std::function<bool(const std::string& bytes)> is_good;
    // An empty file holds nothing to keep nor to set aside (the match's linked file, emptied when its
    // stage ended).
    bool empty_is_nothing = false;
};
host::File_Result Write_Kept_File(const std::filesystem::path& path, std::string_view bytes,
                                  const Kept_File_Kind& kind);
