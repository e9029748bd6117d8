#pragma once
// The board, the falling piece and the preview as plain grids of cell codes.
//
// The rules (runs, clearing and collapse, landing, piece turns, the first fill, a whole turn) work on
// these grids only; the controller keeps one code per cell record and re-skins the views from what the
// rules return. Every grid is stored row by row, row 0 at the top: index = row × width + column.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Rules {

// Cell codes. Only the three shapes form runs; obstacles fall and clear beside runs.
enum Code : std::uint8_t {
    Empty = 0,    // "Box"
    Circle = 1,   // "Circle"
    Triangle = 2, // "Triangle"
    Square = 3,   // "Square"
    Disturb = 4,  // "Disturb", an obstacle
};

constexpr bool Is_Shape(int code) {
    return code >= Circle && code <= Square;
}

template <int W, int H>
struct Grid {
    static constexpr int Width = W;
    static constexpr int Height = H;
    static constexpr int Size = W * H;

    std::array<std::uint8_t, Size> Cells{};

    constexpr std::uint8_t& operator[](int idx) { return Cells[static_cast<std::size_t>(idx)]; }
    constexpr std::uint8_t operator[](int idx) const { return Cells[static_cast<std::size_t>(idx)]; }
    constexpr std::uint8_t& At(int row, int column) { return (*this)[row * W + column]; }
    constexpr std::uint8_t At(int row, int column) const { return (*this)[row * W + column]; }
    constexpr bool operator==(const Grid&) const = default;
};

// The board: 7 columns × 13 rows. Rows 0 to Dead_Line − 1 are the dead zone, which must be empty when a
// turn ends.
using Board = Grid<7, 13>;
constexpr int Board_Width = Board::Width;
constexpr int Board_Height = Board::Height;
constexpr int Board_Cells = Board::Size;
constexpr int Dead_Line = 3;

// The falling piece: 3 × 3. Its column 0 stands over board column `pivot` (the match's Pivot), and piece
// row r over board row r.
using Piece = Grid<3, 3>;
// The preview: 2 columns × 3 rows; the next piece occupies its cells 0, 1 and 2.
using Preview = Grid<2, 3>;

constexpr int Board_Index(int row, int column) {
    return row * Board_Width + column;
}
constexpr int Board_Row(int idx) {
    return idx / Board_Width;
}
constexpr int Board_Column(int idx) {
    return idx % Board_Width;
}

// A list with its room reserved inside the object: the rules fill these in the hot path of the bot and
// the benchmarks, where an allocation per call would cost more than the rule itself. Each capacity is
// the most the rule can ever produce (argued where the list is declared); Push past it is a defect.
template <typename T, int N>
class Fixed_List {
public:
    static constexpr int Capacity = N;

    void Push(const T& v) {
        // A full list means a capacity argument is wrong: stop rather than write past the end.
        if (m_Size >= N) std::abort();
        m_Items[static_cast<std::size_t>(m_Size++)] = v;
    }
    void Clear() { m_Size = 0; }
    int Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    const T& operator[](int i) const { return m_Items[static_cast<std::size_t>(i)]; }
    T& operator[](int i) { return m_Items[static_cast<std::size_t>(i)]; }
    const T* begin() const { return m_Items.data(); }
    const T* end() const { return m_Items.data() + m_Size; }
    const T& Back() const { return m_Items[static_cast<std::size_t>(m_Size - 1)]; }

    // Equal when the meaningful items are.
    bool operator==(const Fixed_List& o) const {
        if (m_Size != o.m_Size) return false;
        for (int i = 0; i < m_Size; ++i)
            if (!(m_Items[static_cast<std::size_t>(i)] == o.m_Items[static_cast<std::size_t>(i)]))
                return false;
        return true;
    }

private:
    std::array<T, N> m_Items; // only the first m_Size are meaningful
    int m_Size = 0;
};

} // namespace Rules
