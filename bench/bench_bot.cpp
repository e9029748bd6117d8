// The bot's search: placements played and scored per second while it chooses moves on boards of real
// play. The boards come from the stage layouts after a few moves of the bot itself, with two monsters to
// aim at; Arg(0) chooses without the look-ahead, Arg(1) with it (the bot's own setting).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/bot/Bot_Player.h"
#include "app/bot/Soak.h"
#include "base/Random.h"
#include "game/bot/Planner.h"
#include "platform/Resources.h"
#include "rules/Chain.h"
#include "rules/Fill.h"

namespace {

Rules::Piece Random_Piece(host::Random& random) {
    Rules::Preview next;
    for (int i = 0; i < 3; ++i)
        next[i] = static_cast<std::uint8_t>(random.Range(1, 4));
    return Rules::Piece_From_Preview(next);
}

std::vector<Bot::Situation> Situations() {
    std::vector<Bot::Situation> out;
    host::Random random(7);
    for (int map = 0; map < Rules::Layout_Count; ++map) {
        Bot::Situation s;
        Rules::Fill_Board(s.Board, map, random);
        s.Monsters[0] = {Rules::Circle, 200};
        s.Monsters[1] = {Rules::Square, 200};
        for (int move = 0; move < 8; ++move) {
            s.Piece = Random_Piece(random);
            s.Next = Random_Piece(random);
            s.Has_Next = true;
            out.push_back(s);
            const Bot::Plan plan = Bot::Choose(s, Bot::Weights{}, false);
            Rules::Placement_List list;
            Rules::Placements(s.Piece, s.Pivot, list);
            for (const Rules::Placement& p : list)
                if (p.Turns == plan.Turns && p.Pivot == plan.Pivot)
                    Rules::Play_Turn(s.Board, p.Cells, p.Pivot);
            if (Rules::Dead_Zone_Filled(s.Board)) break;
        }
    }
    return out;
}

void Choose_Move(benchmark::State& state) {
    const std::vector<Bot::Situation> situations = Situations();
    const bool look_ahead = state.range(0) != 0;
    std::size_t i = 0;
    std::int64_t evaluated = 0;
    for (auto _ : state) {
        const Bot::Plan plan = Bot::Choose(situations[i], Bot::Weights{}, look_ahead);
        evaluated += plan.Evaluated;
        benchmark::DoNotOptimize(plan);
        i = (i + 1) % situations.size();
    }
    state.counters["placements_per_s"] =
        benchmark::Counter(static_cast<double>(evaluated), benchmark::Counter::kIsRate);
    state.counters["placements_per_move"] =
        benchmark::Counter(static_cast<double>(evaluated) / static_cast<double>(state.iterations()));
}
BENCHMARK(Choose_Move)->Arg(0)->Arg(1);

// The bot at the controls of the whole headless game, every wait played out: turns per second of one
// worker, as the soak plays them (from stage to stage, as a player goes).
void Bot_Turns(benchmark::State& state) {
    Bot::Player player(host::Resources::Find_Asset_Root(nullptr), 1);
    std::int64_t turns = 0;
    for (auto _ : state) {
        const Bot::Soak_Result r = Bot::Soak(player, 200, nullptr);
        turns += r.Turns;
    }
    state.counters["turns_per_s"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(Bot_Turns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
