/*
 * Turns pairs of render commands into nested scissor rectangles. A layer's visit only queues its
 * push and pop around the commands of its children; the boxes are computed and stacked later, when
 * the renderer executes the queue. The stack is one shared object, so a push without its pop would
 * go on clipping whatever is drawn afterwards.
 */
#include "zeb/scene/ZebScissor.h"

#include "engine/runtime/SceneRunner.h"
#include "zeb/ZebScreen.h"

using engine::Rect;
using engine::Renderer;
using engine::Vec2;

ZebScissorBox* ZebScissorBox::getInstance() {
    static ZebScissorBox instance;
    return &instance;
}

Renderer* ZebScissorBox::target() const {
    if (Renderer* drawing = Renderer::current()) return drawing;
    return engine::SceneRunner::instance().getRenderer();
}

namespace {

// Cuts the span [start, start + length) to [topStart, topEnd); a span outside gets length 0.
void clipSpan(float& start, float& length, float topStart, float topEnd) {
    // With a top span of 30 to 50, a span starting at 10 with length 50 first becomes start 30,
    // length 30, and is then cut to length 20. A span wholly outside ends up with a negative
    // length, which the last step turns into 0.
    if (start < topStart) {
        length -= topStart - start;
        start = topStart;
    }
    if (start + length > topEnd) length = topEnd - start;
    if (length < 0) length = 0;
}

}  // namespace

void ZebScissorBox::pushBox(float x, float y, float width, float height) {
    Renderer* renderer = target();
    if (!boxes_.empty()) {
        const Rect& top = boxes_.back();
        clipSpan(x, width, top.minX(), top.maxX());
        clipSpan(y, height, top.minY(), top.maxY());
    } else {
        // Read for the bottom box only: a nested push would find the test already switched on by
        // this one, and popBox would then leave it on.
        scissorWasOn_ = renderer && renderer->isScissorEnabled();
        if (renderer && !scissorWasOn_) renderer->setScissorEnabled(true);
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    boxes_.emplace_back(x, y, width, height);
    if (renderer) renderer->setScissorRect(boxes_.back());
}

void ZebScissorBox::popBox() {
    if (boxes_.empty()) return;
    boxes_.pop_back();
    Renderer* renderer = target();
    if (!renderer) return;
    if (!boxes_.empty())
        renderer->setScissorRect(boxes_.back());
    else if (!scissorWasOn_)
        renderer->setScissorEnabled(false);
}

// ---- ZebLayerRect -------------------------------------------------------------------------------

ZebLayerRect* ZebLayerRect::create() {
    auto* layer = new ZebLayerRect();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ZebLayerRect* ZebLayerRect::create(float x, float y, float width, float height) {
    ZebLayerRect* layer = create();
    if (layer) layer->setVisibleRect(x, y, width, height);
    return layer;
}

bool ZebLayerRect::init() {
    if (!Layer::init()) return false;
    Vec2 origin = zeb_vsAt(0.3f, 0.3f);
    rect_ = Rect(origin.x, origin.y, zeb_vsWidth(0.4f), zeb_vsHeight(0.4f));
    // The rectangle and the transform are read when the command runs, so the layer must live until
    // then. With scale 2 and a shift of (10, 0), rect_ (5, 5, 20, 10) gives the corners (20, 10)
    // and (60, 30), a box of 40 by 20.
    push_.func = [this] {
        const engine::AffineTransform& world = getVisitTransform();
        Vec2 lowerLeft = world.apply(rect_.origin);
        Vec2 upperRight = world.apply(Vec2(rect_.maxX(), rect_.maxY()));
        ZebScissorBox::getInstance()->pushBox(lowerLeft.x, lowerLeft.y, upperRight.x - lowerLeft.x,
                                              upperRight.y - lowerLeft.y);
    };
    pop_.func = [] { ZebScissorBox::getInstance()->popBox(); };
    return true;
}

void ZebLayerRect::setVisibleRect(float x, float y, float width, float height) {
    rect_ = Rect(x, y, width, height);
}

void ZebLayerRect::visit(Renderer* renderer, const engine::AffineTransform& parentTransform,
                         std::uint32_t parentFlags) {
    if (!isVisible()) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (renderer) renderer->addCommand(getGlobalZOrder(), &push_);
    sortAllChildren();
    std::size_t next = visitChildrenBelowZero(renderer, flags);
    draw(renderer, getVisitTransform(), flags);
    visitChildrenFrom(next, renderer, flags);
    if (renderer) renderer->addCommand(getGlobalZOrder(), &pop_);
}
