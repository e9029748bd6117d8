// Piece steps, turns and guides (see Piece.h).
//
// A sideways step is refused only when a filled piece column would leave the board; after a turn the
// piece takes at most one step back from an edge. The guides are looked for from the bottom row up, for
// the lower piece cells first, so two cells in one column get two guides stacked one above the other.
#include "rules/Piece.h"

#include <algorithm>

namespace Rules {

namespace {

constexpr int W = Board_Width;
constexpr int PW = Piece::Width;

// Whether any cell of piece columns `first` to `last` is filled.
bool Columns_Filled(const Piece& piece, int first, int last) {
    for (int c = std::max(first, 0); c <= std::min(last, PW - 1); ++c)
        for (int r = 0; r < Piece::Height; ++r)
            if (piece.At(r, c) != Code::Empty) return true;
    return false;
}

bool Is_Empty(const Piece& piece) {
    return !Columns_Filled(piece, 0, PW - 1);
}

} // namespace

Piece Piece_From_Preview(const Preview& next) {
    Piece p;
    p[1] = next[0];
    p[2] = next[1];
    p[4] = next[2];
    return p;
}

bool Can_Step(const Piece& piece, int pivot, Side side) {
    if (side == Side::Right) {
        if (pivot + PW <= W - 1) return true;
        const int n = pivot + PW - (W - 1); // piece columns that would stand beyond the last column
        return !Columns_Filled(piece, PW - n, PW - 1);
    }
    if (pivot > 0) return true;
    const int n = 1 - pivot; // piece columns that would stand left of column 0
    return !Columns_Filled(piece, 0, n - 1);
}

Piece Rotate(const Piece& piece) {
    Piece turned;
    for (int i = 0; i < Piece::Size; ++i)
        turned[(2 + 3 * i) % 10] = piece[i];
    return turned;
}

Push Rotation_Push(const Piece& turned, int pivot) {
    if (pivot < 0 && Columns_Filled(turned, 0, 0)) return Push::Right;
    if (pivot + PW > W && Columns_Filled(turned, PW - 1, PW - 1)) return Push::Left;
    return Push::None;
}

int Turn_Piece(Piece& piece, int pivot) {
    piece = Rotate(piece);
    switch (Rotation_Push(piece, pivot)) {
    case Push::Right:
        return Can_Step(piece, pivot, Side::Right) ? pivot + 1 : pivot;
    case Push::Left:
        return Can_Step(piece, pivot, Side::Left) ? pivot - 1 : pivot;
    case Push::None:
        break;
    }
    return pivot;
}

void Find_Guides(const Board& board, const Piece& piece, int pivot, Guide_List& out) {
    out.Clear();
    std::array<bool, Board_Cells> guided{};
    for (int i = Piece::Size - 1; i >= 0; --i) {
        const int code = piece[i];
        const int col = pivot + i % PW;
        if (code == Code::Empty || col < 0 || col >= W) continue;
        for (int row = Board_Height - 1; row >= Dead_Line; --row) {
            const int idx = Board_Index(row, col);
            if (board[idx] != Code::Empty || guided[static_cast<std::size_t>(idx)]) continue;
            guided[static_cast<std::size_t>(idx)] = true;
            out.Push({i, idx, code});
            break;
        }
    }
}

void Placements(const Piece& start, int start_pivot, Placement_List& out) {
    out.Clear();
    if (Is_Empty(start)) {
        out.Push({start, start_pivot, 0});
        return;
    }
    Piece piece = start;
    int pivot = start_pivot;
    for (int turns = 0; turns < 4; ++turns) {
        if (turns > 0) pivot = Turn_Piece(piece, pivot);
        int lo = pivot;
        while (Can_Step(piece, lo, Side::Left))
            --lo;
        int hi = pivot;
        while (Can_Step(piece, hi, Side::Right))
            ++hi;
        for (int p = lo; p <= hi; ++p)
            out.Push({piece, p, turns});
    }
}

} // namespace Rules
