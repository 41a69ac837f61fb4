/*
 * Moves the in scene from one full size outside the chosen edge to the origin, driven by
 * runProgress().
 */
#include "engine/scene/SlideInTransition.h"

#include <algorithm>

namespace engine {

SlideInTransition* SlideInTransition::create(float duration, Scene* scene, Edge from) {
    return createWith(new SlideInTransition(), duration, scene, [from](SlideInTransition& t) { t.edge_ = from; });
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
    // With Left and width 800, x is -800 at t = 0, -200 at 0.75 and 0 at 1.
    getInScene()->setPosition(start * (1 - t));
}

void SlideInTransition::startTransition() {
    runProgress("slide", [this](float t) { apply(t); });
}

}  // namespace engine
