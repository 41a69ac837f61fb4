/*
 * Turns a texture, or a rectangle of one, into a coloured quad for the renderer. The initialisers
 * reset the sprite and then set texture, rectangle, rotation, offset and content size, which
 * updateQuad() combines into corner positions and texture coordinates in content space. The
 * setters here rebuild that cached quad, so draw() only transforms its corners to world space and
 * queues it. A sprite without a texture stays usable and draws nothing.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
// The result of `init` is dropped on purpose: each initialiser calls init() before it can fail on
// its input, so the sprite is already in its empty state.
template <typename Init>
Sprite* make(Sprite* sprite, Init init) {
    // Bad input leaves an empty sprite rather than none, so callers never meet a null node.
    init(sprite);
    sprite->autorelease();
    return sprite;
}
}  // namespace


Sprite* Sprite::create() {
    return make(new Sprite(), [](Sprite* s) { s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return make(new Sprite(), [&](Sprite* s) { s->initWithSpriteFrameName(name); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    texture_.reset();
    rect_ = Rect();
    updateQuad();
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    // Runs before the lookup so that a failed load on a sprite already in use drops the old
    // texture instead of leaving it on show.
    init();
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;  // reported by the cache
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    init();
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // Still resets the sprite, but the result is false whatever init() returns.
    if (!texture) return init() && false;
    return initWithTexture(texture, Rect({0, 0}, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    init();
    if (!texture) return false;
    texture_.reset(texture);
    // init() leaves the offset alone, so one from an earlier trimmed frame would shift this
    // picture if it were not cleared before the quad is built.
    unflippedOffset_ = {};
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    if (!frame) {
        logLine("Sprite: no sprite frame given");
        return false;
    }
    setSpriteFrame(frame);
    // A frame can come without a texture, which counts as failure here.
    return texture_.get() != nullptr;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    init();
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        logLine("Sprite: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture) {
    bool hadTexture = texture_.get() != nullptr;
    texture_.reset(texture);
    // Swapping one sheet for another keeps the rectangle, so the same region shows from the new
    // texture. Only a sprite that had no texture, or a rectangle of zero size, takes the whole
    // texture.
    if (texture && (!hadTexture || rect_.size.isZero()))
        setTextureRect(Rect({0, 0}, texture->getContentSize()));
    else
        updateQuad();
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // The content size must be set before updateQuad(), which centres the trimmed part in it.
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    texture_.reset(frame->getTexture());
    unflippedOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        logLine("Sprite: no sprite frame named \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffset_, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Rotation, offset and untrimmed size are not compared, so frames differing only in those
    // count as the same.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    updateQuad();
}

void Sprite::updateColor() {
    Color4B c(getDisplayedColor(), getDisplayedOpacity());
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = c;
}

void Sprite::updateQuad() {
    Size content = getContentSize();
    float w = rect_.size.width, h = rect_.size.height;
    // The trimmed part sits at the centre of the untrimmed picture, moved by the frame's offset.
    Vec2 offset = unflippedOffset_;
    if (flippedX_) offset.x = -offset.x;
    if (flippedY_) offset.y = -offset.y;
    // A 40x20 part in 100x60 content with offset (5, -2) starts at (35, 18). Flipped in X it
    // starts at x = 25, which equals the former right margin, so the trimmed part is mirrored
    // within the whole picture.
    offsetPosition_ = Vec2((content.width - w) / 2 + offset.x, (content.height - h) / 2 + offset.y);
    float x0 = offsetPosition_.x, y0 = offsetPosition_.y, x1 = x0 + w, y1 = y0 + h;
    quad_.bl.position = {x0, y0};
    quad_.br.position = {x1, y0};
    quad_.tl.position = {x0, y1};
    quad_.tr.position = {x1, y1};

    float tw = texture_ ? float(texture_->getPixelsWide()) : 1.0f;
    float th = texture_ ? float(texture_->getPixelsHigh()) : 1.0f;
    // Texture coordinates run from the texture's top-left corner.
    float u0 = rect_.origin.x / tw, v0 = rect_.origin.y / th;
    Vec2 tl, tr, bl, br;
    if (!rectRotated_) {
        float u1 = (rect_.origin.x + w) / tw, v1 = (rect_.origin.y + h) / th;
        tl = {u0, v0}, tr = {u1, v0}, bl = {u0, v1}, br = {u1, v1};
    } else {
        // Stored turned 90 degrees clockwise: an h-wide, w-high block whose top-right corner
        // holds the picture's top-left one.
        float u1 = (rect_.origin.x + h) / tw, v1 = (rect_.origin.y + w) / th;
        // For origin (10, 20), w = 40 and h = 20 in a 100x100 texture, u runs from 0.1 to 0.3 and
        // v from 0.2 to 0.6; the picture's top left reads (0.3, 0.2).
        bl = {u0, v0}, tl = {u1, v0}, br = {u0, v1}, tr = {u1, v1};
    }
    // Flipping swaps texture coordinates, not positions, so the corners keep their order. Done
    // after the rotation branch, it mirrors the upright picture for both storage layouts.
    if (flippedX_) std::swap(tl, tr), std::swap(bl, br);
    if (flippedY_) std::swap(tl, bl), std::swap(tr, br);
    quad_.bl.texCoord = bl;
    quad_.br.texCoord = br;
    quad_.tl.texCoord = tl;
    quad_.tr.texCoord = tr;
    updateColor();
}

void Sprite::draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t) {
    if (!renderer || !texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // With a zero destination factor even a transparent quad replaces what lies beneath it, so it
    // must still be drawn.
    if (quad_.bl.color.a == 0 && blend_.dst != BlendFactor::Zero) return;  // fully transparent
    // The copy brings colours and texture coordinates along; quad_ itself stays in content space,
    // ready for the next transform.
    worldQuad_ = quad_;
    worldQuad_.bl.position = worldTransform.apply(quad_.bl.position);
    worldQuad_.br.position = worldTransform.apply(quad_.br.position);
    worldQuad_.tl.position = worldTransform.apply(quad_.tl.position);
    worldQuad_.tr.position = worldTransform.apply(quad_.tr.position);
    renderer->addQuads(getGlobalZOrder(), texture_.get(), blend_, &worldQuad_, 1);
}

}  // namespace engine
