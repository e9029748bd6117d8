/*
 * Shows at most one background glow by switching all of them off before the one picked by name
 * goes on.
 */
#include "views/Controller_Tile.h"

void Controller_Tile::Background_Effect_Switch(const std::string& name) {
    for (host::Node* n : Background_EffectList)
        if (n) n->Set_Active(false);
    // -1 keeps all three off; it has to be tested before the cast to std::size_t, which would turn
    // it into a huge index.
    int shown = name == "Circle" ? 0 : name == "Square" ? 1 : name == "Triangle" ? 2 : -1;
    if (shown >= 0 && Background_EffectList[static_cast<std::size_t>(shown)])
        Background_EffectList[static_cast<std::size_t>(shown)]->Set_Active(true);
}

void Controller_Tile::ActiveOff() {
    Owner().Set_Active(false);
}

bool Controller_Tile::Call(std::string_view method, const host::Args& args) {
    static const auto table = host::Method_Table<Controller_Tile>()
                                  .Add("Background_Effect_Switch", &Controller_Tile::Background_Effect_Switch)
                                  .Add("ActiveOff", &Controller_Tile::ActiveOff);
    return table.Call(*this, method, args);
}
