#pragma once
// A monster slot's view: the animated character, its life and the turns until its next skill, and the
// glow behind it in the colour of its shape.
#include <array>
#include <string>

#include "platform/Node.h"

namespace host {
class Label;
class Sprite;
} // namespace host
class Controller_Character;

class Controller_Tile : public host::Component {
public:
    int IndexTile = 0; // not used by the game
    host::Label* Character_Life = nullptr;
    host::Label* Character_Skill_Count = nullptr;
    // Beside the count, the icon of the family of the skill in preparation (Skill_Icon).
    host::Sprite* Skill_Icon = nullptr;
    // Behind the monster: element 0 for circles, 1 for squares, 2 for triangles.
    std::array<host::Node*, 3> Background_EffectList{};
    Controller_Character* m_character = nullptr;

    // Shows the background of the shape `name` ("Circle", "Square", "Triangle"); any other name none.
    void Background_Effect_Switch(const std::string& name);
    // Hides the slot's own node.
    void ActiveOff();

    bool Call(std::string_view method, const host::Args& args) override;
};
