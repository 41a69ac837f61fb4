#pragma once
// Actions without duration: they act once, when they are reached (update(1)), and are done.
// Every `create` returns an autoreleased action.

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

    /// True after its first step.
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    /// Acts (update(1)) and is done.
    void step(float dt) override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

/// Calls a function, without arguments or with the node the action runs on. A call whose
/// function is empty logs one line and does nothing.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create(std::function<void(Node*)> function);

    CallFunc* clone() const override;
    /// The same call.
    CallFunc* reverse() const override;
    void update(float t) override;

protected:
    CallFunc() = default;

private:
    std::function<void()> function_;
    std::function<void(Node*)> nodeFunction_;
};

/// CallFunc made with a function that takes the node.
using CallFuncN = CallFunc;

/// Makes the node visible; its reverse is Hide.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Show() = default;
};

/// Makes the node invisible; its reverse is Show.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Hide() = default;
};

/// Removes the node from its parent, with clean-up (its actions and schedules stop) unless
/// `cleanup` is false.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    /// Removing has no reverse: nullptr.
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    RemoveSelf() = default;

private:
    bool cleanup_ = true;
};

}  // namespace engine
