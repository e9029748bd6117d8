#pragma once
// The match in progress on disk, "Match.dat" beside the player record, kept as the record is kept
// (persist/Save_File.h): each write goes to a temporary file that is synced and renamed over the old one,
// the previous good match is kept as Match.dat.bak, and a file that is not a match of this game, this
// version and these tables is moved aside to Match.dat.damaged (never deleted).
//
// Restoring at start-up gives the match to resume, or nothing, and at most one sentence for the lobby:
//   - no file, or an empty one: nothing to resume, nothing said (a lone backup is what a removal cut short
//     left, and belongs to a stage that has ended);
//   - a good file: that match;
//   - a file that cannot be resumed (damaged, another version, other tables, a directory): it is set
//     aside, and its backup is tried the same way; the sentence says which it was;
//   - a file that merely cannot be read (no permission, an input/output error): it may hold the newest
//     turn, so it is not damaged: nothing is moved, the older backup is not resumed in its place, and
//     nothing is written over it or removed in this run (`unreadable`).
// A stage that ends removes both files (the backup first, so that a cut removal never leaves a stage to
// resume that has ended); a file that is a symbolic link (into a synced folder) stays a link, and its
// target is emptied instead, so that it never holds a stage already played. The player record is never
// read or written here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.h"
#include "persist/Match_Bytes.h"
#include "persist/Save_File.h"

inline constexpr std::string_view Match_File_Name = "Match.dat";

host::File_Result Write_Match_File(const std::filesystem::path& path, const Match& match,
                                   const Match_Expect& expect);
// The same write off the frame: the match's bytes are made now, and `writer`'s thread writes them
// (persist/File_Writer.h); a later write of the file not yet begun replaces this one.
void Submit_Match_File(File_Writer& writer, const std::filesystem::path& path, const Match& match,
                       const Match_Expect& expect, File_Writer::Done done = {});

struct Match_File_Load {
    std::optional<Match> match; // the stage to resume; nothing when there is none
    bool from_backup = false;   // the file was set aside and the backup is resumed
    // Where files that could not be resumed were moved (or, when moving failed, where they still are).
    std::vector<std::filesystem::path> set_aside;
    // For the lobby, once: why the stage could not be resumed, and where the file was kept.
    std::optional<std::string> notice;
    // Why the file cannot be read; while set, nothing may be written over it or remove it.
    std::optional<std::string> unreadable;
};

Match_File_Load Restore_Match_File(const std::filesystem::path& path, const Match_Expect& expect);

// Removes the match and its backup (a link's target emptied); true when neither holds a match any more (a
// failure is logged).
bool Remove_Match_File(const std::filesystem::path& path);
// The same, by `writer`, after every write handed over before it.
void Submit_Match_Removal(File_Writer& writer, const std::filesystem::path& path,
                          File_Writer::Done done = {});

// A stage's end, by `writer`: the record (with the win, the new best) written and synced first, and only
// once it is on disk the match in progress at `match` removed, so that a kill, a crash or a power cut at
// any moment leaves either the stage to resume or the record that holds its end, never neither. A record
// that cannot be written (a full disk) leaves the match where it is. No `match`: the record alone. `done`
// hears how the record's write went.
void Submit_Stage_End(File_Writer& writer, const std::filesystem::path& record_path,
                      const Player_Property& record, const std::optional<std::filesystem::path>& match,
                      File_Writer::Done done = {});
