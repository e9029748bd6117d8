#pragma once
// The reader of the game's design tables: tab-separated text resources, one row per line.
//
// The rules of the format:
//   - lines end at a line feed; a carriage return just before it is dropped, so CRLF text reads the same;
//   - the first line is a header and is never read, whatever it holds;
//   - the text after the last line feed is never read, so the last row needs its line feed;
//   - a line whose first cell is empty (an empty line, in particular) ends the table: it and everything
//     after it are ignored;
//   - cells are separated by tabs; cells after the table's columns are ignored (a designer's note);
//   - an int cell is a decimal integer with an optional sign, white space around it allowed;
//     a list cell is one or more such integers separated by "/" (5/12/40), never empty.
// A cell that breaks a rule is a Table_Error that names the resource, the line, the column and the text:
//   Data/Stage_Property line 12, column 3 (Tile_Probability): '5/' is not a list of integers
// Lines and columns are counted from 1, as an editor shows them; the header is line 1.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class Table_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Table_Line {
    int number = 0; // counted from 1; the header is line 1
    std::vector<std::string_view> cells;
};

struct Table_Text {
    std::vector<Table_Line> rows; // views into the text that was split
    // The line that holds text after the last line feed, which is not read; 0 when there is none.
    int unread_last_line = 0;
};

// The rows of a table's text by the rules above. Nothing is parsed yet.
Table_Text Split_Table(std::string_view text);

// "<resource> line <n>, column <c> (<name>): '<text>' <problem>"; control characters in the text are
// shown as \xNN.
std::string Table_Message(std::string_view resource, int line, std::size_t column,
                          std::string_view column_name, std::string_view text, std::string_view problem);

// One row being read: its cells by column (from 0), parsed or refused with a Table_Error.
class Table_Row_Reader {
public:
    // Throws when the line has fewer cells than there are columns.
    Table_Row_Reader(std::string_view resource, const Table_Line& line,
                     std::span<const std::string_view> column_names);

    int Int(std::size_t column) const;
    std::vector<int> List(std::size_t column) const;
    // The Table_Error of a cell; also for one that reads well but means nothing the table allows.
    [[noreturn]] void Fail(std::size_t column, std::string_view problem) const;

private:
    std::string_view m_Resource;
    const Table_Line& m_Line;
    std::span<const std::string_view> m_Names;
};

// A decimal integer with an optional sign and white space around it, in the range of a 32-bit int.
bool Parse_Table_Int(std::string_view text, int& out);
