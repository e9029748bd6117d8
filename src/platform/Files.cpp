/*
 * Keeps the game's files on disk: picks the data directory, replaces a file as a whole and reads
 * one back up to a size limit. Write_File_Atomic carries one result through its steps, so once a
 * step fails the later ones are skipped, the first error text is kept and the temporary file is
 * removed. Failures come back as text in the result or through the error pointer.
 */
#include "platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace host {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. The directory is only named here;
// Write_File_Atomic creates it when something is first written.
fs::path Default_Data_Directory() {
    if (const char* d = std::getenv("SHAPEFALL_DATA_DIR"); d && *d) return fs::path(d);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "shapefall";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "shapefall";
    return fs::current_path() / "shapefall-data";
}

namespace {
// Reads errno, so it has to run right after the failed call, before another system call can change
// the value.
std::string Errno_Text(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// write() may take fewer bytes than offered: if 4 of 10 go out, the view shrinks to the last 6 and
// the loop goes on. An interrupted call is repeated with the view unchanged.
bool Write_All(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

File_Result Write_File_Atomic(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    // A bare name such as "save.txt" has an empty parent, which could be neither created nor
    // opened for the sync below.
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    fs::create_directories(dir, ec);
    if (ec) return {false, "cannot create " + dir.string() + ": " + ec.message()};
    fs::path tmp = path;
    // The process id keeps two processes that write the same path out of each other's temporary
    // file.
    tmp += ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, Errno_Text("cannot create", tmp)};
    bool ok = Write_All(fd, bytes);
    std::string error = ok ? "" : Errno_Text("cannot write", tmp);
    // Must come before the rename: otherwise a crash could leave the final name on contents that
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Errno_Text("cannot sync", tmp);
    }
    // The descriptor is closed even after a failure, but a close error counts only if nothing
    // failed earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Errno_Text("cannot close", tmp);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Errno_Text("cannot rename over", path);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return {false, error};
    }
    // The new file is already in place, so a failed directory sync does not turn the result into
    // an error.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {true, {}};
}

std::optional<std::string> Read_File(const fs::path& path, std::size_t max_bytes, std::string* error) {
    std::error_code ec;
    // A missing file leaves *error untouched, which lets a caller tell it from a file that failed
    // to open.
    if (!fs::exists(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::string data;
    char buf[4096];
    // The last, short read fails but still delivers bytes, hence the gcount test: 5000 bytes
    // arrive as 4096, then 904, then 0 ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<std::size_t>(in.gcount()));
        // Exactly max_bytes is still accepted.
        if (data.size() > max_bytes) {
            if (error) *error = path.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
            return std::nullopt;
        }
    }
    return data;
}

} // namespace host
