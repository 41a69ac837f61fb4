/*
 * Adjusts anchors and scales of scene nodes and computes points for placing them. The anchor
 * setters share one helper, and the shorter ccp_by_ccs overloads end in the two-factor one. A null
 * node is ignored, or gives a default point.
 */
#include "kora/hNodeUtils.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "kora/hRand.h"

namespace __kora__ {

namespace {
// Leaves the position alone, so a node already placed may show elsewhere; __change_anchor_point
// compensates for that.
void anchorAt(engine::Node* node, float ax, float ay) {
    if (!node) return;
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(engine::Vec2(ax, ay));
}
}  // namespace

void setAp_mm(engine::Node* node) { anchorAt(node, 0.5f, 0.5f); }
void setAp_lm(engine::Node* node) { anchorAt(node, 0.0f, 0.5f); }
void setAp_rm(engine::Node* node) { anchorAt(node, 1.0f, 0.5f); }

engine::Vec2 ccp_by_ccs(const engine::Node* node) { return ccp_by_ccs(node, 1.0f, 1.0f); }

engine::Vec2 ccp_by_ccs(const engine::Node* node, float f) { return ccp_by_ccs(node, f, f); }

engine::Vec2 ccp_by_ccs(const engine::Node* node, float fx, float fy) {
    if (!node) return {};
    const engine::Size& size = node->getContentSize();
    return {size.width * fx, size.height * fy};
}

engine::Vec2 ccp_by_rrad(float r) {
    // A draw of 0 gives (0, r) and one near 0.25 gives about (r, 0).
    const float angle = static_cast<float>(static_cast<double>(h_rand_0_1()) * 2.0 * std::numbers::pi);
    return {r * std::sin(angle), r * std::cos(angle)};
}

void __change_anchor_point(engine::Node* node, float ax, float ay) {
    if (!node) return;
    // While the anchor is ignored, the position refers to the corner (0, 0), so that counts as the
    // old anchor.
    const engine::Vec2 old = node->isIgnoreAnchorPointForPosition() ? engine::Vec2() : node->getAnchorPoint();
    const engine::Size& size = node->getContentSize();
    // Width 100 at scale 2, with the anchor going from 0 to 0.5, moves x by 100.
    node->setPosition(node->getPositionX() + size.width * node->getScaleX() * (ax - old.x),
                      node->getPositionY() + size.height * node->getScaleY() * (ay - old.y));
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(engine::Vec2(ax, ay));
}

void __reset_scale_from_wrold(engine::Node* node, float sx, float sy) {
    if (!node) return;
    float px = 1.0f;
    float py = 1.0f;
    for (const engine::Node* up = node->getParent(); up; up = up->getParent()) {
        px *= up->getScaleX();
        py *= up->getScaleY();
    }
    // Checked before dividing. With two ancestors at scale 2, a wanted 1 becomes 1 / 4 = 0.25.
    if (px == 0.0f || py == 0.0f) {
        engine::logLine("__reset_scale_from_wrold: an ancestor has scale 0; the scale stays");
        return;
    }
    node->setScaleX(sx / px);
    node->setScaleY(sy / py);
}

}  // namespace __kora__
