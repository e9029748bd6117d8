// The bot's search (see Planner.h). One pass plays every placement of the piece on a copy of the board
// and keeps, per placement, the turn's reward and the board it leaves; the look-ahead then replays the
// preview's piece on the boards of the best few. Nothing here allocates: the boards and lists live on
// the stack, as they do in the rules.
#include "game/bot/Planner.h"

#include <algorithm>
#include <cstdlib>

#include "rules/Chain.h"

namespace Bot {

namespace {

using Rules::Board;
using Rules::Board_Height;
using Rules::Board_Width;

int Alive_Count(const std::array<Monster, 3>& monsters) {
    int n = 0;
    for (const Monster& m : monsters)
        if (m.Life > 0) ++n;
    return n;
}

// The damage a monster of `type` takes from `dealt`: its own shape counts double.
int Damage_To(const Rules::Shape_Damage& dealt, int type) {
    Rules::Shape_Damage account = dealt;
    return Rules::Hit_Target(type, 1 << 30, account).Damage;
}

// The lowest living slot: where the game moves the target after a kill.
int First_Alive(const std::array<Monster, 3>& monsters, int fallback) {
    for (int i = 0; i < static_cast<int>(monsters.size()); ++i)
        if (monsters[static_cast<std::size_t>(i)].Life > 0) return i;
    return fallback;
}

constexpr double Unexplored = 1e7;

struct Outcome {
    Board After;
    std::array<Monster, 3> Monsters{};
    int Target = 0; // the target once the turn is over
    int Aim = 0;    // the target chosen for the turn
    int Damage = 0;
    double Reward = 0;
    double Score = 0; // Reward plus the board's score, or a loss or a win
    bool Lost = false;
    bool Won = false;
};

Outcome Play(const Board& board, const Rules::Piece& piece, int pivot, const std::array<Monster, 3>& monsters,
             int target, const Weights& w) {
    Outcome o;
    o.After = board;
    const Rules::Turn_Result t = Rules::Play_Turn(o.After, piece, pivot);
    o.Monsters = monsters;
    o.Lost = t.Lost;
    if (o.Lost) {
        o.Score = w.Loss;
        o.Aim = o.Target = target;
        return o;
    }
    o.Aim = Best_Target(t.Dealt, monsters, target, w);
    o.Reward = Turn_Reward(t.Dealt, o.Monsters, o.Aim, w, &o.Damage);
    o.Target = o.Monsters[static_cast<std::size_t>(o.Aim)].Life > 0 ? o.Aim : First_Alive(o.Monsters, o.Aim);
    o.Won = Alive_Count(monsters) > 0 && Alive_Count(o.Monsters) == 0;
    // A win's reward already holds the Win weight; the board it leaves no longer matters.
    o.Score = o.Won ? o.Reward : o.Reward + Board_Score(o.After, w);
    return o;
}

} // namespace

double Board_Score(const Board& board, const Weights& w) {
    double score = 0;
    int prev_height = -1;
    for (int c = 0; c < Board_Width; ++c) {
        // Cells rest packed: the column is filled from its first filled row down to the bottom.
        int row = 0;
        while (row < Board_Height && board.At(row, c) == Rules::Code::Empty)
            ++row;
        const int height = Board_Height - row;
        score += w.Height * height * height;
        if (height > w.Danger_Height) score += w.Danger * (height - w.Danger_Height);
        if (prev_height >= 0) score += w.Bumps * std::abs(height - prev_height);
        prev_height = height;
        int shapes_above = 0;
        for (int r = row; r < Board_Height; ++r) {
            const int code = board.At(r, c);
            if (code == Rules::Code::Disturb) {
                score += w.Obstacle + w.Buried * shapes_above;
            } else if (Rules::Is_Shape(code)) {
                ++shapes_above;
                if (r + 1 < Board_Height && board.At(r + 1, c) == code) score += w.Pair;
                if (c + 1 < Board_Width && board.At(r, c + 1) == code) score += w.Pair;
            }
        }
    }
    return score;
}

double Turn_Reward(const Rules::Shape_Damage& dealt, std::array<Monster, 3>& monsters, int target,
                   const Weights& w, int* damage) {
    Monster& m = monsters[static_cast<std::size_t>(target)];
    const int before = Alive_Count(monsters);
    const int d = m.Life > 0 ? Damage_To(dealt, m.Type) : 0;
    if (damage) *damage = d;
    if (d == 0) return 0;
    const int taken = std::min(d, m.Life);
    m.Life -= taken;
    double reward = w.Damage * taken;
    if (m.Life == 0) reward += before == 1 ? w.Win : w.Kill;
    return reward;
}

int Best_Target(const Rules::Shape_Damage& dealt, const std::array<Monster, 3>& monsters, int current,
                const Weights& w) {
    if (dealt.Total() == 0) return current;
    int best = current;
    double best_reward = -1;
    int best_life = 0;
    for (int i = 0; i < static_cast<int>(monsters.size()); ++i) {
        if (monsters[static_cast<std::size_t>(i)].Life <= 0) continue;
        std::array<Monster, 3> copy = monsters;
        const double r = Turn_Reward(dealt, copy, i, w);
        const int life = copy[static_cast<std::size_t>(i)].Life;
        // A finished monster is worth more than damage spread: a higher reward wins, and on a tie the
        // monster left with less life, so that the next turn can finish it.
        if (r > best_reward || (r == best_reward && life < best_life)) {
            best = i;
            best_reward = r;
            best_life = life;
        }
    }
    return best;
}

Plan Choose(const Situation& s, const Weights& w, bool look_ahead, int rank) {
    Rules::Placement_List list;
    Rules::Placements(s.Piece, s.Pivot, list);
    std::array<Outcome, Rules::Placement_List::Capacity> outcomes;
    std::array<double, Rules::Placement_List::Capacity> value{};
    Plan plan;
    for (int i = 0; i < list.Size(); ++i) {
        const Rules::Placement& p = list[i];
        outcomes[static_cast<std::size_t>(i)] = Play(s.Board, p.Cells, p.Pivot, s.Monsters, s.Target, w);
        value[static_cast<std::size_t>(i)] = outcomes[static_cast<std::size_t>(i)].Score;
    }
    plan.Evaluated = list.Size();

    // The moves that keep the dead zone empty, best first by their value now (ties in the order of
    // Placements); the count of them in `n`.
    std::array<int, Rules::Placement_List::Capacity> order{};
    int n = 0;
    const auto Order_Safe_Moves = [&] {
        n = 0;
        for (int i = 0; i < list.Size(); ++i)
            if (!outcomes[static_cast<std::size_t>(i)].Lost) order[static_cast<std::size_t>(n++)] = i;
        std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) {
            return value[static_cast<std::size_t>(a)] > value[static_cast<std::size_t>(b)];
        });
    };

    // The look-ahead: the best first moves that neither win nor lose, each with the preview's best reply.
    bool won = false;
    for (int i = 0; i < list.Size(); ++i)
        won = won || outcomes[static_cast<std::size_t>(i)].Won;
    if (look_ahead && s.Has_Next && !won && w.Beam > 0) {
        Order_Safe_Moves();
        const int beam = std::min(n, w.Beam);
        Rules::Placement_List replies;
        for (int k = 0; k < beam; ++k) {
            const Outcome& first = outcomes[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
            Rules::Placements(s.Next, Rules::Start_Pivot, replies);
            double best = w.Loss;
            for (const Rules::Placement& r : replies) {
                const Outcome second = Play(first.After, r.Cells, r.Pivot, first.Monsters, first.Target, w);
                best = std::max(best, second.Score);
            }
            plan.Evaluated += replies.Size();
            value[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] =
                first.Reward + w.Second * best + (1 - w.Second) * Board_Score(first.After, w);
        }
        // Moves outside the beam keep their order but come after every move whose reply was found,
        // unless all of those lead to a loss.
        for (int k = beam; k < n; ++k)
            value[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] -= Unexplored;
    }

    int best = 0;
    for (int i = 1; i < list.Size(); ++i)
        if (value[static_cast<std::size_t>(i)] > value[static_cast<std::size_t>(best)]) best = i;
    if (rank > 0 && !outcomes[static_cast<std::size_t>(best)].Lost) {
        // A slip: the rank-th best of the moves that keep the dead zone empty.
        Order_Safe_Moves();
        best = order[static_cast<std::size_t>(std::min(rank, n - 1))];
    }
    const Outcome& o = outcomes[static_cast<std::size_t>(best)];
    plan.Turns = list[best].Turns;
    plan.Pivot = list[best].Pivot;
    plan.Target = o.Aim;
    plan.Score = value[static_cast<std::size_t>(best)];
    plan.Safe = !o.Lost;
    plan.Damage = o.Damage;
    return plan;
}

namespace {

constexpr std::array<Skill_Level, Skill_Count> Levels{{
    {"novice", false, 0.15, 3, 1.5, 6.0},
    {"casual", true, 0.06, 2, 0.8, 3.0},
    {"expert", true, 0.0, 0, 0.0, 0.0},
}};

} // namespace

const Skill_Level& Level(Skill skill) {
    return Levels[static_cast<std::size_t>(skill)];
}

bool Skill_From_Name(const std::string& name, Skill& out) {
    for (int k = 0; k < Skill_Count; ++k)
        if (name == Levels[static_cast<std::size_t>(k)].Name) {
            out = static_cast<Skill>(k);
            return true;
        }
    return false;
}

} // namespace Bot
