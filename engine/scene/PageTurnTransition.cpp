/*
 * Squeezes one scene against its left edge while the transition runs and lays a translucent black
 * quad over it. startTransition() moves the page's anchor to the corner, apply() stores the
 * progress and sets the scale, and visit() shades from that stored progress. finish() puts the
 * anchor back.
 */
#include "engine/scene/PageTurnTransition.h"

#include <algorithm>
#include <cmath>

namespace engine {

PageTurnTransition* PageTurnTransition::create(float duration, Scene* scene, bool backwards) {
    return createWith(new PageTurnTransition(), duration, scene,
                      [backwards](PageTurnTransition& t) { t.backwards_ = backwards; });
}

void PageTurnTransition::apply(float t) {
    progress_ = t;
    // The turning page keeps its left edge and narrows (forwards) or widens (backwards).
    float width = backwards_ ? t : 1 - t;
    page()->setScaleX(std::max(width, 0.0f));
}

void PageTurnTransition::startTransition() {
    savedAnchor_ = page()->getAnchorPoint();
    // Scaling happens around the anchor, so an anchor at x = 0 is what holds the left edge still.
    page()->setAnchorPoint({0, 0});
    runProgress("page", [this](float t) { apply(t); });
}

void PageTurnTransition::finish() {
    // A repeated call must not write savedAnchor_ over an anchor that was changed after the first.
    if (isFinished()) return;
    page()->setAnchorPoint(savedAnchor_);
    TransitionScene::finish();
}

void PageTurnTransition::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    TransitionScene::visit(renderer, parentTransform, parentFlags);
    if (!renderer || isFinished()) return;
    // Shade the page: darkest when it stands edge-on (narrowest).
    float width = backwards_ ? progress_ : 1 - progress_;
    // At half width alpha is 160 * 0.5 = 80; at full width it is 0 and no quad is queued.
    auto alpha = std::uint8_t(std::clamp(160.0f * (1 - width), 0.0f, 160.0f));
    if (alpha == 0) return;
    Size size = getContentSize();
    float w = size.width * width;
    Color4B c(0, 0, 0, alpha);
    shade_.bl = {parentTransform.apply({0, 0}), c, {0, 0}};
    shade_.br = {parentTransform.apply({w, 0}), c, {1, 0}};
    shade_.tl = {parentTransform.apply({0, size.height}), c, {0, 1}};
    shade_.tr = {parentTransform.apply({w, size.height}), c, {1, 1}};
    renderer->addQuads(getGlobalZOrder(), nullptr, BlendFunc::normal(), &shade_, 1);
}

}  // namespace engine
