// shapefall-server's command line: what it takes, and a sentence for what it does not.
#include <gtest/gtest.h>

#include "server/Server_Options.h"

namespace {

// Runs the option parser in-process, with no server started: one full command line and one IPv6
// address are parsed and their fields compared, then a table of bad command lines is checked for
// the complaint each one earns.
TEST(Server_Options, TheCommandLineIsReadOrRefusedWithASentence) {
    Server::Server_Options o;
    // The parser returns an optional problem, so an empty result means success and the values are
    // in the struct passed in.
    ASSERT_FALSE(
        Server::Parse_Server_Options({"--listen", "0.0.0.0:9000", "--db", "sqlite:/tmp/x.db", "--threads",
                                      "3", "--checkers", "2", "--cpu-ms", "500", "--no-site", "--quiet"},
                                     o));
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 9000);
    EXPECT_EQ(o.db, "sqlite:/tmp/x.db");
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.checkers, 2);
    EXPECT_EQ(o.cpu_ms, 500);
    EXPECT_TRUE(o.no_site && o.quiet);
    Server::Server_Options v6;
    // The brackets keep the address's own colons apart from the one before the port; the stored
    // host drops them.
    ASSERT_FALSE(Server::Parse_Server_Options({"--listen", "[::1]:8090"}, v6));
    EXPECT_EQ(v6.host, "::1");

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // 70000 fails because a port ends at 65535, and 8090 alone has no colon to split host from
    // port.
    const Case bad[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "8090"}, "--listen takes HOST:PORT"},
        {{"--listen", "localhost:70000"}, "--listen takes HOST:PORT"},
        {{"--threads", "0"}, "--threads takes a whole number from 1"},
        {{"--queue", "many"}, "--queue takes a whole number"},
        {{"--cpu-ms", "0"}, "--cpu-ms takes a number of milliseconds"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.says);
        Server::Server_Options x;
        const std::optional<std::string> problem = Server::Parse_Server_Options(c.args, x);
        // Must be an ASSERT: the next line dereferences the optional.
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    }
}

} // namespace
