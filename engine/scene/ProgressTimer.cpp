/*
 * Draws a partial view of a sprite by cutting a smaller quad out of the sprite's own. The setters
 * clamp their input and store it; nothing is computed until draw() asks getShownFraction() for the
 * visible rectangle, interpolates the sprite's corners to it, then applies tint and world
 * transform.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// Infinity and NaN both become 0, so positive infinity does not end up as 1.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

QuadVertex lerpCorner(const Quad& q, float fx, float fy) {
    // Bilinear between the four corners: position, texture coordinate and colour.
    auto mix = [](Vec2 a, Vec2 b, float t) { return a + (b - a) * t; };
    Vec2 bottomP = mix(q.bl.position, q.br.position, fx), topP = mix(q.tl.position, q.tr.position, fx);
    Vec2 bottomT = mix(q.bl.texCoord, q.br.texCoord, fx), topT = mix(q.tl.texCoord, q.tr.texCoord, fx);
    // The colour is simply the bottom-left corner's; draw() overwrites it.
    return {mix(bottomP, topP, fy), q.bl.color, mix(bottomT, topT, fy)};
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->initWithSprite(sprite);
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_.reset(sprite);
    // The size is copied now, so a later resize of the sprite needs another setSprite() call.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 100.0f) : 0.0f;
}

void ProgressTimer::setMidpoint(Vec2 midpoint) { midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)}; }

void ProgressTimer::setBarChangeRate(Vec2 rate) { rate_ = {clamp01(rate.x), clamp01(rate.y)}; }

// Each axis spans 1 - rate + rate * alpha, and the midpoint divides the hidden remainder between
// both sides. At 25 percent, midpoint (0, 0.5) and rate (1, 0) give (0, 0, 0.25, 1); reversed, x
// becomes 0.75.
Rect ProgressTimer::getShownFraction() const {
    float alpha = percentage_ / 100.0f;
    float fx = 1 - rate_.x + rate_.x * alpha;
    float fy = 1 - rate_.y + rate_.y * alpha;
    Vec2 mid = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
    return Rect(mid.x * (1 - fx), mid.y * (1 - fy), fx, fy);
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t) {
    if (!renderer || !sprite_ || !sprite_->getTexture()) return;
    Rect shown = getShownFraction();
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    const Quad& source = sprite_->getQuad();
    Quad q;
    q.bl = lerpCorner(source, shown.minX(), shown.minY());
    q.br = lerpCorner(source, shown.maxX(), shown.minY());
    q.tl = lerpCorner(source, shown.minX(), shown.maxY());
    q.tr = lerpCorner(source, shown.maxX(), shown.maxY());
    // The sprite's own tint multiplied by this node's.
    Color3B own = getDisplayedColor(), tint = sprite_->getColor();
    // Integer division rounds down: 200 tinted by 100 gives 78.
    Color4B c(std::uint8_t(own.r * tint.r / 255), std::uint8_t(own.g * tint.g / 255), std::uint8_t(own.b * tint.b / 255),
              std::uint8_t(getDisplayedOpacity() * sprite_->getOpacity() / 255));
    for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->position = worldTransform.apply(v->position);
        v->color = c;
    }
    // Held in a member, the quad outlives this call, until the next draw replaces it.
    quad_ = q;
    renderer->addQuads(getGlobalZOrder(), sprite_->getTexture(), sprite_->getBlendFunc(), &quad_, 1);
}

}  // namespace engine
