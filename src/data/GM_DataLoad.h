#pragma once
// The game's shipped data: the stage table, the monster table, and the templates and animation data that
// the views copy. The program makes one loader at start-up and hands it to the controller, which fills it
// once when it is created (Dataload); everything else reads it for the rest of the run. Tests make their
// own.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {
class Resources;
struct Skeleton_Data;
} // namespace host

class GM_DataLoad {
public:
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

    // The stars a win of a stage earns, by the turns (pieces dropped) it took: a row of "Data/Stage_Stars",
    // kept apart from the stage table, whose columns stay. Row n (from 0) is stage n. Every win earns one
    // star; Two_Stars turns or fewer earn two, Three_Stars or fewer three (Three_Stars <= Two_Stars).
    struct Stage_Stars {
        int Stage = 0; // the stage's number, from 1, as the row's first cell says
        int Three_Stars = 0;
        int Two_Stars = 0;
    };

    // Both lists are empty until the tables are loaded; loading replaces each with a new list.
    std::vector<Stage_Property> Stage_PropertyList;
    std::vector<Tile_Property> Tile_PropertyList;
    // Empty when the game has no star table (a test's or a tool's own tables): its wins then earn none.
    // Stages beyond the stage table's are never played; stages beyond this table's earn none.
    std::vector<Stage_Stars> Stage_StarsList;
    // Templates are recipes of the resources, named by path: "Text/Text" and "Effect/Effect" when they are
    // registered, else empty. BlockList holds the paths of folder "Block" in registration order: element 0
    // is the board cell, element 1 the monster slot.
    std::string Text_All;
    std::string EffectList;
    std::vector<std::string> BlockList;
    // The skeletal-animation data of the cells ("Anim/Block") and of the monsters ("Anim/Tile"); null
    // while the resources hold none.
    std::shared_ptr<host::Skeleton_Data> spine_Block_Anim;
    std::shared_ptr<host::Skeleton_Data> spine_Tile_Anim;

    // The templates and the animation data, then both tables, then the check of what the game can play
    // (data/Table_Check.h), then the star table. A missing template or animation is not an error here; a
    // bad or unplayable table throws a Table_Error (data/Table_Reader.h).
    void Dataload(const host::Resources& resources);
    // Both tables by the rules of the format, the stage table first. A table that fails keeps the rows
    // read before the bad line; when the stage table fails the monster table is not read.
    void AssetDataLoad(const host::Resources& resources);

    // The star table, when there is one; a row the format refuses, a stage out of order or thresholds
    // out of order throw a Table_Error.
    void StarsLoad(const host::Resources& resources);
    // The stars a win of stage `stage` (from 0) in `turns` turns earns: 1 to 3, 0 when the stage has no
    // row.
    int Stars_For(int stage, int turns) const;

    // The line of the table (from 1) that a row came from.
    int Stage_Line(std::size_t row) const { return m_Stage_Lines.at(row); }
    int Tile_Line(std::size_t row) const { return m_Tile_Lines.at(row); }

private:
    std::vector<int> m_Stage_Lines;
    std::vector<int> m_Tile_Lines;
    std::vector<int> m_Stars_Lines;
};

inline constexpr std::string_view Stage_Table_Resource = "Data/Stage_Property";
inline constexpr std::string_view Tile_Table_Resource = "Data/Tile_Property";
inline constexpr std::array<std::string_view, 7> Stage_Property_Columns{
    "StageTile_Idx",       "Tile_Monster_Number", "Tile_Probability", "Tile_Idx",
    "StageTile_BasicLife", "Limit_ControlTime",   "Map_Property"};
inline constexpr std::array<std::string_view, 5> Tile_Property_Columns{"Idx", "Life_Max", "Skill_Idx",
                                                                       "Skill_Power", "Skill_Turn_Max"};
inline constexpr std::string_view Stars_Table_Resource = "Data/Stage_Stars";
inline constexpr std::array<std::string_view, 3> Stage_Stars_Columns{"Stage", "Three_Stars", "Two_Stars"};
// The most turns a threshold may name: far beyond any stage (the bot gives up a stage after 300).
inline constexpr int Max_Star_Turns = 100000;
