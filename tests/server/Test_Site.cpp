// The browser build's files as the server serves them: regular files inside the site only, the page
// with its own query, the types a browser needs.
#include <gtest/gtest.h>

#include "Server_Process.h"
#include "Test_Database.h"
#include "server/http/Site.h"

namespace {

using namespace Server_Test;

TEST(Site, OnlyRegularFilesInsideTheSiteAreServed) {
    const Temp_Folder site, outside;
    std::filesystem::create_directories(site.Path() / "sub");
    std::ofstream(site.Path() / "index.html") << "<!doctype html>page";
    std::ofstream(site.Path() / "shapefall.wasm") << "wasm";
    std::ofstream(site.Path() / "sub" / "index.html") << "sub page";
    std::ofstream(site.Path() / ".hidden") << "secret";
    std::ofstream(outside.Path() / "secret.txt") << "secret";
    std::filesystem::create_symlink(outside.Path() / "secret.txt", site.Path() / "link.txt");
    const Server::Site s(site.Path());
    struct Case {
        const char* path;
        const char* body; // nullptr: not served
        const char* type;
    };
    const Case cases[] = {
        {"/", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/index.html", "<!doctype html>page", "text/html; charset=utf-8"},
        {"/shapefall.wasm", "wasm", "application/wasm"},
        {"/sub/", "sub page", "text/html; charset=utf-8"},
        {"/sub", "sub page", "text/html; charset=utf-8"},
        {"/.hidden", nullptr, ""},
        {"/../secret.txt", nullptr, ""},
        {"/sub/../../secret.txt", nullptr, ""},
        {"/link.txt", nullptr, ""},
        {"/missing.js", nullptr, ""},
        {"relative", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<Server::Site::File> f = s.Get(c.path);
        ASSERT_EQ(f.has_value(), c.body != nullptr);
        if (f) {
            EXPECT_EQ(f->body, c.body);
            EXPECT_EQ(f->content_type, c.type);
        }
    }
}

TEST(Site, ThePageIsServedWithItsQueryBesideTheApi) {
    const Temp_Folder site;
    std::ofstream(site.Path() / "index.html") << "<!doctype html>page";
    Test_Database db(Backend::Sqlite);
    Server_Process server(db.Url(), {"--site", site.Path().string()});
    Http_Client c(server.port);
    for (const char* target : {"/", "/?bot=1", "/index.html?stage=3"}) {
        SCOPED_TRACE(target);
        const Http_Reply r = c.Send("GET", target);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "<!doctype html>page");
    }
    EXPECT_EQ(c.Send("GET", "/v1/info").status, 200);
    EXPECT_EQ(c.Send("GET", "/nothing.js").status, 404);
    EXPECT_EQ(c.Send("POST", "/index.html", "{}").status, 404); // the site is read only
}

} // namespace
