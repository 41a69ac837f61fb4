/*
 * Draws one untextured quad from the node's own colour and opacity, so tints and fades work as on
 * other nodes. The create overloads lead to the one with an explicit size, which ends in the
 * three-argument initWithColor, as init() does.
 */
#include "engine/scene/LayerColor.h"

#include "engine/runtime/SceneRunner.h"

namespace engine {

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = SceneRunner::instance().getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    Size size = SceneRunner::instance().getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size size = SceneRunner::instance().getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init is named outright, because a virtual init() call would land in LayerColor::init
    // and come back here without end. It sets the window size, so the wanted size has to follow
    // it.
    if (!Layer::init()) return false;
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t) {
    if (!renderer) return;
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Displayed values include what cascading parents pass down: opacity 200 under a parent
    // showing 128 gives 200 * 128 / 255 = 100.
    Color4B c(getDisplayedColor(), getDisplayedOpacity());
    if (c.a == 0) return;
    // The corners are put into world space on each draw, which is why the flags go unused.
    quad_.bl = {worldTransform.apply({0, 0}), c, {0, 0}};
    quad_.br = {worldTransform.apply({size.width, 0}), c, {1, 0}};
    quad_.tl = {worldTransform.apply({0, size.height}), c, {0, 1}};
    quad_.tr = {worldTransform.apply({size.width, size.height}), c, {1, 1}};
    renderer->addQuads(getGlobalZOrder(), nullptr, blend_, &quad_, 1);
}

}  // namespace engine
