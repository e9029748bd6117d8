// The first fill of a stage's board (see Fill.h).
//
// The shape test looks left, right and up only, because the cells below and to the right of a cell are
// still empty when it is filled (layout 7 fills row 8 last, but rows 6 and 7 above it are empty). The
// redraw keeps the game's draw order exactly, so a seed gives the same board as the game's own fill.
#include "rules/Fill.h"

namespace Rules {

namespace {

constexpr int W = Board_Width;
constexpr int N = Board_Cells;

// Rows 8 to 12 of every layout, from the stage designers' table.
constexpr std::array<Layout_Rows, Layout_Count> Layouts{{
    {".......", "RRRRRRR", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 0
    {".......", "XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 1
    {".......", "X.X.X.X", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 2
    {".......", "RXRXRXR", "RXRXRXR", "RXRXRXR", "RXRXRXR"}, // 3
    {".......", "RXRXRXR", "XRXRXRX", "RXRXRXR", "XRXRXRX"}, // 4
    {".......", "RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR"}, // 5
    {"XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 6
    {"RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 7
    {".......", ".......", "RRRRRRR", "RRRRRRR", "RRRRRRR"}, // 8
    {".......", ".......", "XXXXXXX", "XXXXXXX", "XXXXXXX"}, // 9
    {".......", ".......", "XRXRXRX", "RXRXRXR", "XRXRXRX"}, // 10
    {"RXRXRXR", "RXRXRXR", "XRXRXRX", "RXRXRXR", "RXRXRXR"}, // 11
    {"XXXXXXX", "RRRRRRR", "XXXXXXX", "RRRRRRR", "RRRRRRR"}, // 12
    {"RRRRRRR", "RRRRRRR", "XXXXXXX", "XXXXXXX", "XXXXXXX"}, // 13
    {".......", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX"}, // 14
    {"XRXRXRX", "RXRXRXR", "XRXRXRX", "RXRXRXR", "XRXRXRX"}, // 15
    {".......", ".......", "XRXRXRX", "RXRXRXR", "XRXRXRX"}, // 16
    {".......", ".......", "RXRXRXR", "RXRXRXR", "RXRXRXR"}, // 17
    {".......", ".......", "RRRRRRR", "XXXXXXX", "RRRRRRR"}, // 18
}};

// Layout 7 fills its row 8 after the rows 10 to 12.
constexpr int Late_Row_Layout = 7;
constexpr int Late_Row = Layout_First_Row;

// Whether `a` may stand at `idx`: the game's three tests, left, right, up, each only if the last passed.
bool Admissible(const Board& b, int idx, int a) {
    const int col = idx % W;
    const int row = idx / W;
    const int top = W * Dead_Line;
    bool ok = true;
    if (col != 0 && idx - 1 > top && b[idx - 1] == a) ok = col != 1 && idx - 2 > top && b[idx - 2] != a;
    if (ok && col != W - 1 && idx + 1 < N && b[idx + 1] == a)
        ok = col != W - 2 && idx + 2 < N && b[idx + 2] != a;
    if (ok && row - 1 > Dead_Line && b[idx - W] == a) ok = row - 2 > Dead_Line && b[idx - 2 * W] != a;
    return ok;
}

} // namespace

const Layout_Rows* Fill_Layout(int map) {
    if (map < 0 || map >= Layout_Count) return nullptr;
    return &Layouts[static_cast<std::size_t>(map)];
}

void Plan_Fill(int map, Fill_Plan& out) {
    out.Random_Cells.Clear();
    out.Obstacles.Clear();
    const Layout_Rows* layout = Fill_Layout(map);
    if (!layout) return;
    auto add_row = [&](int row, bool randoms, bool obstacles) {
        const char* cells = (*layout)[static_cast<std::size_t>(row - Layout_First_Row)];
        for (int col = 0; col < W; ++col) {
            const auto idx = static_cast<std::uint8_t>(Board_Index(row, col));
            if (randoms && cells[col] == 'R') out.Random_Cells.Push(idx);
            if (obstacles && cells[col] == 'X') out.Obstacles.Push(idx);
        }
    };
    const bool late = map == Late_Row_Layout;
    for (int row = Layout_First_Row; row < Board_Height; ++row)
        add_row(row, !(late && row == Late_Row), true);
    if (late) add_row(Late_Row, true, false);
}

int Consecutive_Block_Check(const Board& board, int idx, host::Random& random, int block_type_number) {
    // Codes that can be drawn: 1 up to block_type_number - 1 (at least the one code 1).
    const int drawable = block_type_number > 2 ? block_type_number - 1 : 1;
    int a = random.Range(1, block_type_number);
    std::uint64_t tried = 0; // bit k: code k was drawn after a rejection
    int tried_count = 0;
    auto was_tried = [&](int code) { return code < 64 && (tried >> code & 1u) != 0; };
    while (!Admissible(board, idx, a)) {
        if (tried_count >= drawable) return a; // every shape tried: no admissible one exists
        do
            a = random.Range(1, block_type_number);
        while (was_tried(a));
        if (a < 64) tried |= std::uint64_t{1} << a;
        ++tried_count;
    }
    return a;
}

void Fill_Board(Board& board, int map, host::Random& random, int block_type_number) {
    board = Board{};
    Fill_Plan plan;
    Plan_Fill(map, plan);
    for (int idx : plan.Obstacles)
        board[idx] = Code::Disturb;
    for (int idx : plan.Random_Cells)
        board[idx] =
            static_cast<std::uint8_t>(Consecutive_Block_Check(board, idx, random, block_type_number));
}

} // namespace Rules
