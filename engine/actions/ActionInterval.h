#pragma once
// Actions that take time: the interval base, the composites (sequence, spawn, repeat, repeat
// forever, targeted) and the node changers (move, scale, fade, rotate, delay).
//
// An interval action counts the seconds it has been stepped and applies progress
// elapsed / duration, clamped to 1, through update(t). Elapsed time is kept in double precision,
// so n steps of dt reach a duration of n × dt exactly as the caller expects. Every `create`
// returns an autoreleased action, or nullptr (with a log line) for an invalid argument.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    /// True once the elapsed time has reached the duration.
    bool isDone() const override;
    /// Resets the elapsed time and binds the target.
    void startWithTarget(Node* target) override;
    /// Adds `dt` to the elapsed time and applies the matching progress.
    void step(float dt) override;

    /// Seconds stepped since the start.
    double getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;
    /// Sets the duration (seconds; invalid values become 0).
    bool initWithDuration(float seconds);

private:
    double elapsed_ = 0;
};

/// Waits: changes nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
};

/// Two actions one after the other. The first part takes the share d1 / (d1 + d2) of the
/// progress, the second the rest; a part that is skipped over in one step still gets its end.
class Sequence : public ActionInterval {
public:
    /// The two actions in order; nullptr when either is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    /// The actions in order, folded from the left: ((a, b), c)...; one action is paired with an
    /// empty delay. Null entries are skipped; nullptr when none is left.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    ~Sequence() override;

    Sequence* clone() const override;
    /// The reverse of the second part, then the reverse of the first.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getFirstAction() const { return actions_[0]; }
    FiniteTimeAction* getSecondAction() const { return actions_[1]; }

protected:
    Sequence() = default;
    /// Holds both parts (retained); false when either is null.
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

private:
    FiniteTimeAction* actions_[2] = {nullptr, nullptr};
    float split_ = 0;  // progress at which the second part starts
    int last_ = -1;    // index of the part updated last, -1 before the first update
};

/// Two actions at the same time. The shorter one is followed by a delay up to the longer one's
/// duration, so both parts see the same progress.
class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    /// Folded from the left like Sequence::create.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    /// The two parts, the shorter one already padded with its delay.
    FiniteTimeAction* getFirstAction() const { return one_; }
    FiniteTimeAction* getSecondAction() const { return two_; }

protected:
    Spawn() = default;
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

private:
    FiniteTimeAction* one_ = nullptr;
    FiniteTimeAction* two_ = nullptr;
};

/// An action run `times` times in a row; its duration is times × the action's.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return inner_; }

protected:
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned times);

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

/// An action run again and again until it is stopped. The time left over when the action ends
/// is carried into its next run, so a cycle of d seconds ends every d seconds exactly.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return inner_; }

protected:
    RepeatForever() = default;
    bool initWithAction(ActionInterval* action);

private:
    ActionInterval* inner_ = nullptr;
};

/// Runs an action on another node than the one it is run on (the forced target is retained).
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Node* getForcedTarget() const { return forcedTarget_; }

protected:
    TargetedAction() = default;
    bool initWithTarget(Node* target, FiniteTimeAction* action);

private:
    Node* forcedTarget_ = nullptr;
    FiniteTimeAction* action_ = nullptr;
};

/// Moves the node by an offset (design units). Moves by that run together add up, and a
/// position change made by someone else meanwhile is kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, Vec2 delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;

private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

/// Moves the node to a position (design units); it ends exactly there.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, Vec2 position);
    MoveTo* clone() const override;
    /// A move to has no reverse: nullptr.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;

private:
    Vec2 end_;
    Vec2 start_;
};

/// Scales the node to the given X and Y scales.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    /// A scale to has no reverse: nullptr.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

/// Multiplies the node's X and Y scales by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float factor);
    static ScaleBy* create(float seconds, float factorX, float factorY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;

private:
    float factorX_ = 1, factorY_ = 1;
};

/// Changes the node's opacity to a value 0..255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, std::uint8_t opacity);
    FadeTo* clone() const override;
    /// A fade to has no reverse: nullptr.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    std::uint8_t to_ = 255;
    std::uint8_t from_ = 255;
};

/// Fades to full opacity (255); its reverse is FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

/// Fades to transparent (0); its reverse is FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

/// Turns the node to an angle (degrees, clockwise) the shorter way round: the turn is at most
/// 180 degrees, so the end rotation may differ from the given angle by a multiple of 360.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    RotateTo* clone() const override;
    /// A rotate to has no reverse: nullptr.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

private:
    float end_ = 0;
    float start_ = 0;
    float turn_ = 0;
};

/// Turns the node by an angle (degrees, clockwise; negative turns anticlockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

private:
    float turn_ = 0;
    float start_ = 0;
};

}  // namespace engine
