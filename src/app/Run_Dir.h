#pragma once
// A fresh data directory for one run of a tool (the scenario runner, a replay's playback), removed with
// everything in it at the end: a tool never reads or changes the player's own files.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

struct Run_Dir {
    std::filesystem::path path;
    explicit Run_Dir(const std::string& prefix) {
        std::random_device rd;
        for (;;) {
            path = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(path, ec)) break;
            if (ec) throw std::runtime_error("cannot make a data directory: " + ec.message());
        }
    }
    ~Run_Dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Run_Dir(const Run_Dir&) = delete;
    Run_Dir& operator=(const Run_Dir&) = delete;
};
