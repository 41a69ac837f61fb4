/*
 * Gives actions their default behaviour: binding to a node, and doing nothing when stepped.
 */
#include "engine/actions/Action.h"

#include <cmath>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

void FiniteTimeAction::setDuration(float seconds) {
    // NaN also ends up as 0.
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
}

}  // namespace engine
