#pragma once
// One picture inside a texture: its rectangle in the texture (pixels, from the texture's top-left
// corner), whether the sheet stored it turned 90 degrees clockwise, and for trimmed pictures the
// size before trimming and the offset of the trimmed part's centre from the untrimmed centre
// (design units, y up).

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    /// A frame of the whole rectangle `rect` of a picture file (loaded through the texture
    /// cache); null (reported) when the picture does not load. Autoreleased.
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    /// An untrimmed, unrotated frame of `rect` in `texture`.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    /// A frame with every detail. For a rotated frame `rect` has the picture's own (upright)
    /// size; the texture holds it as a `rect.size.height` x `rect.size.width` block at
    /// `rect.origin`.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                          Size originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_.reset(texture); }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    Vec2 getOffset() const { return offset_; }
    void setOffset(Vec2 offset) { offset_ = offset; }
    Size getOriginalSize() const { return originalSize_; }
    void setOriginalSize(Size size) { originalSize_ = size; }

    /// A new frame with the same details; autoreleased.
    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
