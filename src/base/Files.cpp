#include "base/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#include <system_error>
#include <unistd.h>
#include <vector>

namespace host {

// The bytes of a file where they can be used in place: mapped (the system brings pages in as they are
// read), or in the browser read into memory. Nothing when there is no regular file.
std::shared_ptr<const std::string_view> Map_File(const std::filesystem::path& file) {
#if defined(__EMSCRIPTEN__)
    struct Owned {
        std::string bytes;
        std::string_view view;
    };
    std::optional<std::string> bytes = Read_File(file, 256u << 20);
    if (!bytes) return nullptr;
    auto owned = std::make_shared<Owned>();
    owned->bytes = std::move(*bytes);
    owned->view = owned->bytes;
    return std::shared_ptr<const std::string_view>(owned, &owned->view);
#else
    // Only a regular file is opened: a FIFO in its place would block.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return nullptr;
    return std::shared_ptr<const std::string_view>(new std::string_view(static_cast<const char*>(p), size),
                                                   [size](const std::string_view* v) {
                                                       ::munmap(const_cast<char*>(v->data()), size);
                                                       delete v;
                                                   });
#endif
}

namespace fs = std::filesystem;

fs::path Default_Data_Directory() {
    if (const char* d = std::getenv("SHAPEFALL_DATA_DIR"); d && *d) return fs::path(d);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "shapefall";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "shapefall";
    return fs::current_path() / "shapefall-data";
}

namespace {

constexpr std::string_view Temporary_Infix = ".tmp.";
// As many links as the system itself follows before it gives up.
constexpr int Max_Link_Hops = 40;

std::string Errno_Text(const std::string& what, const fs::path& p, int err) {
    return what + " " + p.string() + ": " + std::strerror(err);
}

std::string Kind_Of(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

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

std::optional<std::string> Make_Directory(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return std::nullopt;
    // The nearest part of the path that exists must be a directory, or nothing can be made below it.
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        fs::file_status s = fs::status(p, ec);
        if (s.type() == fs::file_type::not_found) {
            if (p == p.parent_path()) break;
            continue;
        }
        if (s.type() != fs::file_type::directory) {
            std::string sentence = p.string() + " is " + File_Kind_Text(p) + ", not a directory";
            return p == dir ? sentence : sentence + ", so " + dir.string() + " cannot be made";
        }
        break;
    }
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    return std::nullopt;
}

namespace {

bool Process_Alive(long pid) {
#ifdef __EMSCRIPTEN__
    (void)pid;
    return false; // one process only: any temporary left is from a page that is gone
#else
    if (pid <= 0 || pid > 0x3fffffff) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

} // namespace

std::string File_Kind_Text(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    return Kind_Of(st.st_mode);
}

fs::path Write_Target(const fs::path& path) {
    fs::path p = path;
    for (int hop = 0; hop < Max_Link_Hops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) return p;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p;
}

namespace {
std::function<void(const fs::path&)>& Write_Observer() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}

std::function<void(File_Step, const fs::path&)>& Step_Observer() {
    static std::function<void(File_Step, const fs::path&)> observer;
    return observer;
}

void Step(File_Step step, const fs::path& path) {
    if (Step_Observer()) Step_Observer()(step, path);
}

// A temporary beside `target`, made afresh: O_EXCL, so that whatever already stands at a name (a FIFO, a
// hard link to another file, a device, a leftover of a process that had the same id) is never opened,
// truncated or later removed; the next name is tried instead. O_NOFOLLOW: a link at the name is taken too.
int Create_Temporary(const fs::path& target, fs::path& tmp, mode_t mode, std::string& error) {
    constexpr int Names = 100;
    const std::string base = target.string() + std::string(Temporary_Infix) + std::to_string(::getpid());
    for (int k = 0; k < Names; ++k) {
        tmp = k == 0 ? base : base + "." + std::to_string(k);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = Errno_Text("cannot create", tmp, errno);
            return -1;
        }
    }
    error = "cannot create a temporary file beside " + target.string() + ": " + std::to_string(Names) +
            " names are taken";
    return -1;
}

// Whether nothing stands at `p`: yes, no, or (nothing, with the reason) when it cannot be learnt (the
// directory cannot be searched): a name is never taken for free or for taken on a failed look.
std::optional<bool> Names_Nothing(const fs::path& p, std::string& error) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) return false;
    if (errno == ENOENT) return true;
    error = Errno_Text("cannot look at", p, errno);
    return std::nullopt;
}

