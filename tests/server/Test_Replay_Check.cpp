// The replay check on the rules against the game's own playback: every regression replay plays to the
// result and the final match recorded for it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "persist/Match_Bytes.h"
#include "server/check/Replay_Check.h"

namespace {

const Server::Stage_Tables& Tables() {
    static const Server::Stage_Tables t = Server::Stage_Tables::Load(SHAPEFALL_SOURCE_DIR "/assets");
    return t;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Replay_Check, EveryRegressionReplayPlaysToItsRecordedEnd) {
    std::ifstream list(SHAPEFALL_SOURCE_DIR "/tests/replays/expected.txt");
    std::string line;
    int played = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string name, result, hash;
        w >> name >> result >> hash;
        SCOPED_TRACE(name);
        const Replay::File file =
            Replay::Parse(Read(SHAPEFALL_SOURCE_DIR "/tests/replays/" + name + ".replay"));
        const Match start = Match_From_Bytes(file.header.start, {Tables().hash, Tables().Stages()});
        const Server::Check_Outcome out = Server::Play_Replay(file, start, Tables());
        EXPECT_FALSE(out.departure) << *out.departure;
        EXPECT_EQ(Server::Result_Name(out.result), result);
        EXPECT_EQ(Replay::Hex64(Hash(out.end)), hash);
        ++played;
    }
    EXPECT_GT(played, 0);
}

} // namespace
