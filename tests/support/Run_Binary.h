#pragma once
// The game's binary, run as a player or a script would run it: `environment` before it on the shell's
// command line, its standard output and error kept in files of `dir`, nothing on its standard input. A
// run that has not ended after two minutes is ended (status 124), so that a hang fails its test.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct Run_Result {
    int status;
    std::string out, err;
};

inline Run_Result Run_Binary(const std::string& environment, const std::string& arguments,
                             const std::filesystem::path& dir) {
    const std::filesystem::path out = dir / "stdout", err = dir / "stderr";
    const std::string command = environment + " timeout 120 '" SHAPEFALL_BINARY "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}
