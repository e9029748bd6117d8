// The board rules' cost: run detection on a full board, a whole turn's logic without its waits (landing,
// two chain clears, the combo bonus, the dead-line test and the damage step), and a stage's first fill.
#include <benchmark/benchmark.h>

#include "rules/Chain.h"
#include "rules/Fill.h"
#include "rules/Piece.h"
#include "rules/Runs.h"

namespace {

// Every cell filled and no run: the check looks at every start cell of every row and column.
Rules::Board Full_Stable_Board() {
    Rules::Board b;
    const int codes[] = {Rules::Circle, Rules::Triangle, Rules::Square, Rules::Disturb};
    for (int row = 0; row < Rules::Board_Height; ++row)
        for (int col = 0; col < Rules::Board_Width; ++col)
            b.At(row, col) = static_cast<std::uint8_t>(codes[(row / 2 + col) % 4]);
    return b;
}

// Every cell filled, with runs in rows and columns and obstacles beside them.
Rules::Board Full_Board_With_Runs() {
    Rules::Board b = Full_Stable_Board();
    for (int col = 0; col < 5; ++col)
        b.At(12, col) = Rules::Circle;
    for (int row = 6; row < 11; ++row)
        b.At(row, 6) = Rules::Square;
    for (int col = 1; col < 4; ++col)
        b.At(4, col) = Rules::Triangle;
    return b;
}

void Find_Runs_Full_Board(benchmark::State& state) {
    const Rules::Board b = state.range(0) ? Full_Board_With_Runs() : Full_Stable_Board();
    Rules::Check_Result out;
    for (auto _ : state) {
        Rules::Find_Runs(b, 0, out);
        benchmark::DoNotOptimize(out.Runs.Size());
    }
    state.counters["runs"] = out.Runs.Size();
}
BENCHMARK(Find_Runs_Full_Board)->Arg(0)->Arg(1);

// The square lands on two squares: their run clears, the circle above falls between two circles and a
// second run clears in the chain.
Rules::Board Chain_Board() {
    Rules::Board b;
    const char* rows[] = {"T.....C", "C.....T", "T.....C", "C.....T", "TSS.CCT"};
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < Rules::Board_Width; ++col) {
            const char ch = rows[r][col];
            b.At(8 + r, col) = static_cast<std::uint8_t>(ch == 'C'   ? Rules::Circle
                                                         : ch == 'T' ? Rules::Triangle
                                                         : ch == 'S' ? Rules::Square
                                                                     : Rules::Empty);
        }
    return b;
}

void Whole_Turn(benchmark::State& state) {
    const Rules::Board start = Chain_Board();
    Rules::Piece piece;
    piece[1] = Rules::Circle;
    piece[2] = Rules::Triangle;
    piece[4] = Rules::Square;
    {
        Rules::Board b = start;
        const Rules::Turn_Result t = Rules::Play_Turn(b, piece, Rules::Start_Pivot);
        if (t.Clears != 2) state.SkipWithError("the turn's board does not chain twice");
    }
    int life = 0;
    for (auto _ : state) {
        Rules::Board b = start;
        Rules::Turn_Result t = Rules::Play_Turn(b, piece, Rules::Start_Pivot);
        const Rules::Target_Hit hit = Rules::Hit_Target(Rules::Circle, 1000, t.Dealt);
        life = hit.Life;
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(life);
    }
    state.counters["target_life"] = life;
}
BENCHMARK(Whole_Turn);

void Fill_Board(benchmark::State& state) {
    host::Random random(1);
    Rules::Board b;
    const int map = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Rules::Fill_Board(b, map, random);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(Fill_Board)->Arg(0)->Arg(7)->Arg(11);

} // namespace

BENCHMARK_MAIN();