// Renames `from` to `to` only when nothing stands at `to`: 0, or the errno (EEXIST: taken).
int Rename_No_Replace(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system that cannot refuse to replace: look first (one game per directory makes that safe).
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string Damaged_Name(const fs::path& path, int k) {
    return path.string() + (k == 0 ? std::string(".damaged") : ".damaged." + std::to_string(k));
}

constexpr int Aside_Names = 1000;

} // namespace

void Set_Write_Observer(std::function<void(const fs::path&)> observer) {
    Write_Observer() = std::move(observer);
}

void Set_Step_Observer(std::function<void(File_Step, const fs::path&)> observer) {
    Step_Observer() = std::move(observer);
}

File_Result Write_File_Atomic(const fs::path& path, std::string_view bytes, File_Access access) {
    const fs::path target = Write_Target(path);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISLNK(st.st_mode))
            return {false,
                    path.string() + " is a chain of symbolic links that does not end; nothing was written"};
        return {false, target.string() + " is " + Kind_Of(st.st_mode) +
                           ", not a regular file, so it was not replaced; nothing was written"};
    }
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (std::optional<std::string> problem = Make_Directory(dir)) return {false, *problem};
    fs::path tmp;
    std::string error;
    // Made afresh with its mode (O_EXCL): no leftover of another try lends it its own.
    const int fd = Create_Temporary(target, tmp, access == File_Access::Owner_Only ? 0600 : 0644, error);
    if (fd < 0) return {false, error};
    Step(File_Step::Temporary_Created, tmp);
    bool ok = Write_All(fd, bytes);
    if (!ok) error = Errno_Text("cannot write", tmp, errno);
    if (ok) Step(File_Step::Temporary_Written, tmp);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Errno_Text("cannot sync", tmp, errno);
    }
    if (ok) Step(File_Step::Temporary_Synced, tmp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Errno_Text("cannot close", tmp, errno);
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = Errno_Text("cannot rename over", target, errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str()); // made by this write (O_EXCL): nobody else's
        return {false, error};
    }
    Step(File_Step::Renamed, target);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Step(File_Step::Directory_Synced, dir);
    if (Write_Observer()) Write_Observer()(path);
    return {true, {}};
}

File_Read Read_Regular_File(const fs::path& path, std::size_t max_bytes) {
    File_Read r;
    // Non-blocking, so that opening a FIFO returns at once; the descriptor is then checked before any read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        // A part of the path that is a file, not a directory: there is no file at the path either.
        if (err == ENOENT || err == ENOTDIR) return r;
        r.status = Read_Status::Cannot_Read;
        r.error = Errno_Text("cannot open", path, err);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.status = Read_Status::Cannot_Read;
        r.error = Errno_Text("cannot read", path, errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.status = Read_Status::Not_Regular;
        r.error = path.string() + " is " + Kind_Of(st.st_mode) + ", not a regular file, so it is not read";
    } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        r.status = Read_Status::Too_Large;
        r.error = path.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
    }
    if (r.error.empty()) {
        r.bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buf[1 << 16];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.status = Read_Status::Cannot_Read;
                r.error = Errno_Text("cannot read", path, errno);
                break;
            }
            if (n == 0) {
                r.status = Read_Status::Ok;
                break;
            }
            // The file may grow while it is read: the bound holds for what is read, not what was stat'ed.
            if (r.bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
                r.status = Read_Status::Too_Large;
                r.error = path.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
                break;
            }
            r.bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (r.status != Read_Status::Ok) r.bytes.clear();
    return r;
}

std::optional<std::string> Read_File(const fs::path& path, std::size_t max_bytes, std::string* error) {
    File_Read r = Read_Regular_File(path, max_bytes);
    if (r.status == Read_Status::Ok) return std::move(r.bytes);
    if (error) *error = r.error;
    return std::nullopt;
}

std::optional<fs::path> Move_Aside(const fs::path& path, std::string* error) {
    for (int k = 0; k < Aside_Names; ++k) {
        const fs::path candidate = Damaged_Name(path, k);
        const int err = Rename_No_Replace(path, candidate);
        if (err == EEXIST) continue;
        if (err != 0) {
            if (error)
                *error = "cannot move " + path.string() + " aside to " + candidate.string() + ": " +
                         std::strerror(err);
            return std::nullopt;
        }
        Step(File_Step::Moved_Aside, candidate);
        if (Write_Observer()) Write_Observer()(path);
        return candidate;
    }
    if (error) *error = "cannot move " + path.string() + " aside: every .damaged name is taken";
    return std::nullopt;
}

