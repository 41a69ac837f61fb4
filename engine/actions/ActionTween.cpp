/*
 * Turns an action's progress into a value between two ends and hands it, with its key, to the
 * target. startWithTarget looks up the target's delegate interface, update sends values through
 * it, and stop forgets it, so an update outside that span sends nothing.
 */
#include "engine/actions/ActionTween.h"

#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionTween* ActionTween::create(float seconds, const std::string& key, float from, float to) {
    auto* action = new ActionTween();
    action->initWithDuration(seconds, key, from, to);
    action->autorelease();
    return action;
}

bool ActionTween::initWithDuration(float seconds, const std::string& key, float from, float to) {
    ActionInterval::initWithDuration(seconds);
    key_ = key;
    from_ = from;
    to_ = to;
    return true;
}

ActionTween* ActionTween::clone() const { return create(getDuration(), key_, from_, to_); }

ActionTween* ActionTween::reverse() const { return create(getDuration(), key_, to_, from_); }

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    delegate_ = dynamic_cast<ActionTweenDelegate*>(target);
    if (target && !delegate_) {
        logLine("ActionTween \"%s\": the target takes no tweened values",
                     key_.c_str());
    }
}

void ActionTween::stop() {
    delegate_ = nullptr;
    ActionInterval::stop();
}

void ActionTween::update(float t) {
    // From 10 to 20, t 0.25 sends 12.5; from t 1 on, exactly the end value goes out, without
    // rounding.
    if (delegate_) delegate_->updateTweenAction(t >= 1 ? to_ : from_ + (to_ - from_) * t, key_);
}

}  // namespace engine
