#pragma once
// Boards, pieces and previews drawn as text, so that a test shows the board it is about.
//
//     Rules::Board b = Board_From_Text({
//         "C C . . . . .",
//         "C T S . X . .",   // the last row given is the bottom row (12)
//     });
//
// One character per cell: C circle, T triangle, S square, X obstacle, . empty; spaces are ignored. Rows
// run from the top; when fewer rows than the grid's height are given they are its bottom rows and the
// rows above them are empty. A malformed drawing throws std::invalid_argument naming the row, which
// fails the test that drew it. Grids print as the same drawing (Grid_To_Text, and in gtest messages).
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Board_Codes.h"

inline int Cell_Code(char ch) {
    switch (ch) {
    case '.':
        return Rules::Code::Empty;
    case 'C':
        return Rules::Code::Circle;
    case 'T':
        return Rules::Code::Triangle;
    case 'S':
        return Rules::Code::Square;
    case 'X':
        return Rules::Code::Disturb;
    default:
        return -1;
    }
}

inline char Cell_Char(int code) {
    constexpr std::string_view chars = ".CTSX";
    return code >= 0 && code < static_cast<int>(chars.size()) ? chars[static_cast<std::size_t>(code)] : '?';
}

template <typename G, typename Rows>
G Grid_From_Rows(const Rows& rows) {
    if (rows.size() > static_cast<std::size_t>(G::Height))
        throw std::invalid_argument("drawing has " + std::to_string(rows.size()) + " rows, the grid " +
                                    std::to_string(G::Height));
    G g;
    int row = G::Height - static_cast<int>(rows.size());
    for (std::string_view text : rows) {
        int col = 0;
        for (char ch : text) {
            if (ch == ' ') continue;
            const int code = Cell_Code(ch);
            if (code < 0 || col >= G::Width)
                throw std::invalid_argument("row " + std::to_string(row) + " \"" + std::string(text) +
                                            "\": " +
                                            (code < 0 ? "unknown cell '" + std::string(1, ch) + "'"
                                                      : "more than " + std::to_string(G::Width) + " cells"));
            g.At(row, col++) = static_cast<std::uint8_t>(code);
        }
        if (col != G::Width)
            throw std::invalid_argument("row " + std::to_string(row) + " \"" + std::string(text) + "\": " +
                                        std::to_string(col) + " cells, not " + std::to_string(G::Width));
        ++row;
    }
    return g;
}

template <typename G>
G Grid_From_Text(std::initializer_list<std::string_view> rows) {
    return Grid_From_Rows<G>(rows);
}
// The same from rows kept in a table of cases (an initializer_list member would not outlive the table's
// initialisation).
template <typename G>
G Grid_From_Text(const std::vector<std::string>& rows) {
    return Grid_From_Rows<G>(rows);
}

inline Rules::Board Board_From_Text(std::initializer_list<std::string_view> rows) {
    return Grid_From_Text<Rules::Board>(rows);
}
inline Rules::Piece Piece_From_Text(std::initializer_list<std::string_view> rows) {
    return Grid_From_Text<Rules::Piece>(rows);
}
inline Rules::Preview Preview_From_Text(std::initializer_list<std::string_view> rows) {
    return Grid_From_Text<Rules::Preview>(rows);
}

// The drawing of a grid: one line per row from the top, cells separated by spaces, rows by "\n".
template <int W, int H>
std::string Grid_To_Text(const Rules::Grid<W, H>& g) {
    std::string s;
    for (int row = 0; row < H; ++row) {
        if (row > 0) s += '\n';
        for (int col = 0; col < W; ++col) {
            if (col > 0) s += ' ';
            s += Cell_Char(g.At(row, col));
        }
    }
    return s;
}

namespace Rules {
// gtest prints a grid that fails a comparison as its drawing.
template <int W, int H>
void PrintTo(const Grid<W, H>& g, std::ostream* os) {
    *os << "\n" << Grid_To_Text(g) << "\n";
}
} // namespace Rules
