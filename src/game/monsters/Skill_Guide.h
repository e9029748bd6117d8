#pragma once
// What a monster's skill does, told to the player: the family of each skill number (the icon beside the
// monster's counter) and one line saying what it does at a given power (its card, its first hint).
// Nothing here plays a skill; the words follow what the skills of game/monsters/ do.
#include <string>
#include <string_view>

namespace Skill_Guide {

enum class Family { None, Obstacles, Recolour, Heal, Falling, Piece };

// Skills 1, 3, 8, 12, 14 turn board cells into obstacles; 0, 2, 6, 15 let cells fall into the board;
// 4 spoils the next piece; 5 heals; 7 changes shapes. Any other number does nothing: None.
Family Family_Of(int skill);
// The art of a family's icon ("" for None).
std::string_view Icon(Family family);
// One line, starting with a capital: "Turns up to 3 cells to obstacles" ("" for a skill that does nothing).
std::string Line(int skill, int power);

} // namespace Skill_Guide
