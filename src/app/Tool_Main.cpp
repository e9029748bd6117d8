// shapefall's command-line tools in the browser's compiler, run by node on the real file system:
//
//   node shapefall-node.js ASSET_DIR sim FILE.json [--trace]
//   node shapefall-node.js ASSET_DIR save show|write|check ...
//
// The same code as the desktop binary's subcommands; its output is compared with theirs.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/Save_Tool.h"
#include "app/Scenario.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        std::fputs("usage: shapefall-node.js ASSET_DIR sim|save ...\n", stderr);
        return 2;
    }
    const std::filesystem::path assets = args[0];
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (args[1] == "sim") return Run_Scenario(rest, assets, std::cout, std::cerr);
    if (args[1] == "save") return Run_Save_Tool(rest, std::cout, std::cerr);
    std::fprintf(stderr, "shapefall-node.js: unknown tool '%s'\n", args[1].c_str());
    return 2;
}
