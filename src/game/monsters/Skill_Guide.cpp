/*
 * Three stateless lookups turn a skill number into display data: one groups it, one names the art
 * for a group, and one builds a sentence from number and power. The grouping and the sentences
 * list the skill numbers separately, so a new skill needs a case in both switches, or it gets an
 * icon without words or words without an icon.
 */
#include "game/monsters/Skill_Guide.h"

namespace Skill_Guide {

// Gaps such as 9 to 11 and 13, and negatives such as the -1 in a slot's skill list, reach the
// default.
Family Family_Of(int skill) {
    switch (skill) {
    case 1:
    case 3:
    case 8:
    case 12:
    case 14:
        return Family::Obstacles;
    case 0:
    case 2:
    case 6:
    case 15:
        return Family::Falling;
    case 4:
        return Family::Piece;
    case 5:
        return Family::Heal;
    case 7:
        return Family::Recolour;
    default:
        return Family::None;
    }
}

// The view refers to a string literal, so it stays valid after the call.
std::string_view Icon(Family family) {
    switch (family) {
    case Family::Obstacles:
        return "Disturb";
    case Family::Recolour:
        return "Icon_Recolour";
    case Family::Heal:
        return "Heart";
    case Family::Falling:
        return "Icon_Fall";
    case Family::Piece:
        return "Icon_Piece";
    case Family::None:
        break;
    }
    return "";
}

namespace {

// "1 cell", "3 cells".
std::string Count(int n, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so 0 gives "0 cells".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string Line(int skill, int power) {
    switch (skill) {
    case 0:
        return "Drops an obstacle into every column";
    case 1:
        return "Turns up to " + Count(power, "cell", "cells") + " to obstacles";
    case 2:
        return "Drops obstacles into " + Count(power, "column", "columns");
    case 3:
        return "Turns the top cells of " + Count(power, "column", "columns") + " to obstacles";
    case 4:
        return "Turns " + Count(power, "cell", "cells") + " of the next piece to obstacles";
    case 5:
        return "Heals itself by " + std::to_string(power);
    case 6:
        return "Drops " + Count(power, "obstacle", "obstacles") + " into one column";
    case 7:
        return "Gives up to " + Count(power, "cell", "cells") + " new shapes";
    case 8:
        return "Turns a column's lowest " + Count(power, "cell", "cells") + " to obstacles";
    case 12:
        // Power is left out here, as for 0 and 14, so the text is the same at every power.
        return "Turns cells down a column to obstacles";
    case 14:
        return "Turns each column's top cell to an obstacle";
    case 15:
        return "Drops " + Count(power, "new cell", "new cells") + " into the board";
    default:
        return "";
    }
}

} // namespace Skill_Guide
