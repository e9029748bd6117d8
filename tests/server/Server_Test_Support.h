#pragma once
// What the server's tests share: the tables, the regression replays, a temporary folder, and the game's
// own binary run as a child (its playback is what the server's check is held against).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/check/Stage_Tables.h"

namespace Server_Test {

inline const Server::Stage_Tables& Tables() {
    static const Server::Stage_Tables t = Server::Stage_Tables::Load(SHAPEFALL_SOURCE_DIR "/assets");
    return t;
}

inline std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Regression_Replay(const std::string& name) {
    return Read(std::filesystem::path(SHAPEFALL_SOURCE_DIR) / "tests" / "replays" / (name + ".replay"));
}

// The seed the bot gives a stage's run (app/bot/Bot_Player.cpp): the regression replays were each the
// first stage a fresh bot played, seeded so.
inline std::uint64_t Bot_Run_Seed(std::uint64_t seed, int stage, int run) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL +
                      static_cast<std::uint64_t>(stage) * 0xBF58476D1CE4E5B9ULL +
                      static_cast<std::uint64_t>(run) * 0x94D049BB133111EBULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The replay's lines and back.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
inline std::string Text(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

class Temp_Folder {
public:
    Temp_Folder() {
        char name[] = "/tmp/shapefall-server-test-XXXXXX";
        m_Path = mkdtemp(name);
    }
    ~Temp_Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

} // namespace Server_Test
