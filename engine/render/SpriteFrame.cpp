/*
 * Builds the autoreleased objects that say where a picture lies in a texture. Both creation
 * shortcuts and clone end in the five-argument createWithTexture, which fills every field; the
 * file version first asks the texture cache for the picture and stops with null when there is
 * none.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    Texture2D* texture = TextureCache::instance().addImage(textureFile);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                            Size originalSize) {
    auto* frame = new SpriteFrame();
    frame->texture_.reset(texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->autorelease();
    return frame;
}

// The copy shares the texture but has its own rectangle, rotation, offset and size, so setters on
// one leave the other unchanged.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
