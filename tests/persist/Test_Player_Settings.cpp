// The settings file: its members read one by one, the defaults for whatever is wrong, and the file
// written whole.
#include <gtest/gtest.h>

#include <fstream>

#include "base/Log.h"
#include "persist/Player_Settings.h"
#include "persist/Setting_Table.h"
#include "support/Temp_Dir.h"

namespace {

// Gives every row of Setting_Rows a value other than its default, and fills the flags, stars and
// turn count that sit outside the table. Two tests build on this: a setting left at its default
// here would come back equal even if the file dropped it, so a new row in the table needs a line
// here too.
Player_Settings Changed() {
    Player_Settings s;
    s.Music_Volume = 30;
    s.Effects_Volume = 0;
    s.Drag_Step = 28;
    s.Relaxed = true;
    s.Left_Handed = true;
    s.Vibration = true;
    s.Large_Text = true;
    s.Usage_Data = false;
    s.Set_Flag("hint.obstacles");
    s.Set_Flag("lesson.done");
    // Winning stages 0 and 4 only leaves a gap, so the list written is 3, 0, 0, 0, 1 and the zeros
    // have to survive as well.
    s.Keep_Stars(0, 3);
    s.Keep_Stars(4, 1);
    // Sixteen different hex digits, the first of them zero, show a lost half, a swapped digit or a
    // dropped leading zero.
    s.Turns_Match = 0x0123456789abcdefULL;
    s.Turns_In_Stage = 17;
    return s;
}

TEST(Player_Settings, EverySettingSurvivesTheFile) {
    const Player_Settings s = Changed();
    // Starts non-empty so that the check below proves a good read clears the text, not merely that
    // it leaves it alone.
    std::string problem = "x";
    EXPECT_EQ(Settings_From_Json(Settings_To_Json(s), &problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Settings_From_Json(Settings_To_Json(Player_Settings{})), Player_Settings{});
}

// Each row of the settings' table is its own member of the file, under its key: changed alone, it is
// the one member that reads back changed.
TEST(Player_Settings, EachRowOfTheTableIsItsOwnMemberOfTheFile) {
    const Player_Settings changed = Changed();
    for (const Setting_Row& row : Setting_Rows) {
        SCOPED_TRACE(std::string(row.Name));
        Player_Settings one;
        // On and Number are pointers to members. The kind of the row decides which one is used, so
        // one loop can copy a single setting whatever its type.
        if (row.Kind == Setting_Kind::Switch)
            one.*row.On = changed.*row.On;
        else
            one.*row.Number = changed.*row.Number;
        // Without this stop the round trip below would compare defaults with defaults and pass for
        // a key that is never written.
        ASSERT_FALSE(one == Player_Settings{}) << "Changed() changes every setting";
        const std::string text = Settings_To_Json(one);
        // The key is searched for with its quotes, so a longer key that merely contains it does
        // not count as a match.
        std::string key = "\"";
        key.append(row.Key).append("\"");
        EXPECT_NE(text.find(key), std::string::npos);
        EXPECT_EQ(Settings_From_Json(text), one);
        Player_Settings stepped;
        // Steps from the defaults: a switch is given 0 and a number -1. The number's default must
        // therefore have another value one step below it, or the check fails.
        Setting_Step(row, stepped, row.Kind == Setting_Kind::Switch ? 0 : -1);
        EXPECT_FALSE(stepped == Player_Settings{}) << "a control of the screen changes it";
    }
}

// A stage's stars are the best it was won with; a worse win keeps them, and nothing outside one to three
// stars or the stages a table may hold is kept.
TEST(Player_Settings, StarsKeepTheBestWinOfEachStage) {
    Player_Settings s;
    EXPECT_TRUE(s.Keep_Stars(2, 1));
    EXPECT_TRUE(s.Keep_Stars(2, 3));
    EXPECT_FALSE(s.Keep_Stars(2, 2));
    EXPECT_TRUE(s.Keep_Stars(0, 2));
    // One pair for each bound: no stars, four stars, a negative stage and a stage past the table.
    // The first element spells out std::pair because the list's type is deduced from it.
    for (auto [stage, stars] : {std::pair{1, 0}, {1, 4}, {-1, 3}, {1000, 3}})
        EXPECT_FALSE(s.Keep_Stars(stage, stars)) << stage << " " << stars;
    // Stage 1 was only ever offered refused values, so it stays 0 between its neighbours, and the
    // refused stage 1000 has not lengthened the list. The sum below is 2 + 0 + 3 = 5.
    EXPECT_EQ(s.Stars, (std::vector<int>{2, 0, 3}));
    EXPECT_EQ(s.Stars_Of(2), 3);
    EXPECT_EQ(s.Stars_Of(7), 0);
    EXPECT_EQ(s.Stars_Won(), 5);
    // Past the most stages a table holds, a file's list is cut.
    std::string list = "1";
    // The list already holds one entry, so Max_Stages more make it exactly one too long.
    for (std::size_t i = 1; i <= Player_Settings::Max_Stages; ++i)
        list += ", 1";
    std::string problem;
    const Player_Settings read = Settings_From_Json("{\"stars\": [" + list + "]}", &problem);
    EXPECT_EQ(read.Stars.size(), Player_Settings::Max_Stages);
    EXPECT_NE(problem, "");
}

TEST(Player_Settings, FlagsAreOffUntilSet) {
    Player_Settings s;
    EXPECT_FALSE(s.Flag("hint.second_monster"));
    s.Set_Flag("hint.second_monster");
    EXPECT_TRUE(s.Flag("hint.second_monster"));
    s.Set_Flag("hint.second_monster", false);
    EXPECT_FALSE(s.Flag("hint.second_monster"));
    // A flag switched off leaves no trace: the object equals a fresh one that never heard of the
    // name.
    EXPECT_EQ(s, Player_Settings{});
}

struct Damaged_Case {
    const char* text;
    Player_Settings expected; // what is read
};

TEST(Player_Settings, WhatIsWrongTakesItsDefaultAndTheRestStands) {
    Player_Settings music_only;
    music_only.Music_Volume = 40;
    Player_Settings relaxed_only;
    relaxed_only.Relaxed = true;
    Player_Settings flag_only;
    flag_only.Set_Flag("a");
    Player_Settings stars_read; // a stage's bad entry reads as not won, the others stand
    stars_read.Stars = {3, 0, 2};
    // Text that does not parse, or whose root is no object, gives all defaults, so the cut-off row
    // loses even its readable 40. In a well-formed object only the wrong member falls back. Types
    // are strict: 1 is no switch and 55.5 is no volume.
    const Damaged_Case cases[] = {
        {"", {}},
        {"not json at all", {}},
        {"[1, 2, 3]", {}},
        {"{\"music_volume\": 40, \"effects_vol", {}}, // cut off mid-write by an old crash
        {"{\"music_volume\": 40, \"effects_volume\": 101}", music_only},
        {"{\"music_volume\": 40, \"effects_volume\": -5}", music_only},
        {"{\"music_volume\": 40, \"effects_volume\": \"loud\"}", music_only},
        {"{\"music_volume\": 40, \"effects_volume\": 55.5}", music_only},
        {"{\"relaxed\": true, \"drag_step\": 42}", relaxed_only}, // not one of the steps
        {"{\"relaxed\": true, \"left_handed\": 1}", relaxed_only},
        {"{\"relaxed\": true, \"flags\": \"a\"}", relaxed_only},
        {"{\"flags\": [\"a\", 7, null]}", flag_only},
        {"{\"flags\": [\"a\"], \"stars\": {\"1\": 3}}", flag_only},
        {"{\"stars\": [3, 4, 2]}", stars_read},
        {"{\"stars\": [3, \"two\", 2]}", stars_read},
        {"{\"flags\": [\"a\"], \"turns_in_stage\": {\"match\": \"xyz\", \"turns\": 4}}", flag_only},
        {"{\"flags\": [\"a\"], \"turns_in_stage\": {\"match\": \"0123456789abcdef\", \"turns\": -1}}",
         flag_only},
        {"{\"music_volume\": 40, \"a_later_setting\": [1]}", music_only}, // unknown members: ignored
    };
    for (const Damaged_Case& c : cases) {
        std::string problem;
        EXPECT_EQ(Settings_From_Json(c.text, &problem), c.expected) << c.text;
        // An unknown member is not required to be reported, so its row is left out of this check;
        // the other rows must name a problem.
        if (std::string(c.text).find("a_later") == std::string::npos) {
            EXPECT_NE(problem, "") << c.text;
        }
    }
}

TEST(Player_Settings, AMissingOrDamagedFileGivesTheDefaults) {
    host::Log::Capture log;
    Temp_Dir dir;
    const auto file = dir / "Settings.json";
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
    EXPECT_TRUE(log.Lines().empty()) << "a first run is not a fault";

    // The length is passed because the first byte is NUL, which would otherwise end the literal at
    // once. The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // the read.
    std::ofstream(file, std::ios::binary) << std::string("\0\x01\xff{", 4);
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().text.find("Settings.json"), std::string::npos);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(70000, ' ');
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
}

TEST(Player_Settings, AWriteReplacesTheFileWhole) {
    Temp_Dir dir;
    // Neither Data nor Test exists yet, so the first write also has to make the folders.
    const auto file = dir / "Data" / "Test" / "Settings.json";
    ASSERT_TRUE(Write_Settings_File(file, Changed()).ok);
    EXPECT_EQ(Read_Settings_File(file), Changed());
    ASSERT_TRUE(Write_Settings_File(file, Player_Settings{}).ok);
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

} // namespace
