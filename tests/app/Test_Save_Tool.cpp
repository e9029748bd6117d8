// The save tool: show, write and check on the game's own reader and writer, with its exit statuses; and
// the game's binary, which carries the tool and refuses to start with a broken table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "app/Save_Tool.h"
#include "persist/Player_Stream.h"
#include "persist/Save_File.h"
#include "support/Run_Binary.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a new directory under the system's temp path, with a random number in its name
// so that runs do not share files, and removes it afterwards. SetUp only forms the path of the
// save file and does not create it, so a test can tell from its existence whether the tool wrote
// anything. Run calls the tool inside the test process; the later tests start the game's binary
// instead.
class Save_Tool : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("shapefall-tool-" + std::to_string(rd()));
        fs::create_directories(dir);
        file = (dir / "PlayerData.dat").string();
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing, so
        // leftovers in the temp directory cannot fail a test.
        fs::remove_all(dir, ec);
    }
    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so the exact comparisons below see only the last
        // command's text.
        out.str("");
        err.str("");
        return Run_Save_Tool(args, out, err);
    }
    // Reads the bytes unchanged; a file that cannot be opened gives an empty string.
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string file;
    std::ostringstream out, err;
};

TEST_F(Save_Tool, WritesTheGivenMembersAndTheDefaultsThenShowsThem) {
    ASSERT_EQ(Run({"write", file, "Name=Zoë", "Level_Max=17", "Sound_Switch=false", "Score_Max=-5"}), 0)
        << err.str();
    ASSERT_EQ(Run({"show", file}), 0) << err.str();
    const nlohmann::json shown = nlohmann::json::parse(out.str());
    const nlohmann::json expected = {
        {"Name", "Zoë"},         {"Level_Max", 17},     {"Level_Continued_Current", 0},     {"Score_Max", -5},
        {"Sound_Switch", false}, {"Push_Switch", true}, {"Tutorial_Idx", "Tutorial_Idx_00"}};
    // Comparing these objects ignores the order of their keys, which is why the order is checked
    // separately with ordered_json, which keeps the keys as they were printed.
    EXPECT_EQ(shown, expected);
    // The keys come in the record's order.
    std::vector<std::string> keys;
    const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(out.str());
    for (const auto& item : in_order.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Level_Max", "Level_Continued_Current", "Score_Max",
                                              "Sound_Switch", "Push_Switch", "Tutorial_Idx"}));
    EXPECT_EQ(Run({"check", file}), 0);
    // A good file makes check print nothing; Run has already cleared what show printed.
    EXPECT_EQ(out.str(), "");
}

TEST_F(Save_Tool, WritesExactlyWhatTheGameWrites) {
    ASSERT_EQ(Run({"write", file, "Name=Kai", "Level_Max=41", "Tutorial_Idx=Tutorial_Idx_01"}), 0);
    Player_Property r;
    r.Name = "Kai";
    r.Level_Max = 41;
    r.Tutorial_Idx = "Tutorial_Idx_01";
    // Compared byte for byte, so the members not named on the command line must also get the
    // defaults of a new Player_Property.
    EXPECT_EQ(Get(file), Player_Property_To_Stream(r));
}

// One refused argument and the reason expected for it, without the command's prefix and the line
// end, which the loop adds.
struct Bad_Write {
    std::string assignment;
    std::string message;
};

TEST_F(Save_Tool, ABadMemberOrValueExitsTwoAndWritesNothing) {
    // The number cases sit at the edges of parsing: 2147483648 is one above the largest 32-bit
    // integer, and "12x" starts with a valid number. The byte C3 opens a two-byte UTF-8 sequence
    // that never gets its second byte.
    const Bad_Write cases[] = {
        {"Level=3", "'Level' is not a member of the player record"},
        {"Level_Max", "'Level_Max' is not MEMBER=VALUE"},
        {"Level_Max=", "Level_Max needs a 32-bit integer, not ''"},
        {"Level_Max=-", "Level_Max needs a 32-bit integer, not '-'"},
        {"Level_Max=2147483648", "Level_Max needs a 32-bit integer, not '2147483648'"},
        {"Score_Max=12x", "Score_Max needs a 32-bit integer, not '12x'"},
        {"Score_Max=+-5", "Score_Max needs a 32-bit integer, not '+-5'"},
        {"Score_Max= 5", "Score_Max needs a 32-bit integer, not ' 5'"},
        {"Push_Switch=yes", "Push_Switch needs true or false, not 'yes'"},
        {"Name=\xC3", "Name is not valid UTF-8"},
    };
    for (const Bad_Write& c : cases) {
        EXPECT_EQ(Run({"write", file, c.assignment}), 2) << c.assignment;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the text after the first line free.
        EXPECT_EQ(err.str().rfind("shapefall save write: " + c.message + "\n", 0), 0u) << err.str();
        EXPECT_FALSE(fs::exists(file)) << c.assignment;
    }
    // Each value is valid alone; naming the same member twice is what is refused.
    EXPECT_EQ(Run({"write", file, "Level_Max=1", "Level_Max=2"}), 2);
    // The lowest 32-bit integer and a leading plus are accepted. This write comes last because it
    // creates the file, which the loop expects to be absent.
    EXPECT_EQ(Run({"write", file, "Level_Max=-2147483648", "Score_Max=+7"}), 0) << err.str();
}

