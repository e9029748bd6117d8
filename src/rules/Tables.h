#pragma once
// The game's design tables: the stage table and the monster table, as rows of plain values.
//
// They are the rules' data (which monsters a stage draws, their lives and skills, the time for a piece,
// the board's layout), so they live with the rules and are read from text here, by the rules of the
// format (rules/Table_Reader.h). Where the text comes from is the reader's caller's business: the game's
// loader (data/GM_DataLoad.h) takes it from the resources, a tool may read the files itself.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

inline constexpr std::string_view Stage_Table_Resource = "Data/Stage_Property";
inline constexpr std::string_view Tile_Table_Resource = "Data/Tile_Property";
inline constexpr std::array<std::string_view, 7> Stage_Property_Columns{
    "StageTile_Idx",       "Tile_Monster_Number", "Tile_Probability", "Tile_Idx",
    "StageTile_BasicLife", "Limit_ControlTime",   "Map_Property"};
inline constexpr std::array<std::string_view, 5> Tile_Property_Columns{"Idx", "Life_Max", "Skill_Idx",
                                                                       "Skill_Power", "Skill_Turn_Max"};

struct Game_Tables {
    // One stage: a row of "Data/Stage_Property". Row n (from 0) is stage n, shown to the player as n + 1.
    struct Stage_Property {
        int StageTile_Idx = 0;       // the number written in the table; in the controller's copy, the
                                     // current stage index
        int Tile_Monster_Number = 0; // monster slots in use, 1 to 3: slots 0 .. n - 1
        // Cumulative thresholds in 1/100000, one per monster kind: a draw r in 0 .. 99999 picks the first
        // kind whose entry is at least r, and kind 0 when none is.
        std::vector<int> Tile_Probability;
        std::vector<int> Tile_Idx;   // kept with the row; nothing reads it
        int StageTile_BasicLife = 0; // the least life a monster of the stage gets
        int Limit_ControlTime = 0;   // seconds to place a piece before it drops by itself
        int Map_Property = 0;        // the layout the board starts with
    };

    // One monster kind: a row of "Data/Tile_Property". Row k (from 0) is kind k, of shape code k + 1.
    // The three skill lists are read position by position together and have the same length.
    struct Tile_Property {
        int Idx = 0;                  // the number written in the table
        int Life_Max = 0;             // the width of the random part of a life: basic .. basic + Life_Max - 1
        std::vector<int> Skill_Idx;   // skill numbers; -1 is no skill, a first -1 a kind without skills
        std::vector<int> Skill_Power; // per skill
        std::vector<int> Skill_Turn_Max; // per skill: monster turns counted before it fires
    };

    // Both lists are empty until the tables are read; reading replaces each with a new list.
    std::vector<Stage_Property> Stage_PropertyList;
    std::vector<Tile_Property> Tile_PropertyList;

    // The stage table's text, then the monster table's, by the rules of the format; a bad cell or a row
    // too many throws a Table_Error naming the resource, the line and the column. A table that fails
    // keeps the rows read before the bad line. Neither checks that the rows can be played
    // (rules/Table_Check.h).
    void Read_Stage_Table(std::string_view text);
    void Read_Tile_Table(std::string_view text);

    // The line of the table (from 1) that a row came from.
    int Stage_Line(std::size_t row) const { return m_Stage_Lines.at(row); }
    int Tile_Line(std::size_t row) const { return m_Tile_Lines.at(row); }

private:
    std::vector<int> m_Stage_Lines;
    std::vector<int> m_Tile_Lines;
};
