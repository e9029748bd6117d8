#pragma once
// The player's lasting record: the furthest stage reached, the stage of the latest win, the best stage
// score, the sound and notification switches, the tutorial mark and a name. The save file holds exactly
// these members, in this order (persist/Player_Stream.h).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

struct Player_Property {
    std::string Name;                             // nothing else sets or reads it
    int Level_Max = 0;                            // index of the furthest stage reached
    int Level_Continued_Current = 0;              // stage index reached by the latest win
    int Score_Max = 0;                            // best single-stage score
    bool Sound_Switch = true;                     // sound on
    bool Push_Switch = true;                      // notifications; nothing reads it
    std::string Tutorial_Idx = "Tutorial_Idx_00"; // "Tutorial_Idx_01" once the first tutorial is closed

    // Every member of t into this record, in member order.
    void Copy(const Player_Property& t) { *this = t; }
    // Applies the switch as the master volume of all audio (1 on, 0 off) through `set_master_volume`, then
    // stores it.
    void Set_Sound(bool Switch, const std::function<void(float)>& set_master_volume);
    void Set_Push(bool Push) { Push_Switch = Push; }

    bool operator==(const Player_Property&) const = default;
};

static_assert(sizeof(int) == 4, "the save file stores 32-bit integers");

// The members by name, in file order: one list that the stream writer, the stream reader and the save
// tool all walk, so that they cannot disagree.
struct Player_Member {
    std::string_view name;
    std::variant<std::string Player_Property::*, int Player_Property::*, bool Player_Property::*> field;
};

inline constexpr std::array<Player_Member, 7> Player_Property_Members{{
    {"Name", &Player_Property::Name},
    {"Level_Max", &Player_Property::Level_Max},
    {"Level_Continued_Current", &Player_Property::Level_Continued_Current},
    {"Score_Max", &Player_Property::Score_Max},
    {"Sound_Switch", &Player_Property::Sound_Switch},
    {"Push_Switch", &Player_Property::Push_Switch},
    {"Tutorial_Idx", &Player_Property::Tutorial_Idx},
}};
