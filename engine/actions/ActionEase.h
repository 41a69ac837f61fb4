#pragma once
// Easing: an action that runs another one with its progress reshaped by a curve. The curves are
// also available as plain functions of t in 0..1 (0 maps to 0, 1 to 1).

#include "engine/actions/ActionInterval.h"

namespace engine {

namespace easing {
/// Sine ease in and out: slow at both ends, -(cos(pi t) - 1) / 2.
float sineInOut(float t);
/// Ease in with a rate: t to the power `rate` (rate 2 is quadratic).
float easeIn(float t, float rate);
}  // namespace easing

/// Base of the easing actions: holds the inner action (retained) and takes its duration.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    /// Updates the inner action at the eased progress.
    void update(float t) override;

    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action);
    /// The curve: maps progress t to the inner action's progress.
    virtual float ease(float t) const = 0;

private:
    ActionInterval* inner_ = nullptr;
};

/// Runs an action with sine ease in and out.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    EaseSineInOut* reverse() const override;

protected:
    EaseSineInOut() = default;
    float ease(float t) const override;
};

/// Runs an action eased in: progress t becomes t to the power `rate`. Its reverse eases the
/// reversed action with rate 1 / rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    EaseIn* reverse() const override;

    float getRate() const { return rate_; }

protected:
    EaseIn() = default;
    float ease(float t) const override;

private:
    float rate_ = 1;
};

}  // namespace engine
