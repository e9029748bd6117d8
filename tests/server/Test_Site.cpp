// The browser build's files as the server serves them: regular files inside the site only, the page
// with its own query, the types a browser needs, the compressed copies the build keeps beside each file
// chosen by what the browser accepts, and the dates a browser asks again with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "Server_Process.h"
#include "Test_Database.h"
#include "server/http/Site.h"

namespace {

using namespace Server_Test;
namespace fs = std::filesystem;

// 2026-01-05T10:11:12Z, a Monday.
constexpr time_t Written = 1767607872;

// Replaces a file's bytes and sets its dates to a known second. The shared default gives a file
// and its copies equal dates unless a test asks otherwise, and makes Last-Modified predictable.
// The folder must already exist: a failed open or a failed change of dates is not reported here.
void Write(const fs::path& p, const std::string& bytes, time_t when = Written) {
    // The stream is a temporary, closed at the end of this statement. The bytes must be on file
    // before utimensat runs, since a later flush would set the modification time to the present
    // again.
    std::ofstream(p, std::ios::binary) << bytes;
    // The first entry is the access time, the second the modification time. Both are whole
    // seconds, the finest an HTTP date can carry.
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, p.c_str(), times, 0);
}

// Finds a header of an answer taken straight from Site, by its exact spelling. A missing header
// gives the empty string, which the tables below use to mean that the header is not sent.
std::string Header(const Server::Answer& a, const std::string& name) {
    for (const auto& [n, v] : a.headers)
        if (n == name) return v;
    return "";
}

