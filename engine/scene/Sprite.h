#pragma once
// A picture on screen: a texture, or a rectangle of one (a sprite frame, possibly trimmed or
// rotated in its sheet). The content size is the untrimmed size of the picture; a trimmed frame
// draws its trimmed part where it sat in the untrimmed picture. Tint (colour) and opacity
// multiply the picture's pixels.

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    /// An empty sprite (no texture, draws nothing); autoreleased.
    static Sprite* create();
    /// A sprite of a whole picture file. A missing or damaged file gives an empty sprite (one
    /// report line), never null.
    static Sprite* create(const std::string& file);
    /// A sprite of a rectangle (pixels from the top-left corner) of a picture file.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    /// A sprite of a frame; a null frame gives an empty sprite.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A sprite of a frame of the sprite-frame cache; an unknown name gives an empty sprite
    /// (one report line).
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    /// Shows another texture (keeping the texture rectangle; the whole texture when the sprite
    /// had none).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    /// The part of the texture shown (pixels from its top-left corner); the content size
    /// becomes `untrimmedSize`.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    /// Shows a frame (its texture, rectangle, rotation, offset and untrimmed size).
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows a frame of the sprite-frame cache; an unknown name changes nothing (reported).
    void setSpriteFrame(const std::string& name);
    /// A new frame (autoreleased) of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    /// Whether the sprite shows exactly this frame's texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    /// Mirrors the picture around its vertical (X) or horizontal (Y) centre line.
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    /// Premultiplied alpha by default (textures keep premultiplied pixels).
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    /// Where the drawn (trimmed) part starts in the content, from the bottom-left corner.
    Vec2 getOffsetPosition() const { return offsetPosition_; }
    /// The quad drawn, in content space, with colours and texture coordinates.
    const Quad& getQuad() const { return quad_; }

    void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags) override;

protected:
    Sprite() = default;
    void updateColor() override;
    void updateQuad();

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;  // the frame's offset, y up
    Vec2 offsetPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
    Quad quad_;
    Quad worldQuad_;
};

}  // namespace engine
