// The settings file: its members read one by one, the defaults for whatever is wrong, and the file
// written whole.
#include <gtest/gtest.h>

#include <fstream>

#include "base/Log.h"
#include "persist/Player_Settings.h"
#include "support/Temp_Dir.h"

namespace {

Player_Settings Changed() {
    Player_Settings s;
    s.Music_Volume = 30;
    s.Effects_Volume = 0;
    s.Drag_Step = 28;
    s.Relaxed = true;
    s.Left_Handed = true;
    s.Vibration = true;
    s.Large_Text = true;
    s.Set_Flag("hint.obstacles");
    s.Set_Flag("lesson.done");
    return s;
}

TEST(Player_Settings, EverySettingSurvivesTheFile) {
    const Player_Settings s = Changed();
    std::string problem = "x";
    EXPECT_EQ(Settings_From_Json(Settings_To_Json(s), &problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Settings_From_Json(Settings_To_Json(Player_Settings{})), Player_Settings{});
}

TEST(Player_Settings, FlagsAreOffUntilSet) {
    Player_Settings s;
    EXPECT_FALSE(s.Flag("hint.second_monster"));
    s.Set_Flag("hint.second_monster");
    EXPECT_TRUE(s.Flag("hint.second_monster"));
    s.Set_Flag("hint.second_monster", false);
    EXPECT_FALSE(s.Flag("hint.second_monster"));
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
        {"{\"music_volume\": 40, \"a_later_setting\": [1]}", music_only}, // unknown members: ignored
    };
    for (const Damaged_Case& c : cases) {
        std::string problem;
        EXPECT_EQ(Settings_From_Json(c.text, &problem), c.expected) << c.text;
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

    std::ofstream(file, std::ios::binary) << std::string("\0\x01\xff{", 4);
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().text.find("Settings.json"), std::string::npos);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(70000, ' ');
    EXPECT_EQ(Read_Settings_File(file), Player_Settings{});
}

TEST(Player_Settings, AWriteReplacesTheFileWhole) {
    Temp_Dir dir;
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
