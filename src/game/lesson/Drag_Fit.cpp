#include "game/lesson/Drag_Fit.h"

#include <algorithm>
#include <cstdlib>

#include "game/controller/Gesture.h"
#include "persist/Player_Settings.h"

namespace Drag_Fit {

namespace {

// The reaches each step is tried at: the player's drags a little shorter and longer than they were.
constexpr double Reaches[] = {0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15, 1.2};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Columns beyond (+) or short of (-) what the drag meant.
int Miss(const Drag& drag, int step, double reach = 1) {
    return Sign(drag.intended) * (Columns(drag, step, reach) - drag.intended);
}

int Exact(const std::vector<Drag>& drags, int step) {
    return static_cast<int>(
        std::count_if(drags.begin(), drags.end(), [step](const Drag& d) { return Miss(d, step) == 0; }));
}

int Hits(const std::vector<Drag>& drags, int step) {
    int hits = 0;
    for (const Drag& d : drags)
        for (double reach : Reaches)
            hits += Miss(d, step, reach) == 0;
    return hits;
}

} // namespace

int Columns(const Drag& drag, int drag_step, double reach) {
    if (drag.samples.empty()) return 0;
    const Sample& first = drag.samples.front();
    host::Vec3 ref{first.x, first.y, 0};
    int columns = 0;
    for (std::size_t i = 1; i < drag.samples.size(); ++i) {
        const Sample& s = drag.samples[i];
        if (s.phase != host::Touch_Phase::Moved && s.phase != host::Touch_Phase::Stationary) continue;
        const auto x = static_cast<float>(first.x + reach * (s.x - first.x));
        const int side = Gesture::Sideways_Step(ref, x, s.y, drag.width, drag.height, drag_step);
        if (side == 0) continue;
        columns += side;
        ref = {x, s.y, 0};
    }
    return columns;
}

Advice Fit(const std::vector<Drag>& drags, int current) {
    Advice advice;
    std::vector<int> misses;
    for (const Drag& d : drags)
        if (const int m = Miss(d, current)) misses.push_back(m);
    if (misses.empty()) return advice;
    std::sort(misses.begin(), misses.end());
    // Drags that went too far and drags that fell short: the hand is not off one way, only unsteady.
    if (misses.front() < 0 && misses.back() > 0) return advice;
    advice.miss = misses[(misses.size() - 1) / 2];

    int best = current;
    int best_hits = Hits(drags, current);
    for (int step : Player_Settings::Drag_Steps) {
        const int hits = Hits(drags, step);
        if (hits > best_hits || (hits == best_hits && std::abs(step - current) < std::abs(best - current))) {
            best = step;
            best_hits = hits;
        }
    }
    const bool helps = best != current && Exact(drags, best) > Exact(drags, current);
    // Too far wants a longer step, short a shorter one.
    if (helps && (advice.miss > 0) == (best > current)) advice.step = best;
    return advice;
}

} // namespace Drag_Fit
