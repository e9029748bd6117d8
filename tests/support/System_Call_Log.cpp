// The test program's own fsync and rename (see System_Call_Log.h): a definition in the program comes
// before the C library's for every call the program and the libraries linked into it make, and each
// passes the call on to the library's (dlsym, RTLD_NEXT), noting it first while a log lives.
#include "support/System_Call_Log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// The calls noted, while `on`.
struct Noted {
    bool on = false;
    std::vector<System_Call> calls;
};

Noted& The_Log() {
    static Noted noted;
    return noted;
}

void Note(std::string name, std::string path) {
    const std::lock_guard<std::mutex> hold(Lock());
    if (The_Log().on) The_Log().calls.push_back({std::move(name), std::move(path)});
}

std::string Path_Of(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

template <class F>
F* Library_Call(const char* name) {
    return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static auto* const real = Library_Call<int(int)>("fsync");
    Note("fsync", Path_Of(fd));
    return real(fd);
}

// As the C library declares it (<cstdio>): a call that throws nothing.
extern "C" int rename(const char* from, const char* to) noexcept {
    static auto* const real = Library_Call<int(const char*, const char*)>("rename");
    Note("rename", std::string(from) + " -> " + to);
    return real(from, to);
}

System_Call_Log::System_Call_Log() {
    const std::lock_guard<std::mutex> hold(Lock());
    The_Log() = {true, {}};
}

System_Call_Log::~System_Call_Log() {
    const std::lock_guard<std::mutex> hold(Lock());
    The_Log() = {};
}

std::vector<System_Call> System_Call_Log::Calls(const std::string& under) const {
    const std::lock_guard<std::mutex> hold(Lock());
    std::vector<System_Call> out;
    for (const System_Call& c : The_Log().calls)
        if (c.path.starts_with(under)) out.push_back(c);
    return out;
}
