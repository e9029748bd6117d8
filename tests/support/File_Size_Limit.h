#pragma once
// A disk that fills up, for a moment: while `body` runs, no file of this process may grow past `bytes`
// (a write beyond fails with EFBIG, as one on a full disk fails with ENOSPC), and the signal that would
// end the process is ignored. Both are as they were afterwards.
#include <sys/resource.h>

#include <csignal>

template <class Body>
auto With_File_Size_Limit(rlim_t bytes, Body&& body) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    struct Restore {
        rlimit limit;
        void (*handler)(int);
        ~Restore() {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{old, old_handler};
    return body();
}