TEST_F(Save_Tool, ABadFileIsTheReadersErrorAndExitsOne) {
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // the string at once. Of the six bytes only one is left at offset 5, where the reader needs
    // four.
    std::ofstream(file, std::ios::binary) << std::string("\x00\x01\x00\x00\x00\xFF", 6);
    EXPECT_EQ(Run({"show", file}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "shapefall save: " + file +
                             ": byte 5: the stream ends inside the header id (4 bytes "
                             "needed, 1 left)\n");
    EXPECT_EQ(Run({"check", file}), 1);
    EXPECT_EQ(Run({"check", (dir / "missing.dat").string()}), 1);
    EXPECT_NE(err.str().find("no such file"), std::string::npos);
}

// Whatever stands in a save file's place, the tool answers at once with a sentence (a FIFO would block a
// plain read forever).
TEST_F(Save_Tool, AFileThatIsNotARegularFileIsASentence) {
    const fs::path fifo = dir / "fifo", folder = dir / "folder";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder);
    for (const auto& [path, kind] : {std::pair{fifo, "a FIFO"}, std::pair{folder, "a directory"}}) {
        for (const char* command : {"show", "check"}) {
            EXPECT_EQ(Run({command, path.string()}), 1) << command;
            EXPECT_EQ(err.str(), "shapefall save: " + path.string() + " is " + kind +
                                     ", not a regular file, so it is not read\n");
        }
    }
}

TEST_F(Save_Tool, AWrongCommandLineExitsTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"show"}, {"show", file, "extra"}, {"check"}, {"write"}, {"erase", file}}) {
        // The file does not exist here, yet the status is 2 and not the 1 of a missing file, so
        // the argument count is judged before the file is opened.
        EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(err.str().find("usage: shapefall save"), std::string::npos);
    }
}

TEST_F(Save_Tool, TheGameBinaryCarriesTheTool) {
    Run_Result write = Run_Binary("", "save write '" + file + "' Name=Kim Level_Max=9", dir);
    ASSERT_EQ(write.status, 0) << write.err;
    Run_Result show = Run_Binary("", "save show '" + file + "'", dir);
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(nlohmann::json::parse(show.out)["Level_Max"], 9);
    EXPECT_EQ(Run_Binary("", "save check '" + dir.string() + "/none'", dir).status, 1);
    EXPECT_EQ(Run_Binary("", "save write '" + file + "' Colour=red", dir).status, 2);
}

TEST_F(Save_Tool, ADataDirectoryThatIsAFileIsASentence) {
    const fs::path plain = dir / "plain";
    std::ofstream(plain) << "x";
    // The second path lies below the regular file, and the message must still name the file
    // itself, the part of the path that blocks it.
    for (const fs::path& data : {plain, plain / "below"}) {
        Run_Result run = Run_Binary(
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
            "--data-dir '" + data.string() + "' --screenshot '" + (dir / "s.png").string() + "'", dir);
        EXPECT_EQ(run.status, 1) << data;
        EXPECT_EQ(run.err.rfind("shapefall: the data directory cannot be used: " + plain.string() +
                                    " is a regular file, not a directory",
                                0),
                  0u)
            << run.err;
    }
}

TEST_F(Save_Tool, TheGameRefusesToStartWithABrokenTable) {
    const fs::path assets = dir / "assets";
    // The table is broken in a copy, so the source tree's assets stay intact for other tests.
    fs::copy(fs::path(SHAPEFALL_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    const fs::path table = assets / "data" / "Stage_Property.tsv";
    std::string text = [&] {
        std::ifstream in(table, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Line 12 of the file: the eleventh stage. Its third cell becomes "5/".
    std::size_t line_start = 0;
    for (int line = 1; line < 12; ++line)
        line_start = text.find('\n', line_start) + 1;
    std::size_t cell = line_start;
    // Passing two tabs lands on the first character of the third cell; the replacement then runs
    // up to the next tab, so the row keeps its number of columns.
    for (int tab = 0; tab < 2; ++tab)
        cell = text.find('\t', cell) + 1;
    text.replace(cell, text.find('\t', cell) - cell, "5/");
    // The temporary stream closes at the end of this statement, so the whole table is on disk
    // before the binary starts.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << text;

    Run_Result run = Run_Binary("SHAPEFALL_ASSET_DIR='" + assets.string() +
                                    "' SDL_VIDEODRIVER=offscreen "
                                    "SDL_AUDIODRIVER=dummy SHAPEFALL_DATA_DIR='" +
                                    dir.string() + "'",
                                "", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "shapefall: Data/Stage_Property line 12, column 3 (Tile_Probability): '5/' is not a "
                       "list of integers\n");
}

} // namespace
