#pragma once
// One lane segment of the parkour board: a white stretch of the guaranteed route, an obstacle, or
// a hole cut into the obstacles of a lane.
//
// Board coordinates: lanes 0 to 3 from left to right, y upward in board units (28.35 units make
// one metre of run). A segment gets its sprite only when the play layer first shows it; until
// then it is plain data, so a whole board is generated without creating any engine object.

#include <cstdint>
#include <memory_resource>
#include <set>

#include "kora/hSaveRef.h"

namespace engine {
class Node;
}

class parkour_chess {
public:
    /// `state` values.
    enum : int { st_obstacle = 0, st_white = 1, st_hole = 2 };

    /// Lane centres in board units: lanes 0 to 3, then the left and right side strips.
    static const float __xarr[6];
    /// Widths of the same six columns.
    static const float __darr[6];
    /// Width an obstacle sprite is drawn at.
    static const float __mdarr;
    /// Board units per metre of run.
    static constexpr float __unit_per_metre = 28.35f;

    parkour_chess() = default;
    parkour_chess(int lane_, float y0_, float y1_, int state_)
        : length(y1_ - y0_), lane(static_cast<std::int16_t>(lane_)), y0(y0_), y1(y1_), state(state_) {}
    /// Copies retain the sprite and recompute the length from the bounds.
    parkour_chess(const parkour_chess& other);
    parkour_chess& operator=(const parkour_chess& other);

    /// Order of segments: integer bottom, then integer top, then lane. An ordered set therefore
    /// keeps one segment per (integer bottom, integer top, lane).
    bool operator<(const parkour_chess& other) const;

    /// Sets the bounds and the length; a sprite that exists moves to the new vertical centre and
    /// is stretched to the new length.
    void setPosSy(float y0_, float y1_);

    /// Shows the segment in `node` (a lane layer): makes the "p3-09.png" sprite on first use,
    /// leaves it alone when `node` already holds it, otherwise moves it there (z-order 100,
    /// 160 wide by the segment's length, at the lane centre and the segment's centre). A null
    /// `node` only takes the sprite off its parent.
    void setParent(engine::Node* node) const;

    /// True when the runner's box (world space) touches this obstacle's sprite. The obstacle's
    /// bottom-left corner counts 10 % of its size inwards, so grazing its lower or left edge is
    /// forgiven. False when the sprite does not exist or is off stage, or the runner is null.
    bool impact(const engine::Node* runner) const;

    /// The segment's sprite, or null before it was first shown.
    engine::Node* sprite_node() const;
    /// Hands over the sprite (the segment keeps none), e.g. to reuse it for another obstacle.
    __kora__::hSaveRef take_sprite() const;
    /// Gives the segment a sprite to use instead of making a new one on its first showing.
    void give_sprite(__kora__::hSaveRef sprite_) const;

    float centre() const { return (y0 + y1) * 0.5f; }

    mutable __kora__::hSaveRef sprite;
    float length = 0;
    std::int16_t lane = 0;
    float y0 = 0;
    float y1 = 0;
    int state = st_obstacle;
};

/// The play layer's obstacles, lowest first. The play layer gives it a pool, so that a board of
/// a thousand obstacles takes its memory in a few blocks.
using parkour_chess_set = std::pmr::set<parkour_chess>;
