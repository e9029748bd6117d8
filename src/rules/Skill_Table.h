#pragma once
// The monsters' skills, one row each: what a skill does (its plan, rules/Skills.h), whether the board
// resolves after it, its family and the family's icon, the most power the tables may give it, and the
// line its card and its first hint say. Everything that branches on a skill's number reads this table:
// the turn's plan of a skill (Match_Rules::Plan_Skill), the tables' check, the monsters' badges, cards
// and hints. A new skill is a new row, the rule it plays, and its test.
//
// Numbers that no row names (9, 10, 11, 13, any other) are no skill: the tables refuse them, and a
// match that holds one does nothing with it.
#include <span>
#include <string>
#include <string_view>

namespace Rules {

// What a skill does with its power, as rules/Skills.h picks the cells.
enum class Skill_Plan {
    Obstacle_Row,         // an obstacle falls into every column
    Obstacles_In_Columns, // obstacles fall into `power` different random columns
    Unmatched_Drops,      // cells that match none of their landing neighbours fall into different columns
    Column_Stack,         // `power` obstacles fall one after another into one random column
    Pick_From_Top,        // shape cells picked at random from the top become obstacles
    Highest_Tops,         // the highest column tops become obstacles
    Lowest_In_Column,     // the lowest shape cells of a random column become obstacles
    Column_Run_From_Top,  // cells down a random column from its top shape become obstacles
    Column_Tops,          // every column's top shape cell becomes an obstacle
    Recolour,             // shape cells picked at random from the bottom get new codes
    Spoil_Preview,        // cells of the next piece become obstacles
    Heal,                 // the monster regains life, never above its starting life
};

// What the player is told a skill is about; each family has its icon.
enum class Skill_Family { Obstacles, Falling, Piece, Heal, Recolour };

struct Skill_Row {
    int Number;
    Skill_Plan Plan;
    bool Resolves; // its new codes may form runs: the board resolves at once (a chain and a damage step)
    Skill_Family Family;
    int Most_Power;       // the most the tables may give it: what the board takes
    const char* Too_Much; // why more is refused, "%d" the most ("more than the %d columns it drops into")
    // The card's line: Before, then the power with its noun (no power when Noun_One is null, the bare
    // number when it is ""), then After.
    const char* Before;
    const char* Noun_One;
    const char* Noun_Many;
    const char* After;
};

// Every skill, by number.
std::span<const Skill_Row> Skill_Rows();
// The row of skill `number`; null when no skill has that number.
const Skill_Row* Skill_Of(int number);
// The art of a skill's icon ("Disturb", "Icon_Fall", ...; "" for no skill).
std::string_view Skill_Icon(int number);
// The card's line, starting with a capital: "Turns up to 3 cells to obstacles" ("" for no skill).
std::string Skill_Line(int number, int power);

} // namespace Rules
