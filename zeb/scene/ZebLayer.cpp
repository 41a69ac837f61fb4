/*
 * Creates the framework layer, offers it the caller's site for a diagnostic hint, and draws that
 * hint after the engine's visit.
 */
#include "zeb/scene/ZebLayer.h"

ZebLayer* ZebLayer::create() {
    ZebLayer* layer = new ZebLayer();
    if (!layer->init()) {
        // Not yet autoreleased, so a layer that failed to initialise is deleted here.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->attachStackHint("ZebLayer", ZebStackInfo::getInfoByStackLevel(1));
    return layer;
}

void ZebLayer::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                     std::uint32_t parentFlags) {
    engine::Layer::visit(renderer, parentTransform, parentFlags);
    if (isVisible() && isHintShowing())
        hint_->drawAround(renderer, getVisitTransform(), getContentSize(), getGlobalZOrder());
}
