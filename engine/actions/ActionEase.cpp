/*
 * Wraps an action and bends its progress: the wrapper takes over the inner action's duration and
 * passes it a changed t on each update. The inner action is retained for the wrapper's lifetime
 * and is started and stopped along with it. Clones and reverses wrap a clone or reverse of the
 * inner action.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/Log.h"

namespace engine {

namespace easing {

// Slow at both ends: t 0.25 gives about 0.146, and t 0.5 gives 0.5.
float sineInOut(float t) {
    return static_cast<float>(-0.5 * (std::cos(std::numbers::pi * t) - 1.0));
}

float easeIn(float t, float rate) { return std::pow(t, rate); }

}  // namespace easing

namespace {

template <typename T>
T* autoreleasedOrNull(T* action, ActionInterval* inner, const char* name) {
    // Runs after initWithAction has already refused the null, so the wrapper holds nothing and can
    // simply be deleted.
    if (!inner) {
        logLine("%s::create: null action", name);
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ActionEase

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    initWithDuration(action->getDuration());
    // Balanced by the release in the destructor.
    action->retain();
    inner_ = action;
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { inner_->update(ease(t)); }

// ---------------------------------------------------------------------------------------------
// EaseSineInOut

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* ease = new EaseSineInOut();
    ease->initWithAction(action);
    return autoreleasedOrNull(ease, action, "EaseSineInOut");
}

EaseSineInOut* EaseSineInOut::clone() const { return create(getInnerAction()->clone()); }

EaseSineInOut* EaseSineInOut::reverse() const {
    ActionInterval* reversed = getInnerAction()->reverse();
    // An inner action without a reverse gives null here and does not reach create, which would log
    // it as an error.
    return reversed ? create(reversed) : nullptr;
}

float EaseSineInOut::ease(float t) const { return easing::sineInOut(t); }

// ---------------------------------------------------------------------------------------------
// EaseIn

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* ease = new EaseIn();
    ease->initWithAction(action);
    ease->rate_ = rate;
    return autoreleasedOrNull(ease, action, "EaseIn");
}

EaseIn* EaseIn::clone() const { return create(getInnerAction()->clone(), rate_); }

EaseIn* EaseIn::reverse() const {
    ActionInterval* reversed = getInnerAction()->reverse();
    // The inverse power undoes the curve: rate 2 turns 0.5 into 0.25, and rate 0.5 turns 0.25 back
    // into 0.5.
    return reversed ? create(reversed, 1.0f / rate_) : nullptr;
}

float EaseIn::ease(float t) const { return easing::easeIn(t, rate_); }

}  // namespace engine
