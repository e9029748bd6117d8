/*
 * Lets the view be switched off directly or by method name, through the table in Call.
 */
#include "views/Controller_UI_Text.h"

void Controller_UI_Text::SetOff() {
    Owner().Set_Active(false);
}

bool Controller_UI_Text::Call(std::string_view method, const host::Args& args) {
    static const auto table =
        host::Method_Table<Controller_UI_Text>().Add("SetOff", &Controller_UI_Text::SetOff);
    return table.Call(*this, method, args);
}
