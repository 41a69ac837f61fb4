#pragma once
// A layer filled with one colour (with the node's opacity as alpha).

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    /// Transparent black over the design area; autoreleased.
    static LayerColor* create();
    /// `color` over the design area.
    static LayerColor* create(const Color4B& color);
    /// `color` over `width` x `height` design units.
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    /// Straight alpha by default.
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags) override;

protected:
    LayerColor() = default;

private:
    BlendFunc blend_ = BlendFunc::normal();
    Quad quad_;
};

}  // namespace engine
