#pragma once
// What a write asked of the system, as the system was asked it: while a System_Call_Log lives, every
// fsync and rename the test program makes is noted in order, with the file it acted on (an fsync's
// descriptor named by /proc/self/fd). The test program takes both calls over (System_Call_Log.cpp) and
// passes each on unchanged; so a test of the order of a write's sync and rename sees the calls the code
// made, not the steps it says it took: a sync left out, or moved after the rename, shows.
#include <ostream>
#include <string>
#include <vector>

struct System_Call {
    std::string name; // "fsync" or "rename"
    std::string path; // the file synced; for a rename, "FROM -> TO"
    bool operator==(const System_Call&) const = default;
};

inline void PrintTo(const System_Call& c, std::ostream* os) {
    *os << c.name << " " << c.path;
}

class System_Call_Log {
public:
    System_Call_Log();  // starts noting (one log at a time)
    ~System_Call_Log(); // stops
    System_Call_Log(const System_Call_Log&) = delete;
    System_Call_Log& operator=(const System_Call_Log&) = delete;
    // The calls noted so far whose path begins with `under` (the test's own directory).
    std::vector<System_Call> Calls(const std::string& under) const;
};
