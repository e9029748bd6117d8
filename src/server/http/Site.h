#pragma once
// The browser build's site (build-web/), so that a phone on the same network plays against the server
// that serves it.
//
// Only regular files inside the site's folder are served: a path with "..", a part that begins with a
// dot, a backslash or a NUL, or one that leads (through a link) out of the folder, is not there. "/" and
// a folder are their index.html; no folder is listed.
//
// A file is sent as it is or as one of the copies the site's build keeps beside it, FILE.br and FILE.gz,
// the best the request's Accept-Encoding takes (brotli first); a copy older than its file is not used.
// Nothing is compressed here: the game's code at brotli's best takes seconds. Every file of the site is
// "no-cache" with its Last-Modified, and If-Modified-Since at or after it answers 304: the service
// worker keeps the offline copy, and a new build reaches the player at the next visit.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/service/Exchange.h"

namespace Server {

class Site {
public:
    explicit Site(const std::filesystem::path& root); // throws when it is not a folder

    // What of the request the answer depends on: its headers, as sent (empty when absent).
    struct Ask {
        std::string_view accept_encoding;
        std::string_view if_modified_since;
    };
    // The answer to a GET of the (decoded) path: 200 with the file, or 304; nothing when the site has no
    // such file. Its headers: Cache-Control, Last-Modified, Vary when a copy of the file exists,
    // Content-Encoding when a copy is sent, and X-Decoded-Length, the file's own size (a page's progress
    // counts the bytes it decodes, not the Content-Length of a compressed answer).
    std::optional<Answer> Get(const std::string& path, const Ask& ask) const;

    const std::filesystem::path& Root() const { return m_Root; }
    static constexpr std::size_t Max_File_Bytes = 64u << 20;

private:
    std::optional<std::filesystem::path> Inside(const std::filesystem::path& file) const;

    std::filesystem::path m_Root; // canonical
};

} // namespace Server