// Builds one site with good files, hidden files and links, then asks for each path directly, with
// no server between. A refusal is an empty optional, not an answer with an error status.
TEST(Site, OnlyRegularFilesInsideTheSiteAreServedWithTheirTypes) {
    // Two separate folders, so that a link or a path with dots can lead to a real file that lies
    // outside the site.
    const Temp_Folder site, outside;
    fs::create_directories(site.Path() / "sub");
    fs::create_directories(site.Path() / "docs");
    Write(site.Path() / "index.html", "<!doctype html>page");
    Write(site.Path() / "sub" / "index.html", "sub page");
    Write(site.Path() / "docs" / "Privacy.html", "privacy");
    Write(site.Path() / ".hidden", "secret");
    Write(outside.Path() / "secret.txt", "secret");
    // The three links differ in where they lead: a file outside, a file inside, a folder outside.
    // Only the inside one is served below, so being a link is not itself the ground for refusal.
    fs::create_symlink(outside.Path() / "secret.txt", site.Path() / "link.txt");
    fs::create_symlink(site.Path() / "index.html", site.Path() / "inside.html");
    fs::create_symlink(outside.Path(), site.Path() / "out");
    // Each file holds its own name, so a mix-up between files shows in the body as well as in the
    // type.
    for (const char* name : {"shapefall.js", "sw.js", "shapefall.wasm", "shapefall.data",
                             "manifest.webmanifest", "icon-192.png", "info.json", "plain"})
        Write(site.Path() / name, name);
    const Server::Site s(site.Path());
    struct Case {
        const char* path;
        const char* body; // nullptr: not served
        const char* type;
    };
    // A folder is answered by its index.html, with or without the closing slash; docs has none, so
    // it gives nothing. A name without a known extension goes out as application/octet-stream.
    // Paths that climb with dots, use backslashes or lack the leading slash are refused.
    const Case cases[] = {
        {"/", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/index.html", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/shapefall.js", "shapefall.js", "text/javascript; charset=utf-8"},
        {"/sw.js", "sw.js", "text/javascript; charset=utf-8"},
        {"/shapefall.wasm", "shapefall.wasm", "application/wasm"},
        {"/shapefall.data", "shapefall.data", "application/octet-stream"},
        {"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"},
        {"/icon-192.png", "icon-192.png", "image/png"},
        {"/info.json", "info.json", "application/json"},
        {"/plain", "plain", "application/octet-stream"},
        {"/sub/", "sub page", "text/html; charset=utf-8"},
        {"/sub", "sub page", "text/html; charset=utf-8"},
        {"/docs/Privacy.html", "privacy", "text/html; charset=utf-8"},
        {"/inside.html", "<!doctype html>page", "text/html; charset=utf-8"}, // a link inside the site
        {"/docs/", nullptr, ""},                                             // no listing
        {"/.hidden", nullptr, ""},
        {"/sub/.hidden", nullptr, ""},
        {"/../secret.txt", nullptr, ""},
        {"/sub/../../secret.txt", nullptr, ""},
        {"/sub/..", nullptr, ""},
        {"/link.txt", nullptr, ""},
        {"/out/secret.txt", nullptr, ""},
        {"/sub\\..\\index.html", nullptr, ""},
        {"/missing.js", nullptr, ""},
        {"relative", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The empty braces are a request with neither an Accept-Encoding nor an If-Modified-Since.
        const std::optional<Server::Answer> a = s.Get(c.path, {});
        // This has to stop the test on a mismatch: past it, an answer implies that c.body is not
        // null, and the comparison of bodies below relies on that.
        ASSERT_EQ(a.has_value(), c.body != nullptr);
        if (a) {
            EXPECT_EQ(a->status, 200);
            EXPECT_EQ(a->body, c.body);
            EXPECT_EQ(a->content_type, c.type);
        }
    }
}

// Each file with what its build keeps beside it: the game's code with both copies, a script with its gzip
// copy alone, an icon with none, a script whose copy is older than it, and one whose copy is a link out
// of the site.
TEST(Site, TheBestCopyTheBrowserAcceptsIsSentAsItIs) {
    const Temp_Folder site, outside;
    // Far longer than either copy, so the file and its copies cannot be confused by bytes or by
    // length.
    const std::string wasm(3000, 'w');
    Write(site.Path() / "shapefall.wasm", wasm);
    Write(site.Path() / "shapefall.wasm.br", "brotli bytes");
    Write(site.Path() / "shapefall.wasm.gz", "gzip bytes");
    Write(site.Path() / "app.js", "script");
    Write(site.Path() / "app.js.gz", "gzip script");
    Write(site.Path() / "icon.png", "png");
    Write(site.Path() / "old.js", "new script");
    // One second older than old.js is enough to rule the copy out, while the copies of
    // shapefall.wasm, dated the same as their file, are used.
    Write(site.Path() / "old.js.gz", "old gzip", Written - 1);
    Write(site.Path() / "out.js", "script");
    // Dated the same as out.js, so its age cannot be the reason it is passed over: what counts is
    // that the link leads outside.
    Write(outside.Path() / "out.js.gz", "not the site's");
    fs::create_symlink(outside.Path() / "out.js.gz", site.Path() / "out.js.gz");
    const Server::Site s(site.Path());
    struct Case {
        const char* path;
        const char* accept_encoding;
        const char* encoding; // "": the file itself
        // nullptr stands for the 3000 bytes of shapefall.wasm itself.
        const char* body;
        // True when the file has a usable copy, even if this request gets the file itself. A cache
        // must know that another browser could get other bytes from the same address.
        bool varies;
    };
    // Brotli is preferred to gzip whatever the order in the header. A weight of zero refuses a
    // coding, and 0.001 still accepts it. A coding's own entry outranks the star: with "*, br;q=0"
    // brotli is refused, gzip falls under the star, and the gzip copy is sent. Names are compared
    // whole and without regard to case, so gzipx is not gzip.
    const Case cases[] = {
        {"/shapefall.wasm", "", "", nullptr, true},
        {"/shapefall.wasm", "gzip, deflate, br", "br", "brotli bytes", true},
        {"/shapefall.wasm", "gzip, deflate", "gzip", "gzip bytes", true}, // a browser on plain http
        {"/shapefall.wasm", "BR;Q=1", "br", "brotli bytes", true},
        {"/shapefall.wasm", "gzip;q=0.5", "gzip", "gzip bytes", true},
        {"/shapefall.wasm", "br;q=0, gzip", "gzip", "gzip bytes", true},
        {"/shapefall.wasm", "br; q=0.0, gzip ;q=0", "", nullptr, true},
        {"/shapefall.wasm", "br;q=0.000", "", nullptr, true},
        {"/shapefall.wasm", "br;q=0.001", "br", "brotli bytes", true},
        {"/shapefall.wasm", "*", "br", "brotli bytes", true},
        {"/shapefall.wasm", "*, br;q=0", "gzip", "gzip bytes", true},
        {"/shapefall.wasm", "*;q=0", "", nullptr, true},
        {"/shapefall.wasm", "identity, deflate", "", nullptr, true},
        {"/shapefall.wasm", "gzipx, xbr", "", nullptr, true},
        {"/app.js", "br, gzip", "gzip", "gzip script", true},
        {"/app.js", "br", "", "script", true},
        {"/icon.png", "br, gzip", "", "png", false},
        {"/old.js", "gzip", "", "new script", false},
        {"/out.js", "gzip", "", "script", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + c.accept_encoding);
        // The second field, the browser's date, stays empty so that no case can end in a 304.
        const std::optional<Server::Answer> a = s.Get(c.path, {c.accept_encoding, ""});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        EXPECT_EQ(a->body, c.body ? std::string(c.body) : wasm);
        EXPECT_EQ(Header(*a, "Content-Encoding"), c.encoding);
        EXPECT_EQ(Header(*a, "Vary"), c.varies ? "Accept-Encoding" : "");
        // The type is the file's, never the copy's; the decoded length is the file's size.
        EXPECT_EQ(a->content_type, std::string(c.path).find(".wasm") != std::string::npos ? "application/wasm"
                                   : std::string(c.path).find(".png") != std::string::npos
                                       ? "image/png"
                                       : "text/javascript; charset=utf-8");
        // For the brotli copy the body is 12 bytes but this header says 3000. The leading slash is
        // cut off because joining an absolute path would replace the site's folder instead of
        // extending it.
        EXPECT_EQ(Header(*a, "X-Decoded-Length"),
                  std::to_string(fs::file_size(site.Path() / std::string(c.path).substr(1))));
        // no-cache lets a browser keep the file but makes it ask again before each use, which is
        // what the dates in the next test serve.
        EXPECT_EQ(Header(*a, "Cache-Control"), "no-cache");
    }
}

TEST(Site, ABrowserThatHasTheFileIsToldSo) {
    const Temp_Folder site;
    Write(site.Path() / "shapefall.js", "script");
    Write(site.Path() / "shapefall.js.gz", "gzip script");
    const Server::Site s(site.Path());
    // The same second as Written in the form HTTP uses; the two must be changed together.
    const std::string modified = "Mon, 05 Jan 2026 10:11:12 GMT";
    struct Case {
        const char* if_modified_since;
        int status;
    };
    // A date equal to or later than the file's gives 304, an earlier one 200. A date that cannot
    // be read counts as none. The 5th of June 2026 is a Friday, so that row has a wrong weekday
    // too; taken at its word it would be later than the file and give 304.
    const Case cases[] = {
        {"", 200},
        {"Mon, 05 Jan 2026 10:11:12 GMT", 304}, // what it was sent
        {"Mon, 05 Jan 2026 10:11:13 GMT", 304},
        {"Tue, 06 Jan 2026 00:00:00 GMT", 304},
        {"Mon, 05 Jan 2026 10:11:11 GMT", 200}, // a copy from before the file changed
        {"Sun, 04 Jan 2026 10:11:12 GMT", 200},
        {"Tue, 05 Jan 2026 10:11:12 GMT", 200}, // not a real date (the 5th was a Monday)
        {"Mon, 05 Jun 2026 10:11:12 GMT", 200},
        {"Monday, 05-Jan-26 10:11:12 GMT", 200}, // another form: sent the file again
        {"Mon, 05 Jan 2026 10:11:12 UTC", 200},
        {"Mon, 05 Jan 2026 25:11:12 GMT", 200},
        {"yesterday", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.if_modified_since);
        const std::optional<Server::Answer> a = s.Get("/shapefall.js", {"gzip", c.if_modified_since});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, c.status);
        // A 304 has no body; otherwise the gzip copy is sent, as the request accepts it.
        EXPECT_EQ(a->body, c.status == 304 ? "" : "gzip script");
        // The date, the caching rule and Vary are the same on a 304 as on a 200, so they are
        // checked for both.
        EXPECT_EQ(Header(*a, "Last-Modified"), modified);
        EXPECT_EQ(Header(*a, "Cache-Control"), "no-cache");
        EXPECT_EQ(Header(*a, "Vary"), "Accept-Encoding");
    }
}

