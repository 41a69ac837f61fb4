#include "engine/scene/SlideInTransition.h"

#include <algorithm>

namespace engine {

SlideInTransition* SlideInTransition::create(float duration, Scene* scene, Edge from) {
    auto* transition = new SlideInTransition();
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->edge_ = from;
    transition->autorelease();
    return transition;
}

void SlideInTransition::apply(float t) {
    Size size = getContentSize();
    Vec2 start;
    switch (edge_) {
        case Edge::Left: start = {-size.width, 0}; break;
        case Edge::Right: start = {size.width, 0}; break;
        case Edge::Top: start = {0, size.height}; break;
        case Edge::Bottom: start = {0, -size.height}; break;
    }
    getInScene()->setPosition(start * (1 - t));
}

void SlideInTransition::startTransition() {
    elapsed_ = 0;
    apply(0);
    schedule(
        [this](float dt) {
            elapsed_ += dt;
            float t = getDuration() > 0 ? float(std::min(1.0, elapsed_ / getDuration())) : 1.0f;
            apply(t);
            if (t >= 1) {
                unschedule("slide");
                finish();
            }
        },
        "slide");
}

}  // namespace engine
