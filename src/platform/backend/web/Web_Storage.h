#pragma once
// The data directory of the page on IndexedDB (emscripten's IDBFS): loaded into the file system before
// the game starts, written back after every whole file written into it and whenever the page is put
// away. The files themselves are the desktop's (the same save, backup and damaged-file handling); only
// their home differs.
//
// A write-back is one IndexedDB transaction, made at once in the call that asks for it (inside the
// frame that wrote the file, or inside the page's hide and close events) and committed at once, with
// strict durability: nothing waits for a later turn of the event loop, so a page closed or killed right
// after a save has handed the save over to the browser already. Only what changed since the last
// write-back goes (the files whose time of change differs, the files gone), against the set of files
// the storage holds, known since the load.
//
// Where the browser keeps no storage (a private window, storage switched off, the quota used up) the
// game plays on from memory and the page is told once, so that the player hears that progress will not
// be kept; a write-back that fails is never taken for a kept save.
#include <functional>
#include <string>

namespace host::web {

class Web_Storage {
public:
    // Mounts the storage at `dir` and loads it; `ready` runs once, when the files are there (ok) or the
    // storage turned out unusable (not ok: the directory is then plain memory).
    static void Open(const std::string& dir, std::function<void(bool ok)> ready);
    // Writes what changed back, now.
    static void Write_Back();
    // The same, and `done` hears once the storage holds it (false: refused, or no storage at all).
    static void Flush(std::function<void(bool kept)> done);
    // Told once of the first failure after a good start: a write-back the browser refused.
    static void On_Failure(std::function<void()> failed);
    static bool Usable();
};

} // namespace host::web
