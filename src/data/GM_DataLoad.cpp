// Loading the shipped data, once, when the controller is created: the templates the views copy, then the
// stage table, then the monster table (the stage table is read whole before the monster table starts),
// then the check that every row can be played. The one subtle point: a table that fails keeps the rows
// read before its bad line, but the game never runs with them, since the error stops start-up.
#include "data/GM_DataLoad.h"

#include "data/Table_Check.h"
#include "data/Table_Reader.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"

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

// Reads every row of one table with `fill`, which parses a row's cells into `list`.
// A row past `max_rows` is refused before it is parsed, with `too_many` saying why.
template <class Row, class Fill>
void Read_Table(const host::Resources& resources, std::string_view resource,
                std::span<const std::string_view> columns, std::vector<Row>& list, std::vector<int>& lines,
                std::size_t max_rows, std::string_view too_many, Fill fill) {
    const std::string text = Table_Text_Of(resources, resource);
    list = {};
    lines = {};
    Table_Text table = Split_Table(text);
    for (const Table_Line& line : table.rows) {
        if (list.size() == max_rows)
            throw Table_Error(std::string(resource) + " line " + std::to_string(line.number) + ": row " +
                              std::to_string(max_rows + 1) + " " + std::string(too_many));
        Table_Row_Reader cells(resource, line, columns);
        list.push_back(fill(cells)); // a row that fails half-way is not kept
        lines.push_back(line.number);
    }
    if (table.unread_last_line != 0)
        host::Log::Warning(std::string(resource) + " line " + std::to_string(table.unread_last_line) +
                           ": the last line has no line feed and is not read");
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
    m_Stars_Lines = {};
    std::string error;
    if (!resources.Load_Text(Stars_Table_Resource, &error) && error.empty()) return; // no star table
    Read_Table(
        resources, Stars_Table_Resource, Stage_Stars_Columns, Stage_StarsList, m_Stars_Lines,
        Table_Bounds::Max_Stages,
        "is one too many: the table may hold " + std::to_string(Table_Bounds::Max_Stages) + " stages",
        [this](const Table_Row_Reader& cells) {
            Stage_Stars row;
            row.Stage = cells.Int(0);
            row.Three_Stars = cells.Int(1);
            row.Two_Stars = cells.Int(2);
            const int expected = static_cast<int>(Stage_StarsList.size()) + 1;
            if (row.Stage != expected)
                cells.Fail(0, "is not stage " + std::to_string(expected) + ": one row per stage, in order");
            if (row.Three_Stars < 1 || row.Three_Stars > Max_Star_Turns)
                cells.Fail(1, "is not a number of turns from 1 to " + std::to_string(Max_Star_Turns));
            if (row.Two_Stars < row.Three_Stars || row.Two_Stars > Max_Star_Turns)
                cells.Fail(2,
                           "is not a number of turns from Three_Stars to " + std::to_string(Max_Star_Turns));
            return row;
        });
}

int GM_DataLoad::Stars_For(int stage, int turns) const {
    if (stage < 0 || stage >= static_cast<int>(Stage_StarsList.size())) return 0;
    const Stage_Stars& row = Stage_StarsList[static_cast<std::size_t>(stage)];
    return turns <= row.Three_Stars ? 3 : turns <= row.Two_Stars ? 2 : 1;
}

void GM_DataLoad::AssetDataLoad(const host::Resources& resources) {
    Read_Table(resources, Stage_Table_Resource, Stage_Property_Columns, Stage_PropertyList, m_Stage_Lines,
               Table_Bounds::Max_Stages,
               "is one too many: the table may hold " + std::to_string(Table_Bounds::Max_Stages) + " stages",
               [](const Table_Row_Reader& cells) {
                   Stage_Property row;
                   row.StageTile_Idx = cells.Int(0);
                   row.Tile_Monster_Number = cells.Int(1);
                   row.Tile_Probability = cells.List(2);
                   row.Tile_Idx = cells.List(3);
                   row.StageTile_BasicLife = cells.Int(4);
                   row.Limit_ControlTime = cells.Int(5);
                   row.Map_Property = cells.Int(6);
                   return row;
               });
    Read_Table(resources, Tile_Table_Resource, Tile_Property_Columns, Tile_PropertyList, m_Tile_Lines,
               Table_Bounds::Max_Kinds,
               "is one too many: the board has shapes for " + std::to_string(Table_Bounds::Max_Kinds) +
                   " monster kinds (circle, triangle, square)",
               [](const Table_Row_Reader& cells) {
                   Tile_Property row;
                   row.Idx = cells.Int(0);
                   row.Life_Max = cells.Int(1);
                   row.Skill_Idx = cells.List(2);
                   row.Skill_Power = cells.List(3);
                   row.Skill_Turn_Max = cells.List(4);
                   return row;
               });
}
