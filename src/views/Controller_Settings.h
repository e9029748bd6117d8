#pragma once
// The settings screen as a view set: the value shown on each row, for the controller to fill. The scene
// (app/Settings_Screen.cpp) builds the page and fills the slots.
#include <array>

#include "persist/Setting_Table.h"
#include "platform/Node.h"

namespace host {
class Label;
} // namespace host

class Controller_Settings : public host::Component {
public:
    // Each row's value ("80%", "On", "Normal"), in the order of Setting_Rows.
    std::array<host::Label*, Setting_Rows.size()> Values{};
    // "Delete my account": shown while the games service has an account on a server, Close then moved
    // aside to make room for it.
    host::Node* Delete_Account = nullptr;
    host::Node* Close = nullptr;
    // The account's name and its control ("Change", "Keep" while the name is typed), shown while there
    // is an account on a server.
    host::Node* Name_Row = nullptr;
    host::Label* Name = nullptr;
    host::Label* Name_Button = nullptr;
};
