#pragma once
// Small node helpers for anchors, scales and positions. Positions are in the parent's space.

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace __kora__ {

/// Stop ignoring the anchor for positioning, then anchor the node at its middle (0.5, 0.5), the
/// middle of its left edge (0, 0.5) or the middle of its right edge (1, 0.5).
void setAp_mm(engine::Node* node);
void setAp_lm(engine::Node* node);
void setAp_rm(engine::Node* node);

/// (content width, content height), optionally times `f` or times (`fx`, `fy`): the point at
/// those fractions of the node's size, for placing children.
engine::Vec2 ccp_by_ccs(const engine::Node* node);
engine::Vec2 ccp_by_ccs(const engine::Node* node, float f);
engine::Vec2 ccp_by_ccs(const engine::Node* node, float fx, float fy);

/// A random point on the circle of radius `r` around the origin: (r sin a, r cos a) with
/// a = h_rand_0_1() * 2 pi.
engine::Vec2 ccp_by_rrad(float r);

/// Moves the anchor to (ax, ay) and shifts the position so that the node stays where it shows;
/// afterwards the anchor is no longer ignored for positioning.
void __change_anchor_point(engine::Node* node, float ax, float ay);

/// Sets the node's scale so that, with the scales of all its ancestors, it shows at (sx, sy).
void __reset_scale_from_wrold(engine::Node* node, float sx, float sy);

}  // namespace __kora__
