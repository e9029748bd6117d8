// The kept replays (see Replay_Store.h). Each append opens the file, checks that it is still a regular
// file, writes the whole line in one write and closes it: nothing stays open across frames, and a FIFO
// or a directory put in a replay's place is refused, never waited on.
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

namespace Replay {

namespace {

constexpr const char* Suffix = ".replay";

// The running number of a kept replay's name, or -1 for any other name.
long long Number_Of(const std::filesystem::path& p) {
    const std::string name = p.filename().string();
    if (name.size() < 6 + 7 + 7 || name.compare(6, 7, "-stage-") != 0 ||
        name.compare(name.size() - 7, 7, Suffix) != 0)
        return -1;
    long long n = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    for (std::size_t i = 13; i < name.size() - 7; ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    return n;
}

std::string Name_For(long long number, int stage) {
    char name[64];
    std::snprintf(name, sizeof name, "%06lld-stage-%03d%s", number % 1000000, stage + 1, Suffix);
    return name;
}

// Opens for appending a regular file only (or creates it, with `create`); -1 and the reason otherwise.
int Open_Append(const std::filesystem::path& path, bool create, std::string& error) {
    const int flags =
        O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT | O_EXCL : 0);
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

std::vector<std::filesystem::path> Kept(const std::filesystem::path& dir) {
    std::vector<std::pair<long long, std::filesystem::path>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const long long n = Number_Of(it->path());
        if (n >= 0 && it->is_regular_file(ec)) found.emplace_back(n, it->path());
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

Writer Writer::Create(const std::filesystem::path& dir, const Header& header, int keep) {
    Writer w;
    if (std::optional<std::string> problem = host::Make_Directory(dir)) {
        w.m_Path = dir;
        w.m_Error = *problem;
        return w;
    }
    std::vector<std::filesystem::path> kept = Kept(dir);
    long long next = kept.empty() ? 1 : Number_Of(kept.back()) + 1;
    // The oldest go first, so that with the new one at most `keep` remain.
    const std::size_t room = static_cast<std::size_t>(std::max(keep - 1, 0));
    for (std::size_t k = 0; k + room < kept.size(); ++k) {
        std::error_code ec;
        std::filesystem::remove(kept[k], ec);
    }
    // A name taken meanwhile (another game on the same directory) moves on to the next number.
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
        w.Write(Header_Text(header));
        return w;
    }
    w.m_Error = "no free name for a replay in " + dir.string();
    return w;
}

Writer Writer::Resume(const std::filesystem::path& path, std::uint64_t kept, std::int64_t* frame) {
    Writer w;
    w.m_Path = path;
    std::string error;
    const std::optional<std::string> text = host::Read_File(path, Max_Replay_Bytes, &error);
    if (!text) {
        w.m_Error = error.empty() ? path.string() + " is gone" : error;
        return w;
    }
    // The end of the last line "k FRAME HASH" with the kept match's hash.
    std::string tail = Hex64(kept);
    tail.insert(tail.begin(), ' ');
    std::size_t cut = std::string::npos;
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t end = text->find('\n', at);
        if (end == std::string::npos) break;
        const std::string_view line(text->data() + at, end - at);
        if (line.size() > tail.size() + 2 && line.substr(0, 2) == "k " &&
            line.substr(line.size() - tail.size()) == tail) {
            cut = end + 1;
            if (frame) *frame = std::atoll(std::string(line.substr(2)).c_str());
        }
        at = end + 1;
    }
    try {
        (void)Parse(*text);
    } catch (const Format_Error& e) {
        w.m_Error = path.string() + " is not a replay (" + e.what() + ")";
        return w;
    }
    if (cut == std::string::npos) {
        w.m_Error = path.string() + " does not hold the match resumed";
        return w;
    }
    std::error_code ec;
    if (cut < text->size()) std::filesystem::resize_file(path, cut, ec);
    if (ec) w.m_Error = "cannot cut " + path.string() + " back to the match resumed: " + ec.message();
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
