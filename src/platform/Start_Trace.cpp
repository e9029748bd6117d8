#include "platform/Start_Trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace host {

namespace {

// Plain statics, set up by the first call (made on the main thread, as every call is): no guard of a
// function's static, so that the bare window that links this file needs nothing of the C++ library.
struct Trace_State {
    bool ready = false, on = false;
    std::int64_t origin = 0, last = 0;
};
Trace_State g_Trace;

Trace_State& State() {
    Trace_State& t = g_Trace;
    if (t.ready) return t;
    t.ready = true;
    const char* v = std::getenv("SHAPEFALL_TRACE_START");
    t.on = v && *v;
    t.origin = Monotonic_Ns();
    if (t.on) {
        char* end = nullptr;
        const long long launched = std::strtoll(v, &end, 10);
        if (end && *end == 0 && launched > 1) t.origin = launched;
    }
    t.last = t.origin;
    return t;
}

} // namespace

std::int64_t Monotonic_Ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool Start_Tracing() {
    return State().on;
}

void Start_Trace(const char* step) {
    Trace_State& s = State();
    if (!s.on) return;
    const std::int64_t now = Monotonic_Ns();
    // The monotonic clock's own reading too, to be laid beside a profiler's samples (perf -k 1).
    std::fprintf(stderr, "[start] %8.2f ms  %+7.2f  %-48s %.6f\n", static_cast<double>(now - s.origin) * 1e-6,
                 static_cast<double>(now - s.last) * 1e-6, step, static_cast<double>(now) * 1e-9);
    s.last = now;
}

void Presented_Frame(int n) {
#if !defined(_WIN32)
    static int fd = -2; // -2: not looked up yet, -1: none
    if (n < 1 || n > 2) return;
    if (fd == -2) {
        fd = -1;
        const char* v = std::getenv("SHAPEFALL_PRESENT_FD");
        char* end = nullptr;
        const long given = v && *v ? std::strtol(v, &end, 10) : -1;
        if (end && *end == 0 && given >= 0 && given < (1 << 20)) fd = static_cast<int>(given);
    }
    if (fd < 0) return;
    const std::int64_t now = Monotonic_Ns();
    if (write(fd, &now, sizeof now) != sizeof now) {
    }
    if (n == 2) {
        close(fd);
        fd = -1;
    }
#else
    (void)n;
#endif
}

} // namespace host
