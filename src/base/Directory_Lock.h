#pragma once
// One game per data directory. Two games on one directory would each keep the record they loaded and write
// it whole, so that the one that saves last wins and the other's progress is gone. The first game takes
// an advisory lock on the directory itself (flock on the directory, held as long as the Directory_Lock
// lives: for the process's life; a kill, a crash or the end lets it go with the process, so a stale lock
// never stays behind); a second launch finds it held, says so and ends before it reads or writes a file.
// The tools that only read (`save show|check`, `replay`) take none, and the bot and the scenario runner
// play in directories of their own.
//
// Where the file system cannot lock (some network file systems), the game plays without the lock and the
// log says so: it is a guard against a mistake, not against a second machine.
#include <filesystem>
#include <string>

namespace host {

class Directory_Lock {
public:
    enum class Outcome {
        Taken,          // held by this process from now on
        Held_Elsewhere, // another process holds it: another game plays on this directory
        Not_Possible,   // the directory cannot be locked (it cannot be opened, the file system refuses)
    };

    Directory_Lock() = default;
    ~Directory_Lock();
    Directory_Lock(const Directory_Lock&) = delete;
    Directory_Lock& operator=(const Directory_Lock&) = delete;

    // Takes the lock on `dir` (an existing directory) without waiting; `why` says what stopped it.
    Outcome Take(const std::filesystem::path& dir, std::string* why = nullptr);
    bool Held() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

} // namespace host