namespace {

// The copy of Set_Aside for a link whose target is a regular file.
std::optional<fs::path> Copy_Aside(const fs::path& link, std::size_t max_bytes, std::string* error) {
    File_Read read = Read_Regular_File(link, max_bytes);
    if (read.status == Read_Status::Too_Large) {
        // What fits is kept: the copy is for a person to look at.
        const int in = ::open(link.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        read.bytes.assign(max_bytes, '\0');
        std::size_t got = 0;
        for (ssize_t n = 1; in >= 0 && got < max_bytes && n > 0;) {
            n = ::read(in, read.bytes.data() + got, max_bytes - got);
            if (n > 0) got += static_cast<std::size_t>(n);
        }
        if (in >= 0) ::close(in);
        read.bytes.resize(got);
    } else if (read.status != Read_Status::Ok) {
        if (error) *error = "cannot copy " + link.string() + " aside: " + read.error;
        return std::nullopt;
    }
    for (int k = 0; k < Aside_Names; ++k) {
        const fs::path candidate = Damaged_Name(link, k);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno == EEXIST) {
            // Set aside at an earlier start, and not written over since.
            const File_Read kept = Read_Regular_File(candidate, max_bytes);
            if (kept.status == Read_Status::Ok && kept.bytes == read.bytes) return candidate;
            continue;
        }
        if (fd < 0) {
            if (error) *error = Errno_Text("cannot copy " + link.string() + " aside to", candidate, errno);
            return std::nullopt;
        }
        const bool ok = Write_All(fd, read.bytes) && ::fsync(fd) == 0;
        const int err = errno;
        ::close(fd);
        if (!ok) {
            ::unlink(candidate.c_str());
            if (error) *error = Errno_Text("cannot copy " + link.string() + " aside to", candidate, err);
            return std::nullopt;
        }
        Step(File_Step::Copied_Aside, candidate);
        if (Write_Observer()) Write_Observer()(candidate);
        return candidate;
    }
    if (error) *error = "cannot copy " + link.string() + " aside: every .damaged name is taken";
    return std::nullopt;
}

} // namespace

std::optional<fs::path> Set_Aside(const fs::path& path, std::size_t max_bytes, std::string* error) {
    struct stat link {
    }, target{};
    const bool linked_file = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                             ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    return linked_file ? Copy_Aside(path, max_bytes, error) : Move_Aside(path, error);
}

bool Remove_File(const fs::path& path, std::string* error) {
    if (::unlink(path.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT) return true;
        if (error) *error = Errno_Text("cannot remove", path, err);
        return false;
    }
    Step(File_Step::Removed, path);
    if (Write_Observer()) Write_Observer()(path);
    return true;
}

std::optional<fs::path> Free_Path(const fs::path& dir, const std::string& stem, const std::string& ext,
                                  std::string* error) {
    std::string why;
    for (int k = 1; k <= Aside_Names; ++k) {
        const fs::path candidate = dir / (k == 1 ? stem + ext : stem + "-" + std::to_string(k) + ext);
        const std::optional<bool> free = Names_Nothing(candidate, why);
        if (!free) {
            if (error) *error = why;
            return std::nullopt;
        }
        if (*free) return candidate;
    }
    if (error) *error = "every name for " + (dir / (stem + ext)).string() + " is taken";
    return std::nullopt;
}

int Remove_Stale_Temporaries(const fs::path& path) {
    const fs::path target = Write_Target(path);
    const std::string prefix = target.filename().string() + std::string(Temporary_Infix);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        // <pid>, or <pid>.<n> when the first name was taken.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        const std::string digits = rest.substr(0, dot);
        const std::string nth = dot == std::string::npos ? "0" : rest.substr(dot + 1);
        auto is_number = [](const std::string& t) {
            return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!is_number(digits) || !is_number(nth)) continue;
        std::error_code sec;
        if (!fs::is_regular_file(it->symlink_status(sec)) || sec) continue;
        if (Process_Alive(std::stol(digits))) continue; // a write of another running game
        stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& p : stale)
        if (fs::remove(p, ec)) ++removed;
    return removed;
}

} // namespace host
