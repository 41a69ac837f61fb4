#pragma once
// The base of every action: something that changes a node over time when the action manager
// steps it once per frame.
//
// Life of an action: `startWithTarget(node)` binds it and takes the node's starting state; then
// `step(dt)` is called every frame until `isDone()`; then `stop()` unbinds it. `update(t)` applies
// the action at progress t (0 at the start, 1 at the end); composite actions drive their parts
// through it. `clone()` gives a fresh, unstarted copy; `reverse()` the action that undoes this one.
// Both return autoreleased objects, or nullptr when the action has no reverse.

#include "engine/base/Ref.h"

namespace engine {

class Node;
class ActionManager;

class Action : public Ref {
public:
    /// Tag of an action that has none.
    static constexpr int kInvalidTag = -1;

    /// A fresh, unstarted copy (autoreleased).
    virtual Action* clone() const = 0;
    /// The action that undoes this one (autoreleased), or nullptr.
    virtual Action* reverse() const = 0;

    /// True when the action has finished; the action manager then stops and drops it.
    virtual bool isDone() const { return true; }
    /// Binds the action to `target` and records the target's starting state.
    virtual void startWithTarget(Node* target);
    /// Unbinds the action from its target (getTarget() becomes null).
    virtual void stop();
    /// Advances the action by `dt` seconds.
    virtual void step(float dt);
    /// Applies the action at progress `t` (0 to 1).
    virtual void update(float t);

    /// The node the action acts on now (null before start and after stop).
    Node* getTarget() const { return target_; }
    /// Changes the node the action acts on (composite actions use it).
    void setTarget(Node* target) { target_ = target; }
    /// The node given to the last startWithTarget (kept after stop).
    Node* getOriginalTarget() const { return originalTarget_; }

    /// A number chosen by the caller to find or stop the action later.
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

private:
    friend class ActionManager;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    bool managed_ = false;  // held by an action manager
};

/// An action with a known length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

    /// Length in seconds.
    float getDuration() const { return duration_; }
    /// Sets the length; negative or non-finite values become 0.
    void setDuration(float seconds);

protected:
    FiniteTimeAction() = default;

private:
    float duration_ = 0;
};

}  // namespace engine
