#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Command_Line {
    bool help = false;
    bool version = false;
    bool gallery = false;
    std::optional<std::string> data_dir;
    std::optional<std::uint64_t> seed;
    // --screenshot FILE --frames N: N frames of 1/60 s drawn by the software renderer, the last one
    // written to FILE as PNG.
    std::optional<std::string> screenshot;
    int frames = 1;

    // Parses argv[1..]; on a bad argument, `error` says what is wrong.
    static Command_Line Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};
