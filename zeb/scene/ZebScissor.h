#pragma once
// Nested clipping.
//
// ZebScissorBox keeps a stack of scissor rectangles in world space (design units). Each push is
// cut to the rectangle below it, so a clipped node inside another clipped node draws only where
// both windows overlap; the top of the stack is what the renderer's scissor shows. Pushes and pops
// come in pairs from render commands while a frame executes (ZebLayerRect, ZebScrollView).
//
// ZebLayerRect is a layer that clips its children (and itself) to a fixed rectangle of its own
// space through that stack.

#include <deque>

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

class ZebScissorBox {
public:
    /// The one stack, made on first use.
    static ZebScissorBox* getInstance();

    /// Pushes (x, y, width, height), world points, cut to the current top (a box outside it
    /// becomes zero-sized, never negative), and makes it the renderer's scissor. The first push
    /// remembers whether the scissor test was on and switches it on.
    void pushBox(float x, float y, float width, float height);
    /// Drops the top box: the one below becomes the scissor again; after the last one the
    /// scissor test goes back off unless it was on before the first push. An empty stack is
    /// left alone.
    void popBox();

    /// The boxes, bottom first (for tests and diagnostics).
    const std::deque<engine::Rect>& getBoxes() const { return boxes_; }

private:
    ZebScissorBox() = default;
    /// The renderer executing the frame, else the scene runner's (null: the stack only).
    engine::Renderer* target() const;

    bool scissorWasOn_ = false;
    std::deque<engine::Rect> boxes_;
};

class ZebLayerRect : public engine::Layer {
public:
    /// A layer clipping to the middle 40 % of the visible area; autoreleased.
    static ZebLayerRect* create();
    /// A layer clipping to (x, y, width, height) of its own space; autoreleased.
    static ZebLayerRect* create(float x, float y, float width, float height);

    bool init() override;

    /// The clipping rectangle in the layer's own space.
    void setVisibleRect(float x, float y, float width, float height);
    engine::Rect getVisibleRect() const { return rect_; }

    /// Pushes the rectangle (in world space) before the layer and its children draw and pops it
    /// after them, both in the layer's global z-order.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

protected:
    ZebLayerRect() = default;

private:
    engine::Rect rect_;
    engine::CustomCommand push_;
    engine::CustomCommand pop_;
};
