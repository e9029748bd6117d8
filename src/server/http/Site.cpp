/*
 * Turns a decoded request path into an answer holding a file from one folder. Get builds a path
 * under the canonical root part by part, resolves it with Inside, and opens the result as a
 * Regular, whose descriptor then supplies the size, the times and the bytes. It looks beside that
 * file for compressed copies and picks one by what Accepted_Encodings read from the request.
 * Resolving has to come before opening, since Regular::Open follows links and knows nothing of the
 * root.
 */
#include "server/http/Site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace Server {

namespace {

namespace fs = std::filesystem;

// The extension is matched in its exact case, so "a.HTML" gets the plain byte type. Get passes the
// original's path and not the copy's, so app.js sent as app.js.br is still JavaScript.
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

// A regular file of the site, open: what was checked is what is read, through the one descriptor.
class Regular {
public:
    static std::optional<Regular> Open(const fs::path& p) {
        // O_NONBLOCK matters when the path is a FIFO: a plain read-only open would wait for a
        // writer before S_ISREG could refuse it. The object owns the descriptor from here, so a
        // refusal below also closes it.
        Regular r(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (r.m_Fd < 0 || fstat(r.m_Fd, &r.m_Stat) != 0 || !S_ISREG(r.m_Stat.st_mode) ||
            static_cast<std::size_t>(r.m_Stat.st_size) > Site::Max_File_Bytes)
            return std::nullopt;
        return r;
    }
    // The source's descriptor becomes -1, which the destructor skips; otherwise the move into the
    // optional would close it twice.
    Regular(Regular&& o) noexcept : m_Fd(o.m_Fd), m_Stat(o.m_Stat) { o.m_Fd = -1; }
    Regular(const Regular&) = delete;
    Regular& operator=(const Regular&) = delete;
    Regular& operator=(Regular&&) = delete;
    ~Regular() {
        if (m_Fd >= 0) ::close(m_Fd);
    }

    std::size_t Size() const { return static_cast<std::size_t>(m_Stat.st_size); }
    // When it was last written, to the nanosecond (a copy "as new as its file" is held to it).
    std::int64_t Modified_Ns() const {
        return std::int64_t{m_Stat.st_mtim.tv_sec} * 1'000'000'000 + m_Stat.st_mtim.tv_nsec;
    }
    // The same in whole seconds, all that an HTTP date holds.
    Millis Modified() const { return Millis{m_Stat.st_mtim.tv_sec} * 1000; }

    std::optional<std::string> Read() const {
        std::string body(Size(), '\0');
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so it goes on from the offset reached. A file
        // cut short since fstat gives 0 too early and the whole read fails; bytes appended since
        // are left out.
        while (done < body.size()) {
            const ssize_t n = ::pread(m_Fd, body.data() + done, body.size() - done, static_cast<off_t>(done));
            if (n <= 0) return std::nullopt;
            done += static_cast<std::size_t>(n);
        }
        return body;
    }

private:
    explicit Regular(int fd) : m_Fd(fd) {}
    int m_Fd;
    struct stat m_Stat {};
};

// The encodings of an Accept-Encoding header that its sender takes: each named one unless its q is zero,
// and "*" for those it does not name.
struct Accepted {
    bool br = false, gzip = false;
};
Accepted Accepted_Encodings(std::string_view header) {
    // Empty means not named, which differs from refused: "gzip;q=0, *" gives gzip=false and
    // any=true, so br is taken and gzip is not.
    std::optional<bool> br, gzip, any;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semi = item.find(';');
        std::string name, q;
        for (const char c : item.substr(0, semi))
            if (c != ' ' && c != '\t') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (semi != std::string_view::npos)
            for (const char c : item.substr(semi + 1))
                if (c != ' ' && c != '\t')
                    q += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "q=0.000" has nothing but zeros and dots after "q=" and refuses; "q=0.5" has the 5 and
        // takes. Weights are not compared with each other.
        const bool taken = q.rfind("q=", 0) != 0 || q.find_first_not_of("0.", 2) != std::string::npos;
        if (name == "br") br = taken;
        if (name == "gzip") gzip = taken;
        if (name == "*") any = taken;
    }
    return {br.value_or(any.value_or(false)), gzip.value_or(any.value_or(false))};
}

} // namespace

Site::Site(const fs::path& root) {
    std::error_code ec;
    m_Root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_Root))
        throw std::runtime_error("the site " + root.string() + " is not a folder");
}

// The real path of `file` when it is inside the site, links followed.
std::optional<fs::path> Site::Inside(const fs::path& file) const {
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    // The closing slash keeps a sibling out: with the root /srv/site, /srv/site-old/a shares the
    // bare prefix but not "/srv/site/".
    const std::string root = m_Root.string() + "/";
    if (ec || real.string().compare(0, root.size(), root) != 0) return std::nullopt;
    return real;
}

std::optional<Answer> Site::Get(const std::string& path, const Ask& ask) const {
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
    fs::path wanted = m_Root / rel;
    std::error_code ec;
    if (fs::is_directory(wanted, ec)) wanted /= "index.html";
    const std::optional<fs::path> real = Inside(wanted);
    if (!real) return std::nullopt;
    std::optional<Regular> file = Regular::Open(*real);
    if (!file) return std::nullopt;

    // The copies beside it that are as new as it, best first.
    struct Copy {
        const char* encoding;
        const char* suffix;
        bool accepted;
    };
    const Accepted accepted = Accepted_Encodings(ask.accept_encoding);
    bool varies = false;
    std::optional<Regular> sent;
    const char* encoding = nullptr;
    for (const Copy& c : {Copy{"br", ".br", accepted.br}, Copy{"gzip", ".gz", accepted.gzip}}) {
        // The copy is sought beside the resolved file, not beside a link that led to it, and goes
        // through Inside because it may itself be a link.
        const std::optional<fs::path> copy_path = Inside(real->string() + c.suffix);
        std::optional<Regular> copy = copy_path ? Regular::Open(*copy_path) : std::nullopt;
        if (!copy || copy->Modified_Ns() < file->Modified_Ns()) continue;
        // Set even when this request refuses the copy: a cache holding the plain answer must know
        // that another Accept-Encoding could get a different one.
        varies = true;
        if (c.accepted && !sent) {
            sent.emplace(std::move(*copy));
            encoding = c.encoding;
        }
    }

    Answer a;
    a.content_type = Type_Of(*real);
    a.headers = {{"Cache-Control", "no-cache"}, {"Last-Modified", Http_Date(file->Modified())}};
    if (varies) a.headers.emplace_back("Vary", "Accept-Encoding");
    const std::optional<Millis> since = Parse_Http_Date(ask.if_modified_since);
    // Both sides are whole seconds, so a client that returns the Last-Modified it was given
    // matches whatever the file's nanoseconds. No body has been read yet.
    if (since && file->Modified() <= *since) {
        a.status = 304;
        return a;
    }
    std::optional<std::string> body = (sent ? *sent : *file).Read();
    if (!body) return std::nullopt;
    a.body = std::move(*body);
    if (encoding) a.headers.emplace_back("Content-Encoding", encoding);
    a.headers.emplace_back("X-Decoded-Length", std::to_string(file->Size()));
    return a;
}

} // namespace Server
