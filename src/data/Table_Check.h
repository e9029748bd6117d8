#pragma once
// What the game can play. The table format lets through rows that would break a stage: a monster drawn
// from a kind that does not exist, a fourth slot, skill lists that do not line up, a skill nobody
// knows, a falling-cell skill that needs more different columns than the board has, negative lives or
// times. They are refused when the tables load, with the line and the column at fault.
class GM_DataLoad;

// The skill numbers the monsters know; -1 stands for no skill.
bool Is_Known_Skill(int number);

// Throws a Table_Error for the first row the game cannot play.
void Check_Playable(const GM_DataLoad& data);
