#pragma once
// Whether a runner can get through a generated board: a search over lanes and distance.
//
// The runner is the play layer's box, 156 wide and 256 high, centred 100 above the bottom of the
// screen, so at distance d it covers board heights d - 28 to d + 228. A lane change takes 48 / speed
// seconds while the board moves speed units per second: 48 board units at any speed. During a
// change from lane L to a neighbour the box touches L's obstacles until it is 158 of the 168 units
// across (the first 45 units) and the new lane's from 26 units across (7.4 units on). Obstacles
// collide as the play layer's test does: their lower edge counts 10 % of their length inwards.
// Distances are sampled every 2 units.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/parkour/parkour_chess.h"

namespace parkour_test {

struct Passage {
    bool passed = false;   ///< the runner reaches `goal`
    float reached = 0;     ///< the farthest distance (board units) reached without a collision
};

inline Passage passage(const parkour_chess_set& obstacles, int start_lane, float goal = 283500) {
    constexpr int kStep = 2;
    constexpr int kMove = 48 / kStep;
    constexpr int kLeaveOld = 45 / kStep;
    constexpr int kEnterNew = 8 / kStep;
    const int cells = static_cast<int>(goal) / kStep + kMove + 2;

    // blocked[lane] prefix sums over distance cells where the box touches an obstacle.
    std::array<std::vector<int>, 4> blocked;
    for (auto& b : blocked) b.assign(static_cast<std::size_t>(cells) + 1, 0);
    std::array<std::vector<char>, 4> hit;
    for (auto& h : hit) h.assign(static_cast<std::size_t>(cells), 0);
    for (const parkour_chess& o : obstacles) {
        if (o.lane < 0 || o.lane > 3) continue;
        const float inner = o.y0 + 0.1f * o.length;
        const int lo = std::max(0, static_cast<int>(std::floor((inner - 228) / kStep)));
        const int hi = std::min(cells, static_cast<int>(std::ceil((o.y1 + 28) / kStep)));
        for (int i = lo; i < hi; ++i) hit[o.lane][i] = 1;
    }
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < cells; ++i) blocked[l][i + 1] = blocked[l][i] + hit[l][i];
    auto clear = [&](int lane, int from, int to) {
        from = std::max(from, 0);
        to = std::min(to, cells - 1);
        return from > to || blocked[lane][to + 1] - blocked[lane][from] == 0;
    };

    std::vector<std::array<char, 4>> at(static_cast<std::size_t>(cells) + kMove + 1, {0, 0, 0, 0});
    Passage out;
    if (!clear(start_lane, 0, 0)) return out;
    at[0][start_lane] = 1;
    const int goal_cell = static_cast<int>(goal) / kStep;
    for (int i = 0; i < cells; ++i) {
        for (int lane = 0; lane < 4; ++lane) {
            if (!at[i][lane]) continue;
            out.reached = std::max(out.reached, static_cast<float>(i * kStep));
            if (i >= goal_cell) {
                out.passed = true;
                return out;
            }
            if (clear(lane, i + 1, i + 1)) at[i + 1][lane] = 1;
            for (int to : {lane - 1, lane + 1}) {
                if (to < 0 || to > 3) continue;
                if (clear(lane, i, i + kLeaveOld) && clear(to, i + kEnterNew, i + kMove)) at[i + kMove][to] = 1;
            }
        }
    }
    return out;
}

}  // namespace parkour_test
