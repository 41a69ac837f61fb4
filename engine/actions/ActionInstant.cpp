/*
 * Runs actions that take no time: one step calls update(1) and marks the action as done. The
 * subclasses put their effect in update, so a composite can trigger them directly, without step.
 * Their factories allocate with new and hand back an autoreleased object. startWithTarget binds
 * the node and clears the done flag, so it comes before each run.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared on each start, so the same object can run again after it has finished.
    done_ = false;
}

void ActionInstant::step(float) {
    update(1.0f);
    done_ = true;
}

// ---------------------------------------------------------------------------------------------
// CallFunc

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return autoreleased(action);
}

CallFunc* CallFunc::create(std::function<void(Node*)> function) {
    auto* action = new CallFunc();
    action->nodeFunction_ = std::move(function);
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const {
    auto* action = new CallFunc();
    action->function_ = function_;
    // Both functions are copied along with what they captured; create fills only one of them.
    action->nodeFunction_ = nodeFunction_;
    return autoreleased(action);
}

CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float) {
    if (function_) {
        function_();
    } else if (nodeFunction_) {
        // The target is passed on unchecked, so the function receives null when the action has
        // none.
        nodeFunction_(getTarget());
    } else {
        logLine("CallFunc: the function to call is empty");
    }
}

// ---------------------------------------------------------------------------------------------
// Show, Hide, RemoveSelf

Show* Show::create() { return autoreleased(new Show()); }

Show* Show::clone() const { return create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (Node* target = getTarget()) target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (Node* target = getTarget()) target->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

// A null here also makes the reverse of a Sequence or Spawn that holds this action null.
RemoveSelf* RemoveSelf::reverse() const { return nullptr; }

void RemoveSelf::update(float) {
    if (Node* target = getTarget()) target->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
