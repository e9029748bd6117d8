#pragma once
// The settings screen, opened from the option page: a row for each setting, each applied and kept as
// soon as it is touched. The option page's control that opens it stands in the free corner of the page's
// title row.
#include <array>
#include <vector>

#include "platform/Node.h"
#include "views/Controller_Settings.h"

struct Settings_Controls {
    host::Node* page = nullptr;           // carries the Controller_Settings
    host::Node* open = nullptr;           // on the option page
    host::Node* close = nullptr;          // on the settings page
    host::Node* delete_account = nullptr; // beside it, shown while there is an account on a server
    host::Node* rename = nullptr;         // the account's name changed, shown with it
    // Per row: the controls and the step each passes to Setting_Change (-1, +1; 0 for a switch).
    struct Control {
        host::Node* node;
        int row;
        int delta;
    };
    std::vector<Control> controls;
};

// Builds the page, hidden, under `ui_root`, and its opening control on `option_panel`.
Settings_Controls Build_Settings_Screen(host::Node& ui_root, host::Node& option_panel);
