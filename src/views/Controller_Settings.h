#pragma once
// The settings screen as a view set: the value shown on each row, for the controller to fill. The scene
// (app/Settings_Screen.cpp) builds the page and fills the slots.
#include <array>
#include <string_view>

#include "platform/Node.h"

namespace host {
class Label;
} // namespace host

// The rows of the screen, top to bottom, by the names that its controls pass to Setting_Change.
inline constexpr std::array<std::string_view, 7> Setting_Names{
    "Music", "Effects", "Drag", "Relaxed", "Left_Handed", "Vibration", "Large_Text",
};

class Controller_Settings : public host::Component {
public:
    std::array<host::Label*, Setting_Names.size()> Values{}; // each row's value ("80%", "On", "Normal")
};
