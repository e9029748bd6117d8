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
    // --no-analytics: no analytics event is recorded.
    bool no_analytics = false;
    // --test-stage N: a new game starts at stage N (counted from 1) and nothing is saved, for trying a
    // milestone or a late stage.
    std::optional<int> test_stage;

    // Parses argv[1..]; on a bad argument, `error` says what is wrong.
    static Command_Line Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};
