#pragma once
// The game's shipped data: the stage table and the monster table (rules/Tables.h: the rows, read from the
// resources' text here), the star table (what a won stage is worth: no rule of play, so it lives here),
// and the templates and animation data that the views copy. The program makes one loader at start-up and
// hands it to the controller, which fills it once when it is created (Dataload); everything else reads it
// for the rest of the run. Tests make their own.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Tables.h"

namespace host {
class Resources;
struct Skeleton_Data;
} // namespace host

inline constexpr std::string_view Stars_Table_Resource = "Data/Stage_Stars";
inline constexpr std::array<std::string_view, 3> Stage_Stars_Columns{"Stage", "Three_Stars", "Two_Stars"};
// The most turns a threshold may name: far beyond any stage (the bot gives up a stage after 300).
inline constexpr int Max_Star_Turns = 100000;

class GM_DataLoad : public Game_Tables {
public:
    // The stars a win of a stage earns, by the turns (pieces dropped) it took: a row of "Data/Stage_Stars",
    // kept apart from the stage table, whose columns stay. Row n (from 0) is stage n. Every win earns one
    // star; Two_Stars turns or fewer earn two, Three_Stars or fewer three (Three_Stars <= Two_Stars).
    struct Stage_Stars {
        int Stage = 0; // the stage's number, from 1, as the row's first cell says
        int Three_Stars = 0;
        int Two_Stars = 0;
    };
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
    // (rules/Table_Check.h), then the star table. A missing template or animation is not an error here; a
    // bad or unplayable table throws a Table_Error (rules/Table_Reader.h).
    void Dataload(const host::Resources& resources);
    // Both tables by the rules of the format, the stage table first. A table that fails keeps the rows
    // read before the bad line; when the stage table fails the monster table is not read.
    void AssetDataLoad(const host::Resources& resources);
    // The star table, when there is one; a row the format refuses, a row too many, a stage out of order
    // or thresholds out of order throw a Table_Error naming the line and the column.
    void StarsLoad(const host::Resources& resources);
    // The stars a win of stage `stage` (from 0) in `turns` turns earns: 1 to 3, 0 when the stage has no
    // row.
    int Stars_For(int stage, int turns) const;
};
