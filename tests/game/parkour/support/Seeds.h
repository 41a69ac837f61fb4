#pragma once
// The seeds the parkour property tests and the generation benchmark share, and small helpers
// over white routes.

#include <cstdint>
#include <vector>

#include "game/parkour/parkour_chess.h"

namespace parkour_test {

/// Random states the property tests generate boards from (h_rand_set_state).
inline std::vector<std::uint32_t> seeds(int count) {
    std::vector<std::uint32_t> out;
    for (int i = 1; i <= count; ++i) out.push_back(static_cast<std::uint32_t>(i) * 2654435761u);
    return out;
}

/// Vertical overlap of two segments (negative when they are apart).
inline float overlap(const parkour_chess& x, const parkour_chess& y) {
    const float top = x.y1 < y.y1 ? x.y1 : y.y1;
    const float bottom = x.y0 > y.y0 ? x.y0 : y.y0;
    return top - bottom;
}

/// Indices of the white segments a runner reaches from the segments that start at y = 0 in
/// `start_lane`, stepping to a neighbouring lane where two segments overlap.
inline std::vector<bool> reachable(const std::vector<parkour_chess>& white, int start_lane) {
    std::vector<bool> seen(white.size(), false);
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < white.size(); ++i)
        if (white[i].lane == start_lane && white[i].y0 <= 0) {
            seen[i] = true;
            todo.push_back(i);
        }
    while (!todo.empty()) {
        const parkour_chess& from = white[todo.back()];
        todo.pop_back();
        for (std::size_t j = 0; j < white.size(); ++j) {
            if (seen[j]) continue;
            const int step = white[j].lane - from.lane;
            if ((step == 1 || step == -1) && overlap(from, white[j]) > 0) {
                seen[j] = true;
                todo.push_back(j);
            }
        }
    }
    return seen;
}

}  // namespace parkour_test
