#pragma once
// Damage per shape and the combo bonus of a turn.
//
// A run deals Combo_Score[0], [1] or [2] (3, 4, 5) for 3, 4, or 5 and more recorded cells, credited to
// the shape of its first cell. When the turn has no more runs, the number of its runs becomes a bonus
// (1 run 0, 2 runs 2, 3 or more 4) that is added only to the shapes that dealt damage in this turn.
#include <array>

#include "rules/Board_Codes.h"

namespace Rules {

using Combo_Scores = std::array<int, 3>;
constexpr Combo_Scores Default_Combo_Score{3, 4, 5};

// A stage's score and a run's grow by every turn's damage: they stop at Max_Score, far beyond any game,
// so that a stage played for ever never overflows them. The sum is taken in 64 bits.
constexpr int Max_Score = 2'000'000'000;
constexpr int Capped_Sum(int score, int more) {
    const long long sum = static_cast<long long>(score) + more;
    return sum > Max_Score ? Max_Score : static_cast<int>(sum);
}

// The damage of a run with `count` recorded cells (3 or more).
constexpr int Run_Damage(int count, const Combo_Scores& score = Default_Combo_Score) {
    return count <= 3 ? score[0] : count == 4 ? score[1] : score[2];
}

// Per-shape damage counters, as the controller's Block_Type_Property keeps them (its unused Hexagon
// counter left out).
struct Shape_Damage {
    int Circle = 0;
    int Triangle = 0;
    int Square = 0;

    constexpr int Total() const { return Circle + Triangle + Square; }
    bool operator==(const Shape_Damage&) const = default;
};

// BlockDamage_Calculate's counting: add `damage` to the counter of `code`; other codes count nowhere.
constexpr void Credit_Damage(Shape_Damage& d, int code, int damage) {
    if (code == Code::Circle)
        d.Circle += damage;
    else if (code == Code::Triangle)
        d.Triangle += damage;
    else if (code == Code::Square)
        d.Square += damage;
}

// The combo bonus for the number of runs of one turn.
constexpr int Combo_Bonus(int runs) {
    return runs >= 3 ? 4 : runs == 2 ? 2 : 0;
}

// BlockDamage_Calculate_Combo's hand-over: each shape that dealt damage this turn (`turn`) adds its
// damage plus `bonus` to `account` (the damage waiting for the target), in the order circle, triangle,
// square.
constexpr void Add_Turn_Damage(const Shape_Damage& turn, int bonus, Shape_Damage& account) {
    if (turn.Circle > 0) account.Circle += turn.Circle + bonus;
    if (turn.Triangle > 0) account.Triangle += turn.Triangle + bonus;
    if (turn.Square > 0) account.Square += turn.Square + bonus;
}

// Stage_Tile_Check's arithmetic on the target, a monster of shape `type` (1 to 3; any other type doubles
// nothing) with `life`.
struct Target_Hit {
    int Damage = 0;    // D: what the target takes, shown as "-D" and added to Stage_Score
    int Life = 0;      // the target's life afterwards
    bool Alive = true; // Stage_Tile_Check's result: the target lives (or nothing was due on a living one)
};

// The target's own shape counts double; damage beyond its life is lost. The account is used up either
// way.
constexpr Target_Hit Hit_Target(int type, int life, Shape_Damage& account) {
    if (type == Code::Circle)
        account.Circle *= 2;
    else if (type == Code::Triangle)
        account.Triangle *= 2;
    else if (type == Code::Square)
        account.Square *= 2;
    Target_Hit hit;
    hit.Damage = account.Total();
    if (hit.Damage < life) {
        hit.Life = life - hit.Damage;
        hit.Alive = true;
    } else {
        hit.Life = 0;
        hit.Alive = false;
    }
    account = Shape_Damage{};
    return hit;
}

} // namespace Rules
