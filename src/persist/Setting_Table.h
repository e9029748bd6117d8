#pragma once
// The player's settings, one row each: the name its controls pass (Setting_Change), its caption on the
// settings screen, its kind (a percentage stepped by tens, a choice from a list, a switch), its member in
// Settings.json and in Player_Settings, its range, and where it acts in the game. The file's reader and
// writer, the settings screen, the values it shows and the game's Settings_Apply all read this table: a
// new setting is a new row, the place it acts, and its test.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "persist/Player_Settings.h"

enum class Setting_Kind { Percent, Choice, Switch };

// Where a setting acts, read by the game where it puts the settings in force.
enum class Setting_Acts {
    Music_Bus,   // the music's volume on the mixer
    Effects_Bus, // the effects' volume on the mixer
    Drag,        // the drag that moves the piece one column (read by the touch gesture)
    Piece_Time,  // the time for each piece, the running piece's too
    Layout,      // the preview and the option control on the side of the player's hand
    Clear_Buzz,  // a buzz on each clear (read where a clear buzzes; one buzz when it is switched on)
    Text_Scale,  // the size of every text
    Usage_Data,  // the analytics events (read by each event as it goes)
};

struct Setting_Row {
    std::string_view Name;    // "Music"
    std::string_view Caption; // "Music volume"
    Setting_Kind Kind;
    std::string_view Key;                          // its member in the file: "music_volume"
    int Player_Settings::*Number = nullptr;        // a Percent's or a Choice's value
    bool Player_Settings::*On = nullptr;           // a Switch's value
    std::span<const int> Choices;                  // a Choice's values, in their order on the screen
    std::span<const std::string_view> Choice_Text; // and what the screen calls each
    int Usual_Choice = 0;                          // the one shown for a value that is none of them
    std::string_view Choices_Are;                  // what the choices are ("the drag steps")
    Setting_Acts Acts = Setting_Acts::Music_Bus;
};

inline constexpr std::array<std::string_view, 5> Drag_Step_Names{"Shortest", "Short", "Normal", "Long",
                                                                 "Longest"};

// The settings screen's rows, top to bottom.
inline constexpr std::array<Setting_Row, 8> Setting_Rows{{
    {"Music",
     "Music volume",
     Setting_Kind::Percent,
     "music_volume",
     &Player_Settings::Music_Volume,
     nullptr,
     {},
     {},
     0,
     "",
     Setting_Acts::Music_Bus},
    {"Effects",
     "Effects volume",
     Setting_Kind::Percent,
     "effects_volume",
     &Player_Settings::Effects_Volume,
     nullptr,
     {},
     {},
     0,
     "",
     Setting_Acts::Effects_Bus},
    {"Drag", "Drag step", Setting_Kind::Choice, "drag_step", &Player_Settings::Drag_Step, nullptr,
     Player_Settings::Drag_Steps, Drag_Step_Names, 2, "the drag steps", Setting_Acts::Drag},
    {"Relaxed",
     "Relaxed mode",
     Setting_Kind::Switch,
     "relaxed",
     nullptr,
     &Player_Settings::Relaxed,
     {},
     {},
     0,
     "",
     Setting_Acts::Piece_Time},
    {"Left_Handed",
     "Left-handed",
     Setting_Kind::Switch,
     "left_handed",
     nullptr,
     &Player_Settings::Left_Handed,
     {},
     {},
     0,
     "",
     Setting_Acts::Layout},
    {"Vibration",
     "Vibrate on clears",
     Setting_Kind::Switch,
     "vibration",
     nullptr,
     &Player_Settings::Vibration,
     {},
     {},
     0,
     "",
     Setting_Acts::Clear_Buzz},
    {"Large_Text",
     "Larger text",
     Setting_Kind::Switch,
     "large_text",
     nullptr,
     &Player_Settings::Large_Text,
     {},
     {},
     0,
     "",
     Setting_Acts::Text_Scale},
    {"Usage_Data",
     "Send usage data",
     Setting_Kind::Switch,
     "usage_data",
     nullptr,
     &Player_Settings::Usage_Data,
     {},
     {},
     0,
     "",
     Setting_Acts::Usage_Data},
}};

// The row named `name`; null when there is none.
const Setting_Row* Setting_Of(std::string_view name);
// The index of a Choice's value among its choices, its usual choice when it is none of them.
int Choice_Index(const Setting_Row& row, const Player_Settings& s);
// What the screen shows for a row: "80%", "Normal", "On".
std::string Setting_Text(const Setting_Row& row, const Player_Settings& s);
// A control of the screen: a Percent by `delta` tens, a Choice by `delta` choices (both stopping at
// their ends), a Switch (delta 0) turned over.
void Setting_Step(const Setting_Row& row, Player_Settings& s, int delta);
