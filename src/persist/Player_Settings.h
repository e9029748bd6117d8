#pragma once
// The player's settings: how the game sounds, feels and looks, and the marks of what the player has
// already been shown. They live in their own file, Settings.json, next to the save file, and never in
// it: the record keeps its format, and a settings file that is missing or cannot be read only means the
// defaults, which are the game as it always played. The record is never read or touched here.
//
// Each member of the file is read on its own: a member of the wrong kind or out of its range takes its
// default and the others keep their values. A file that is not a JSON object at all gives every default.
// Members the game does not know are dropped at the next write.
//
// Other parts of the game keep their marks as named flags ("hint.obstacles"): a flag that was never set
// is off, so a new flag needs no change of the file's format. The stars won on each stage are kept here
// too, beside the marks, and never in the record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.h"

struct Player_Settings {
    // The choices of the drag step, in thousandths of the screen's width: the finer the step, the shorter
    // the drag that moves the piece one column. The third is the game's own.
    static constexpr int Drag_Steps[] = {28, 34, 41, 50, 60};
    static constexpr int Default_Drag_Step = 41;

    int Music_Volume = 100;                   // percent, 0 to 100, in steps of 10 on the settings screen
    int Effects_Volume = 100;                 // percent, likewise
    int Drag_Step = Default_Drag_Step;        // one of Drag_Steps
    bool Relaxed = false;                     // twice the time for each piece
    bool Left_Handed = false;                 // the preview and the option control on the other side
    bool Vibration = false;                   // a short buzz on each clear, where the device has one
    bool Large_Text = false;                  // every text larger
    bool Usage_Data = true;                   // the analytics events recorded (and sent to a games server)
    std::set<std::string, std::less<>> Flags; // the marks that are set
    // The most stars each stage has been won with, 0 to 3, by stage index (from 0); stages past the end
    // have none. At most Max_Stages entries.
    std::vector<int> Stars;
    // The turns counted so far in the stage that was left in progress, and the hash of the match kept
    // for it (persist/Match_File.h): a resumed match with that hash goes on counting from them.
    std::uint64_t Turns_Match = 0;
    int Turns_In_Stage = 0;

    static constexpr std::size_t Max_Stages = 1000;
    static constexpr int Max_Turns = 1'000'000;

    bool Flag(std::string_view name) const { return Flags.find(name) != Flags.end(); }
    void Set_Flag(std::string_view name, bool on = true);
    int Stars_Of(int stage) const;
    // Keeps `stars` for `stage` unless it was already won with as many; true when it was kept.
    bool Keep_Stars(int stage, int stars);
    int Stars_Won() const;

    bool operator==(const Player_Settings&) const = default;
};

// The settings in a file's text. `problem`, when given, says what was wrong in it (empty when nothing
// was): the parts that were wrong took their defaults.
Player_Settings Settings_From_Json(std::string_view text, std::string* problem = nullptr);
std::string Settings_To_Json(const Player_Settings& settings);

// The file next to the save file: <data directory>/Data/Test/Settings.json on the desktop.
inline constexpr std::string_view Settings_File_Name = "Settings.json";

// The settings in the file; the defaults when there is none or it cannot be read (logged as a warning).
// A file that is there but merely cannot be read (no permission, an input/output error) is no damaged
// one: it may hold the stars won and the hints seen, so `*unreadable`, when given, says why, and nothing
// may write over it while that holds.
Player_Settings Read_Settings_File(const std::filesystem::path& path, std::string* unreadable = nullptr);
// Written whole, crash-safely: the old file stays until the new one is complete.
host::File_Result Write_Settings_File(const std::filesystem::path& path, const Player_Settings& settings);
