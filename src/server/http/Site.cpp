#include "server/http/Site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace Server {

namespace {

namespace fs = std::filesystem;

std::string Type_Of(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".json") return "application/json";
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The whole of a regular file, read through one descriptor (so that what was checked is what is read).
std::optional<std::string> Read_Regular(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= Site::Max_File_Bytes) {
        std::string body(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        while (done < body.size()) {
            const ssize_t n = ::read(fd, body.data() + done, body.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done == body.size()) out = std::move(body);
    }
    ::close(fd);
    return out;
}

} // namespace

Site::Site(const fs::path& root) {
    std::error_code ec;
    m_Root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_Root))
        throw std::runtime_error("the site " + root.string() + " is not a folder");
}

std::optional<Site::File> Site::Get(const std::string& path) const {
    if (path.empty() || path[0] != '/' || path.size() > 1024) return std::nullopt;
    fs::path rel;
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (!part.empty()) {
            if (part[0] == '.' || part.find('\\') != std::string::npos ||
                part.find('\0') != std::string::npos)
                return std::nullopt;
            rel /= part;
        }
        at = end + 1;
    }
    fs::path file = m_Root / rel;
    std::error_code ec;
    if (fs::is_directory(file, ec)) file /= "index.html";
    const fs::path real = fs::canonical(file, ec);
    if (ec) return std::nullopt;
    // Inside the site, links followed.
    const std::string root = m_Root.string() + "/";
    if (real.string().compare(0, root.size(), root) != 0) return std::nullopt;
    std::optional<std::string> body = Read_Regular(real);
    if (!body) return std::nullopt;
    return File{Type_Of(real), std::move(*body)};
}

} // namespace Server
