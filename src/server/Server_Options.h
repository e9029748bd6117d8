#pragma once
// shapefall-server's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Server {

struct Server_Options {
    std::string host = "127.0.0.1";
    unsigned short port = 8090;
    std::string db;                            // empty: sqlite:<data dir>/server.db
    std::filesystem::path data_dir;            // empty: the default (Default_Data_Dir)
    std::optional<std::filesystem::path> site; // nothing: build-web/ when it is there
    bool no_site = false;
    std::filesystem::path assets;  // empty: found as the game finds them
    std::filesystem::path balance; // empty: docs/balance/balance.json beside the assets
    int threads = 0;               // 0: one per core
    int checkers = 0;              // 0: one per two cores, at least one
    int queue = 256;
    int db_connections = 0; // 0: threads + checkers
    int max_connections = 4096;
    bool quiet = false;
    bool help = false, version = false;
    bool checker = false; // run as a checker process (the server starts these itself)
    int cpu_ms = 2000;    // a checker's bound of CPU time for one check
};

// Nothing when the arguments are good; else the sentence that says what is wrong.
std::optional<std::string> Parse_Server_Options(const std::vector<std::string>& args, Server_Options& o);
const char* Server_Usage();

// $SHAPEFALL_SERVER_DATA_DIR, else $XDG_DATA_HOME/shapefall-server, else ~/.local/share/shapefall-server.
std::filesystem::path Default_Data_Dir();
// The game's assets: $SHAPEFALL_ASSET_DIR, else beside an installed program (<bin>/../share/shapefall/
// assets), else the source tree's.
std::filesystem::path Default_Assets();

} // namespace Server
