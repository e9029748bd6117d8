// Reading the two tables from their text: the stage table is read whole before the monster table starts
// (the loader reads them in that order). The one subtle point: a table that fails keeps the rows read
// before its bad line, but the game never runs with them, since the error stops start-up.
#include "rules/Tables.h"

#include <span>
#include <string>

#include "base/Log.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

namespace {

// Reads every row of one table with `fill`, which parses a row's cells into `list`.
// A row past `max_rows` is refused before it is parsed, with `too_many` saying why.
template <class Row, class Fill>
void Read_Table(std::string_view text, std::string_view resource, std::span<const std::string_view> columns,
                std::vector<Row>& list, std::vector<int>& lines, std::size_t max_rows,
                std::string_view too_many, Fill fill) {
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

void Game_Tables::Read_Stage_Table(std::string_view text) {
    Read_Table(text, Stage_Table_Resource, Stage_Property_Columns, Stage_PropertyList, m_Stage_Lines,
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
}

void Game_Tables::Read_Tile_Table(std::string_view text) {
    Read_Table(text, Tile_Table_Resource, Tile_Property_Columns, Tile_PropertyList, m_Tile_Lines,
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
