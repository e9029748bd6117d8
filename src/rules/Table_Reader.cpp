/*
 * Cuts a table's text into rows of cells and turns cells into integers, or into errors that name
 * the place. Split_Table only cuts; a Table_Row_Reader is then built for each row, checks that it
 * has enough cells, and parses them on request. Cells are views, so the text must outlive the
 * Table_Text, and the Table_Line must outlive its reader. Int and List both rest on Parse_Int and
 * report a bad cell through Fail.
 */
#include "rules/Table_Reader.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr std::string_view White_Space = " \t\n\v\f\r";

// A blank text gives an empty view; this is settled before e is used, as npos would spoil the
// length. The end is inclusive, hence the + 1: for " 12 " b is 1, e is 2 and the length 2.
std::string_view Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(White_Space);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(White_Space);
    return s.substr(b, e - b + 1);
}

// Gives one piece more than there are separators, so never an empty vector: "5/" becomes "5" and
// "". Callers may therefore read piece 0 without a check.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

std::string Shown(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Needed where char is signed: bytes from 0x80 up would be negative, count as control
        // characters and index `hex` out of range.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

enum class Int_Parse { Ok, Not_A_Number, Out_Of_Range };

// Writes `out` only on Ok. The sign is taken off by hand because from_chars accepts no plus, and
// the digit test then refuses "+-5" and "- 5".
Int_Parse Parse_Int(std::string_view text, int& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return Int_Parse::Not_A_Number;
    for (char c : text)
        if (c < '0' || c > '9') return Int_Parse::Not_A_Number;
    std::uint64_t magnitude = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A negative number may be one larger in size: -2147483648 is accepted, 2147483648 is not. A
    // number too long even for 64 bits is caught by `ec`.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (ec != std::errc() || magnitude > limit) return Int_Parse::Out_Of_Range;
    // Negated in 64 bits, since 2147483648 does not fit an int before its sign is put back.
    out = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    return Int_Parse::Ok;
}

} // namespace

Table_Text Split_Table(std::string_view text) {
    Table_Text table;
    std::vector<std::string_view> lines = Split(text, '\n');
    // Piece 0 is the header; the last piece follows the last line feed (or is the whole text) and is
    // never read.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Table_Line row{static_cast<int>(i) + 1, Split(line, '\t')};
        // The cell is not trimmed, so one holding a single space does not end the table. Returning
        // here leaves unread_last_line at 0, whatever follows.
        if (row.cells[0].empty()) return table;
        table.rows.push_back(std::move(row));
    }
    if (lines.size() >= 2 && !Trim(lines.back()).empty())
        table.unread_last_line = static_cast<int>(lines.size());
    return table;
}

std::string Table_Message(std::string_view resource, int line, std::size_t column,
                          std::string_view column_name, std::string_view text, std::string_view problem) {
    std::string m(resource);
    m += " line " + std::to_string(line) + ", column " + std::to_string(column + 1) + " (";
    m += column_name;
    m += "): '" + Shown(text) + "' ";
    m += problem;
    return m;
}

bool Parse_Table_Int(std::string_view text, int& out) {
    return Parse_Int(text, out) == Int_Parse::Ok;
}

Table_Row_Reader::Table_Row_Reader(std::string_view resource, const Table_Line& line,
                                   std::span<const std::string_view> column_names)
    : m_Resource(resource), m_Line(line), m_Names(column_names) {
    // The number of cells present is also the index of the first missing column: with 5 cells of
    // 7, column 6 is named.
    if (line.cells.size() < column_names.size()) {
        std::size_t missing = line.cells.size();
        throw Table_Error(std::string(resource) + " line " + std::to_string(line.number) + ", column " +
                          std::to_string(missing + 1) + " (" + std::string(column_names[missing]) +
                          "): missing, the row has " + std::to_string(line.cells.size()) + " of " +
                          std::to_string(column_names.size()) + " cells");
    }
}

void Table_Row_Reader::Fail(std::size_t column, std::string_view problem) const {
    throw Table_Error(
        Table_Message(m_Resource, m_Line.number, column, m_Names[column], m_Line.cells[column], problem));
}

int Table_Row_Reader::Int(std::size_t column) const {
    int value = 0;
    switch (Parse_Int(m_Line.cells[column], value)) {
    case Int_Parse::Ok:
        break;
    case Int_Parse::Not_A_Number:
        // Fail never returns, so control cannot run on into the next case.
        Fail(column, "is not an integer");
    case Int_Parse::Out_Of_Range:
        Fail(column, "is out of the range of a 32-bit integer");
    }
    return value;
}

std::vector<int> Table_Row_Reader::List(std::size_t column) const {
    std::vector<int> values;
    // An empty cell still gives one empty piece, which is refused, so a returned list has at least
    // one entry.
    for (std::string_view piece : Split(m_Line.cells[column], '/')) {
        int value = 0;
        if (!Parse_Table_Int(piece, value)) Fail(column, "is not a list of integers");
        values.push_back(value);
    }
    return values;
}
