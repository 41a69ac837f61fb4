#pragma once
// The framework's layer: the engine's layer (as big as the design area, touch input on request)
// with the framework's touch hooks and diagnostic hint. Unlike the sprite and label it keeps the
// engine's position.

#include "engine/scene/Layer.h"
#include "zeb/scene/ZebStackInfo.h"
#include "zeb/scene/ZebTouchable.h"

class ZebLayer : public engine::Layer, public ZebTouchable<ZebLayer>, public ZebHinted {
public:
    /// A layer of the design size; autoreleased (null when init fails).
    static ZebLayer* create();

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

protected:
    ZebLayer() : ZebTouchable<ZebLayer>(this) {}
};
