#pragma once
// The game's shipped data: the stage table and the monster table (rules/Tables.h: the rows, read from the
// resources' text here), and the templates and animation data that the views copy. The program makes one
// loader at start-up and hands it to the controller, which fills it once when it is created (Dataload);
// everything else reads it for the rest of the run. Tests make their own.
#include <memory>
#include <string>
#include <vector>

#include "rules/Tables.h"

namespace host {
class Resources;
struct Skeleton_Data;
} // namespace host

class GM_DataLoad : public Game_Tables {
public:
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
    // (rules/Table_Check.h). A missing template or animation is not an error here; a bad or unplayable
    // table throws a Table_Error (rules/Table_Reader.h).
    void Dataload(const host::Resources& resources);
    // Both tables by the rules of the format, the stage table first. A table that fails keeps the rows
    // read before the bad line; when the stage table fails the monster table is not read.
    void AssetDataLoad(const host::Resources& resources);
};
