#pragma once
// A bar that shows part of a sprite: the part grows from the midpoint along the axes whose
// change rate is 1 as the percentage goes from 0 to 100 (an axis with rate 0 always shows
// whole). Horizontal from the left: midpoint (0, 0.5), rate (1, 0).

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    /// A bar of `sprite` (retained; not a child); autoreleased. Null sprite gives an empty bar.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }

    /// 0 to 100 (clamped).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    /// Where the bar starts, as fractions of the sprite (0..1 each, clamped).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    /// How much each axis grows with the percentage (0..1 each, clamped).
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    /// Shrinks from the far end instead (the shown part is the complement's mirror).
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    /// The shown part as fractions of the sprite: (min x, min y, width, height).
    Rect getShownFraction() const;

    void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags) override;

protected:
    ProgressTimer() = default;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    float percentage_ = 0;
    Vec2 midpoint_{0, 0};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    Quad quad_;
};

}  // namespace engine
