#pragma once
// Holds tile boards at the endless wave's top speed for the benchmarks that play it: the speed is
// the wave's crest after five minutes of play, (1 + 0.04 t) times (1 + 0.5 / (1 + 0.03 t)) at
// t = 295 s, about 13.4 rows per second.

#include "engine/scene/Node.h"
#include "game/tiles/moverbase.h"

namespace bench {

inline float topSpeed() { return moverbase::speedFor(gm_wave, 295, 0, 0); }

/// Every board under `node` runs at the top speed and forgives misses, so the run is endless;
/// rows pass at the same pace whatever the player does.
inline void holdTopSpeed(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* b = dynamic_cast<moverbase*>(child)) {
            const float speed = topSpeed();
            b->speed_rule = [b, speed] {
                b->speed = speed;
                b->row_time = 1 / speed;
            };
            b->wrong_rule = {};
            b->miss_rule = {};
            b->target_rule = {};
            if (b->has(moverbase::sw_count_target)) b->target = b->step = 1 << 30;  // no end in sight
            continue;
        }
        holdTopSpeed(child);
    }
}

}  // namespace bench
