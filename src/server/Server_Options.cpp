/*
 * Turns the command line of shapefall-server into a Server_Options and finds the default
 * directories. Parse_Server_Options checks only the form of the words and stores what they say; no
 * file is opened and no directory made here. main calls it first and asks Default_Assets only when
 * the asset path is still empty, as Serve does with Default_Data_Dir, so a value given on the
 * command line goes before the environment.
 */
#include "server/Server_Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace Server {

namespace {

// The whole string must be the number: "12x" stops at the x and fails, as do an empty string, a
// leading space or a plus sign. `out` may already hold the parsed number when the range test
// fails, so callers must use it only on true.
bool Whole(const std::string& s, int lo, int hi, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out >= lo && out <= hi;
}

} // namespace

// The defaults named here are plain text. Serve works out the counts per core and the Default_
// functions the paths, so a change there needs one here too.
const char* Server_Usage() {
    return "usage: shapefall-server [options]\n"
           "  --listen HOST:PORT     where to listen (default 127.0.0.1:8090; 0.0.0.0:8090 for the network)\n"
           "  --db URL               sqlite:PATH or postgresql://... (default sqlite:DATA_DIR/server.db)\n"
           "  --data-dir DIR         the server's data directory (default $SHAPEFALL_SERVER_DATA_DIR, else\n"
           "                         $XDG_DATA_HOME/shapefall-server, else ~/.local/share/shapefall-server)\n"
           "  --site DIR             serve the browser build from DIR (default build-web/ when it is "
           "there);\n"
           "                         --no-site serves none\n"
           "  --assets DIR           the game's assets, whose tables the replays are checked on\n"
           "  --balance FILE         the bot's balance report drawn on the dashboard\n"
           "                         (default docs/balance/balance.json beside the assets)\n"
           "  --threads N            threads that serve requests (default: one per core)\n"
           "  --checkers N           checker processes, each checking one replay at a time\n"
           "                         (default: one per two cores)\n"
           "  --queue N              checks that may wait (default 256; over it: 503)\n"
           "  --db-connections N     connections to the database (default threads + checkers)\n"
           "  --max-connections N    connections from clients at once (default 4096)\n"
           "  --cpu-ms N             the CPU time one replay's check may take (default 2000)\n"
           "  --quiet                no line per request\n"
           "  --help, --version\n"
           "The API: docs/server-api.md. SIGTERM or SIGINT stop it cleanly.\n";
}

std::filesystem::path Default_Data_Dir() {
    // A variable that is set but empty counts as unset, here and below.
    if (const char* d = std::getenv("SHAPEFALL_SERVER_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "shapefall-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "shapefall-server";
}

std::filesystem::path Default_Assets() {
    if (const char* env = std::getenv("SHAPEFALL_ASSET_DIR"); env && *env) return env;
    // With an error_code, a link that can't be read leads to the fallback instead of an exception.
    // For /usr/bin/shapefall-server the candidate is /usr/share/shapefall/assets, taken only if it
    // has a "data" directory.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path installed = exe.parent_path() / ".." / "share" / "shapefall" / "assets";
    if (!ec && std::filesystem::is_directory(installed / "data", ec))
        return std::filesystem::weakly_canonical(installed, ec);
    return std::filesystem::path(SHAPEFALL_SOURCE_DIR) / "assets";
}

// Returns the message for the first bad word, or nullopt when all were taken. Words are applied in
// order, so options before the bad one are already stored in `o`, and a repeated option keeps its
// last value.
std::optional<std::string> Parse_Server_Options(const std::vector<std::string>& args, Server_Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--no-site") { // the last of --site and --no-site holds
            o.no_site = true;
            o.site.reset();
            continue;
        }
        if (a == "--checker") {
            o.checker = true;
            continue;
        }
        // A name added here needs a branch below as well; without one its value is swallowed and
        // nothing is set.
        static const char* const valued[] = {
            "--listen", "--db",      "--data-dir", "--site",  "--assets",         "--balance",
            "--cpu-ms", "--threads", "--checkers", "--queue", "--db-connections", "--max-connections"};
        if (std::find(std::begin(valued), std::end(valued), a) == std::end(valued))
            return "unknown option " + a + " (see --help)";
        // The next word is the value whatever it looks like: "--site --quiet" serves a directory
        // named --quiet.
        if (i + 1 >= args.size()) return a + " needs a value (see --help)";
        const std::string& v = args[++i];
        if (a == "--listen") {
            // The last colon splits host from port, so "[::1]:8090" gives "[::1]" and 8090; the
            // brackets then go, leaving "::1".
            const std::size_t colon = v.rfind(':');
            int port = 0;
            if (colon == std::string::npos || colon == 0 || !Whole(v.substr(colon + 1), 0, 65535, port))
                return "--listen takes HOST:PORT, such as 127.0.0.1:8090, not " + v;
            o.host = v.substr(0, colon);
            if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
                o.host = o.host.substr(1, o.host.size() - 2);
            o.port = static_cast<unsigned short>(port);
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--data-dir") {
            o.data_dir = v;
        } else if (a == "--site") {
            o.site = v;
            o.no_site = false;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--balance") {
            o.balance = v;
        } else if (a == "--cpu-ms") {
            if (!Whole(v, 1, 600000, o.cpu_ms)) return "--cpu-ms takes a number of milliseconds, not " + v;
        } else if (a == "--threads" || a == "--checkers" || a == "--queue" || a == "--db-connections" ||
                   a == "--max-connections") {
            int n = 0;
            // Serve replaces a 0 for these two: on 8 cores with 8 threads, 4 checkers and 12
            // connections.
            const int lo = a == "--checkers" || a == "--db-connections" ? 0 : 1;
            if (!Whole(v, lo, 1 << 20, n))
                return a + " takes a whole number from " + std::to_string(lo) + ", not " + v;
            (a == "--threads"          ? o.threads
             : a == "--checkers"       ? o.checkers
             : a == "--queue"          ? o.queue
             : a == "--db-connections" ? o.db_connections
                                       : o.max_connections) = n;
        }
    }
    return std::nullopt;
}

} // namespace Server
