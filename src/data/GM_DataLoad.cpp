// Loading the shipped data, once, when the controller is created: the templates the views copy, then the
// stage table, then the monster table (rules/Tables.h reads their text), then the check that every row can
// be played, then the star table. A table's resource that is missing or not text is a Table_Error naming
// it, but for the star table, which a game may go without.
#include "data/GM_DataLoad.h"

#include "base/Log.h"
#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

namespace {

std::string Table_Text_Of(const host::Resources& resources, std::string_view resource) {
    std::string error;
    std::optional<std::string> text = resources.Load_Text(resource, &error);
    if (!text && !error.empty()) throw Table_Error(std::string(resource) + ": " + error);
    if (!text)
        throw Table_Error(std::string(resource) + ": the table is missing (no file " +
                          resources.Text_Path(resource).string() + ")");
    if (text->find('\0') != std::string::npos)
        throw Table_Error(std::string(resource) + ": the table is not text (it holds NUL bytes)");
    return std::move(*text);
}

} // namespace

void GM_DataLoad::Dataload(const host::Resources& resources) {
    BlockList = resources.List_Folder("Block");
    Text_All = resources.Has_Template("Text/Text") ? "Text/Text" : "";
    EffectList = resources.Has_Template("Effect/Effect") ? "Effect/Effect" : "";
    // Null when the resources hold none, which loading allows (the views then find nothing to show).
    spine_Block_Anim = resources.Get_Object<host::Skeleton_Data>("Anim/Block");
    spine_Tile_Anim = resources.Get_Object<host::Skeleton_Data>("Anim/Tile");
    AssetDataLoad(resources);
    Check_Playable(*this);
    StarsLoad(resources);
}

void GM_DataLoad::StarsLoad(const host::Resources& resources) {
    Stage_StarsList = {};
    std::string error;
    if (!resources.Load_Text(Stars_Table_Resource, &error) && error.empty()) return; // no star table
    const std::string text = Table_Text_Of(resources, Stars_Table_Resource);
    const Table_Text table = Split_Table(text);
    for (const Table_Line& line : table.rows) {
        Table_Row_Reader cells(Stars_Table_Resource, line, Stage_Stars_Columns);
        const int expected = static_cast<int>(Stage_StarsList.size()) + 1;
        if (expected > Table_Bounds::Max_Stages)
            cells.Fail(0, "is one stage too many: the table may hold " +
                              std::to_string(Table_Bounds::Max_Stages));
        Stage_Stars row;
        row.Stage = cells.Int(0);
        row.Three_Stars = cells.Int(1);
        row.Two_Stars = cells.Int(2);
        if (row.Stage != expected)
            cells.Fail(0, "is not stage " + std::to_string(expected) + ": one row per stage, in order");
        if (row.Three_Stars < 1 || row.Three_Stars > Max_Star_Turns)
            cells.Fail(1, "is not a number of turns from 1 to " + std::to_string(Max_Star_Turns));
        if (row.Two_Stars < row.Three_Stars || row.Two_Stars > Max_Star_Turns)
            cells.Fail(2, "is not a number of turns from Three_Stars to " + std::to_string(Max_Star_Turns));
        Stage_StarsList.push_back(row);
    }
    if (table.unread_last_line != 0)
        host::Log::Warning(std::string(Stars_Table_Resource) + " line " +
                           std::to_string(table.unread_last_line) +
                           ": the last line has no line feed and is not read");
}

int GM_DataLoad::Stars_For(int stage, int turns) const {
    if (stage < 0 || stage >= static_cast<int>(Stage_StarsList.size())) return 0;
    const Stage_Stars& row = Stage_StarsList[static_cast<std::size_t>(stage)];
    return turns <= row.Three_Stars ? 3 : turns <= row.Two_Stars ? 2 : 1;
}

void GM_DataLoad::AssetDataLoad(const host::Resources& resources) {
    Read_Stage_Table(Table_Text_Of(resources, Stage_Table_Resource));
    Read_Tile_Table(Table_Text_Of(resources, Tile_Table_Resource));
}