// Runs the real server on a site folder and sends everything through one client, to check what the
// direct calls above cannot: queries, lengths on the wire, HEAD, and the API's paths beside the
// files.
TEST(Site, ThePageIsServedWithItsQueryBesideTheApi) {
    const Temp_Folder site;
    Write(site.Path() / "index.html", "<!doctype html>page");
    const std::string wasm(5000, 'w');
    Write(site.Path() / "shapefall.wasm", wasm);
    Write(site.Path() / "shapefall.wasm.gz", "gzip bytes");
    Test_Database db(Backend::Sqlite);
    // Declared after the folder and the database and before the client, so at the end the client
    // goes first, then the server, and only then what the server was using.
    Server_Process server(db.Url(), {"--site", site.Path().string()});
    Http_Client c(server.port);
    // The part after the question mark must not become part of the file's name.
    for (const char* target : {"/", "/?bot=1", "/index.html?stage=3"}) {
        SCOPED_TRACE(target);
        const Http_Reply r = c.Send("GET", target);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "<!doctype html>page");
        EXPECT_EQ(r.headers.at("X-Content-Type-Options"), "nosniff");
    }
    // Over the socket: the copy's bytes and length, the file's type and size.
    const Http_Reply gz = c.Send("GET", "/shapefall.wasm", "", {{"Accept-Encoding", "gzip, deflate"}});
    EXPECT_EQ(gz.status, 200);
    EXPECT_EQ(gz.body, "gzip bytes");
    EXPECT_EQ(gz.headers.at("Content-Encoding"), "gzip");
    EXPECT_EQ(gz.headers.at("Content-Length"), "10");
    EXPECT_EQ(gz.headers.at("X-Decoded-Length"), "5000");
    EXPECT_EQ(gz.headers.at("Content-Type"), "application/wasm");
    EXPECT_EQ(gz.headers.at("Vary"), "Accept-Encoding");
    const Http_Reply head = c.Send("HEAD", "/shapefall.wasm", "", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(head.status, 200);
    // HEAD states the length GET would send, the 10 bytes of "gzip bytes", and sends none of them.
    // Stray bytes here would be read as the start of the next reply.
    EXPECT_EQ(head.headers.at("Content-Length"), "10");
    EXPECT_TRUE(head.body.empty());
    const Http_Reply again =
        c.Send("GET", "/shapefall.wasm", "",
               {{"Accept-Encoding", "gzip"}, {"If-Modified-Since", gz.headers.at("Last-Modified")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(again.headers.count("Content-Length"), 0u);
    // The connection was kept through all of it, and the API beside the site.
    EXPECT_EQ(c.Send("GET", "/v1/info").status, 200);
    EXPECT_EQ(c.Send("GET", "/nothing.js").status, 404);
    // The file exists, yet a POST to it gets the same 404 as a missing path.
    EXPECT_EQ(c.Send("POST", "/index.html", "{}").status, 404); // the site is read only
}

} // namespace
