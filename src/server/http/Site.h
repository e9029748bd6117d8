#pragma once
// The browser build's files served as they are (build-web/), so that a phone on the same network plays
// against the server that serves it.
//
// Only regular files inside the site's folder are served: a path with "..", a part that begins with a
// dot, a backslash or a NUL, or one that leads (through a link) out of the folder, is not there. "/" and
// a folder are their index.html.
#include <filesystem>
#include <optional>
#include <string>

namespace Server {

class Site {
public:
    explicit Site(const std::filesystem::path& root); // throws when it is not a folder

    struct File {
        std::string content_type;
        std::string body;
    };
    // The file at the request's (decoded) path, or nothing.
    std::optional<File> Get(const std::string& path) const;

    const std::filesystem::path& Root() const { return m_Root; }
    static constexpr std::size_t Max_File_Bytes = 64u << 20;

private:
    std::filesystem::path m_Root; // canonical
};

} // namespace Server
