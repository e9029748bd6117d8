#include "base/Directory_Lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host {

Directory_Lock::~Directory_Lock() {
    if (m_Fd >= 0) ::close(m_Fd); // closing the last descriptor lets the lock go
}

Directory_Lock::Outcome Directory_Lock::Take(const std::filesystem::path& dir, std::string* why) {
    if (m_Fd >= 0) return Outcome::Taken;
    // O_CLOEXEC: a program the game starts (the browser for the information pages) holds no copy of it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot open " + dir.string() + " to lock it: " + std::strerror(errno);
        return Outcome::Not_Possible;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            if (why) *why = dir.string() + " is in use by another shapefall";
            return Outcome::Held_Elsewhere;
        }
        if (why) *why = "cannot lock " + dir.string() + ": " + std::strerror(err);
        return Outcome::Not_Possible;
    }
    m_Fd = fd;
    return Outcome::Taken;
}

} // namespace host
