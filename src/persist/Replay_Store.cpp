// The kept replays (see Replay_Store.h). Each append opens the file, checks that it is still a regular
// file, writes the whole line in one write and closes it: nothing stays open across frames, and a FIFO,
// a directory or a symbolic link put in a replay's place is refused (O_NOFOLLOW), never waited on or
// followed.
#include "persist/Replay_Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Files.h"
#include "base/Log.h"

namespace Replay {

namespace {

constexpr const char* Suffix = ".replay";

constexpr std::string_view Stage_Infix = "-stage-";
// Numbers beyond this are no name of ours (and could not be counted on).
constexpr std::size_t Most_Digits = 15;

bool All_Digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Name_For(long long number, int stage) {
    char name[64];
    std::snprintf(name, sizeof name, "%06lld-stage-%03d%s", number, stage + 1, Suffix);
    return name;
}

// Opens for appending a regular file only (or creates it, with `create`); -1 and the reason otherwise.
int Open_Append(const std::filesystem::path& path, bool create, std::string& error) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW |
                      (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int cause = errno;
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(path, ec);
        if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st) && cause != EEXIST)
            error = path.string() + " is " + host::File_Kind_Text(path) + ", not a replay";
        else
            error = "cannot open " + path.string() + ": " + std::strerror(cause);
        errno = cause;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path.string() + " is " + host::File_Kind_Text(path) + ", not a replay";
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::filesystem::path Directory(const std::filesystem::path& data_dir) {
    return data_dir / "replays";
}

long long Number_Of(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::string_view n(name);
    const std::size_t infix = n.find(Stage_Infix);
    const std::size_t suffix = n.size() - std::min(n.size(), std::string_view(Suffix).size());
    if (infix == std::string_view::npos || infix < 6 || infix > Most_Digits || n.substr(suffix) != Suffix ||
        suffix < infix + Stage_Infix.size())
        return -1;
    const std::string_view digits = n.substr(0, infix);
    if (!All_Digits(digits) ||
        !All_Digits(n.substr(infix + Stage_Infix.size(), suffix - infix - Stage_Infix.size())))
        return -1;
    return std::stoll(std::string(digits));
}

std::vector<std::filesystem::path> Kept(const std::filesystem::path& dir) {
    std::vector<std::pair<long long, std::filesystem::path>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const long long n = Number_Of(it->path());
        std::error_code sec;
        // The entry itself, not what a link names: a link is no replay of ours.
        if (n >= 0 && std::filesystem::is_regular_file(it->symlink_status(sec)) && !sec)
            found.emplace_back(n, it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

std::optional<std::filesystem::path> Last(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> kept = Kept(dir);
    if (kept.empty()) return std::nullopt;
    return kept.back();
}

int Prune(const std::filesystem::path& dir, int keep) {
    const std::vector<std::filesystem::path> kept = Kept(dir);
    int removed = 0;
    for (std::size_t k = 0; k + static_cast<std::size_t>(std::max(keep, 0)) < kept.size(); ++k) {
        // unlink removes a link, never what it names; Kept took regular files only.
        std::string error;
        if (host::Remove_File(kept[k], &error))
            ++removed;
        else
            host::Log::Warning("replay: " + error);
    }
    return removed;
}

Writer Writer::Create(const std::filesystem::path& dir, const Header& header,
                      std::optional<long long> newest) {
    Writer w;
    if (std::optional<std::string> problem = host::Make_Directory(dir)) {
        w.m_Path = dir;
        w.m_Error = *problem;
        return w;
    }
    if (!newest) {
        const std::optional<std::filesystem::path> last = Last(dir);
        newest = last ? Number_Of(*last) : 0;
    }
    long long next = *newest + 1;
    // A name taken meanwhile (a file put there) moves on to the next number.
    for (int attempt = 0; attempt < 100; ++attempt, ++next) {
        w.m_Path = dir / Name_For(next, header.stage);
        std::string error;
        const int fd = Open_Append(w.m_Path, true, error);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            w.m_Error = error;
            return w;
        }
        ::close(fd);
        w.m_Number = next;
        w.Write(Header_Text(header));
        return w;
    }
    w.m_Error = "no free name for a replay in " + dir.string();
    return w;
}

Writer Writer::Resume(const std::filesystem::path& path, std::uint64_t kept, std::int64_t* frame) {
    Writer w;
    w.m_Path = path;
    w.m_Number = Number_Of(path);
    // Read and cut through one descriptor of the file itself: a link in its place is refused, not
    // followed to a file that is not ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > Max_Replay_Bytes) {
        const int cause = errno;
        w.m_Error = fd < 0 && cause == ENOENT ? path.string() + " is gone"
                    : fd < 0 && cause != ELOOP
                        ? "cannot open " + path.string() + ": " + std::strerror(cause)
                        : path.string() + " is " + host::File_Kind_Text(path) + ", not a replay it can go on";
        if (fd >= 0) ::close(fd);
        return w;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    // The end of the last line "k FRAME HASH" with the kept match's hash.
    std::string tail = Hex64(kept);
    tail.insert(tail.begin(), ' ');
    std::size_t cut = std::string::npos;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        const std::string_view line(text.data() + at, end - at);
        if (line.size() > tail.size() + 2 && line.substr(0, 2) == "k " &&
            line.substr(line.size() - tail.size()) == tail) {
            cut = end + 1;
            if (frame) *frame = std::atoll(std::string(line.substr(2)).c_str());
        }
        at = end + 1;
    }
    try {
        (void)Parse(text);
    } catch (const Format_Error& e) {
        w.m_Error = path.string() + " is not a replay (" + e.what() + ")";
    }
    if (w.m_Error.empty() && cut == std::string::npos)
        w.m_Error = path.string() + " does not hold the match resumed";
    if (w.m_Error.empty() && cut < text.size() && ::ftruncate(fd, static_cast<off_t>(cut)) != 0)
        w.m_Error = "cannot cut " + path.string() + " back to the match resumed: " + std::strerror(errno);
    ::close(fd);
    return w;
}

void Writer::Append(const Record& record) {
    if (Open()) Write(Record_Line(record));
}

void Writer::Write(const std::string& text) {
    std::string error;
    const int fd = Open_Append(m_Path, false, error);
    if (fd < 0) {
        m_Error = error;
        return;
    }
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        m_Error = "cannot write " + m_Path.string() + ": " + std::strerror(errno);
    ::close(fd);
}

} // namespace Replay
