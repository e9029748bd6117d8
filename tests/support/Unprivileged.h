#pragma once
// A piece of a test run where a file's permissions hold: in a child process, as the user "nobody" when
// the tests run as root (who reads every file whatever its mode), as the tests' own user otherwise. The
// directory given is opened to everyone first, so that the child can reach the files the test made.
// The child's answer is its exit status (0 to 124; 125 when it threw); a child that does not exit is 126, one
// that cannot drop its rights 127.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

inline int Run_Unprivileged(const std::filesystem::path& dir, const std::function<int()>& body) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::permissions(dir, std::filesystem::perms::all, ec);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) ::_exit(127);
        int answer = 125; // an exception: the child never goes on into the test program
        try {
            answer = body();
        } catch (...) {
        }
        ::_exit(answer);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 126;
    return WEXITSTATUS(status);
}
