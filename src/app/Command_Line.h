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
    // --exit-after-frames N (--exit-after-first-frame is N = 1): with a window, the game ends after its
    // Nth presented frame, so that start-up and frames can be timed from outside. 0: runs until closed.
    int exit_after_frames = 0;
    // --start-game: a new game starts after the first frame, as the lobby's start control starts one.
    bool start_game = false;
    // --continue-game: the lobby's Continue pressed after the first frame (the stage in progress resumed,
    // else the furthest stage).
    bool continue_game = false;
    // --pause-game: with --start-game, the game pauses on its option page as soon as the piece is in
    // hand, as P pauses it (the game at rest, for timing).
    bool pause_game = false;
    // --window WxH: the window (and --screenshot's frame) is W x H pixels; 0 x 0: the window fits the
    // display in the design's proportions, a screenshot is 720 x 1280.
    int window_width = 0, window_height = 0;
    // --server URL: the games server to play against (instead of config/services.json's "server").
    std::optional<std::string> server;
    // --name NAME: the player's name on the games server (a new account's, or a rename).
    std::optional<std::string> name;
    // --open ranking|trophies: the lobby's Ranking or Trophies opened after the first frame.
    std::optional<std::string> open;

    // Parses argv[1..]; on a bad argument, `error` says what is wrong.
    static Command_Line Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};
