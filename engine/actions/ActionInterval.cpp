/*
 * Turns stepped seconds into progress and applies it to nodes, directly or through composites. The
 * outermost action is driven by step, which adds time and calls update(t); most composites hand
 * progress down by calling update on their parts, whose own elapsed time then stays at 0.
 * RepeatForever steps its inner action instead, because it needs the time left over. A run goes
 * from startWithTarget through updates to stop, and the node changers read the node's current
 * values at the start. Composites retain their parts and release them in the destructor.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

template <typename T>
T* autoreleased(T* action) {
    // The caller gets no reference of its own, so whoever keeps the action must retain it, as the
    // composites below do.
    action->autorelease();
    return action;
}

// Folds actions from the left into pairs: ((a, b), c)... Null entries are skipped; a single
// action is paired with an empty delay.
template <typename Pair, typename Range>
Pair* foldPairs(const Range& actions, const char* name) {
    // Holds the bare action after the first non-null entry and a Pair from the second one on,
    // which decides how it may be returned below.
    FiniteTimeAction* result = nullptr;
    int count = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        result = result ? Pair::createWithTwoActions(result, action) : action;
        ++count;
    }
    if (!result) {
        logLine("%s::create: no action given", name);
        return nullptr;
    }
    // A lone action need not be a Pair, so the cast below would be invalid for it. Wrapping it
    // with a zero delay gives a real Pair of the same duration.
    if (count == 1) return Pair::createWithTwoActions(result, DelayTime::create(0));
    return static_cast<Pair*>(result);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ActionInterval

bool ActionInterval::initWithDuration(float seconds) {
    setDuration(seconds);
    elapsed_ = 0;
    return true;
}

// Elapsed time is not clamped and may exceed the duration; RepeatForever reads that excess. With a
// duration of 0 this is true even before the first step.
bool ActionInterval::isDone() const { return elapsed_ >= getDuration(); }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    // A negative, infinite or NaN dt adds no time, but the update below still runs with the
    // unchanged progress. A NaN added here would stay in the sum until the next start.
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    const double duration = getDuration();
    // A duration of 0 gives full progress at once and avoids a division by zero. With a duration
    // of 2, an elapsed time of 0.5 gives 0.25 and one of 2.5 gives 1.
    const double t = duration > 0 ? std::min(1.0, elapsed_ / duration) : 1.0;
    update(static_cast<float>(t));
}

// ---------------------------------------------------------------------------------------------
// DelayTime

DelayTime* DelayTime::create(float seconds) {
    auto* action = new DelayTime();
    action->initWithDuration(seconds);
    return autoreleased(action);
}

DelayTime* DelayTime::clone() const { return create(getDuration()); }

DelayTime* DelayTime::reverse() const { return create(getDuration()); }

void DelayTime::update(float) {}

// ---------------------------------------------------------------------------------------------
// Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* sequence = new Sequence();
    if (!sequence->initWithTwoActions(first, second)) {
        // Nothing has been retained or autoreleased on this path, so a plain delete disposes of
        // the object.
        delete sequence;
        logLine("Sequence::createWithTwoActions: null action");
        return nullptr;
    }
    return autoreleased(sequence);
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldPairs<Sequence>(actions, "Sequence");
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return foldPairs<Sequence>(actions, "Sequence");
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    // Checked before anything is retained: on failure both pointers stay null and the destructor
    // releases nothing.
    if (!first || !second) return false;
    const float total = first->getDuration() + second->getDuration();
    initWithDuration(total);
    first->retain();
    second->retain();
    actions_[0] = first;
    actions_[1] = second;
    // Parts of 1 and 3 seconds give 0.25. When neither has a duration the split is 0, so the first
    // update goes to the second part and runs the first one on the way.
    split_ = total > 0 ? first->getDuration() / total : 0.0f;
    return true;
}

Sequence::~Sequence() {
    if (actions_[0]) actions_[0]->release();
    if (actions_[1]) actions_[1]->release();
}

Sequence* Sequence::clone() const {
    // The parts are cloned too, because they hold state of their own run, such as target and start
    // values, which two sequences cannot share.
    return createWithTwoActions(actions_[0]->clone(), actions_[1]->clone());
}

Sequence* Sequence::reverse() const {
    FiniteTimeAction* second = actions_[1]->reverse();
    FiniteTimeAction* first = actions_[0]->reverse();
    // One part without a reverse, such as MoveTo, leaves the whole sequence without one.
    return second && first ? createWithTwoActions(second, first) : nullptr;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started here. Each starts in update when it is reached, so the second one reads
    // the node's values as the first one left them.
    last_ = -1;
}

void Sequence::stop() {
    // Only the part updated last can still be running, as update stops a part when it leaves it.
    if (last_ != -1) actions_[last_]->stop();
    last_ = -1;
    ActionInterval::stop();
}

// Finds the part that t falls in, closes the part being left, then starts and updates the found
// one. With parts of 1 and 3 seconds, t = 0.5 is 2 seconds in: the second part gets (0.5 - 0.25) /
// 0.75 = 1/3, one second of its three.
void Sequence::update(float t) {
    Node* target = getTarget();
    int found;
    float partT;
    if (t < split_) {
        found = 0;
        partT = split_ > 0 ? t / split_ : 1.0f;
    } else {
        found = 1;
        // The split is 1 when the second part has no duration. That part is then reached only at t
        // = 1 and gets full progress, without a division by zero.
        partT = split_ >= 1 ? 1.0f : (t - split_) / (1 - split_);
    }

    if (found == 1) {
        if (last_ == -1) {
            // The first part was skipped over in one step: it still runs and ends.
            actions_[0]->startWithTarget(target);
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        } else if (last_ == 0) {
            // The first part's latest update may have fallen short of its end, say at 0.95.
            // Without this the second part would start from that unfinished state.
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        }
    } else if (last_ == 1) {
        // Progress went back (a reversing ease): rewind the second part.
        actions_[1]->update(0.0f);
        actions_[1]->stop();
    }

    // A part without duration has acted when it was reached; it does not act again.
    if (found == last_ && actions_[found]->getDuration() <= 0) return;
    // Starts a part only on entry; starting it on each update would make it read new start values
    // every time.
    if (found != last_) actions_[found]->startWithTarget(target);
    actions_[found]->update(partT);
    // Set after the tests above, which compare with the part of the previous update.
    last_ = found;
}

// ---------------------------------------------------------------------------------------------
// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* spawn = new Spawn();
    if (!spawn->initWithTwoActions(first, second)) {
        delete spawn;
        logLine("Spawn::createWithTwoActions: null action");
        return nullptr;
    }
    return autoreleased(spawn);
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldPairs<Spawn>(actions, "Spawn");
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return foldPairs<Spawn>(actions, "Spawn");
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return false;
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    initWithDuration(std::max(d1, d2));
    if (d1 > d2) {
        // For parts of 3 and 1 seconds, the second becomes a sequence of itself and a 2 second
        // delay, split at 1/3, so it ends at t = 1/3. Without the padding it would be stretched
        // over all 3 seconds.
        second = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d2 > d1) {
        first = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    // Retained after the padding, so the reference held is the one to the padded part; the padding
    // sequence retains the original action itself.
    first->retain();
    second->retain();
    one_ = first;
    two_ = second;
    return true;
}

Spawn::~Spawn() {
    if (one_) one_->release();
    if (two_) two_->release();
}

Spawn* Spawn::clone() const { return createWithTwoActions(one_->clone(), two_->clone()); }

// A padded part reverses to its delay followed by the reversed action, so what ran in the first of
// 3 seconds runs in the last one.
Spawn* Spawn::reverse() const {
    FiniteTimeAction* first = one_->reverse();
    FiniteTimeAction* second = two_->reverse();
    return first && second ? createWithTwoActions(first, second) : nullptr;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both parts start before either is updated, so they read the same start values, unlike the
    // parts of a Sequence.
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // The order matters when both set the same property outright: of two MoveTo actions, the
    // position set by two_ remains.
    one_->update(t);
    two_->update(t);
}

// ---------------------------------------------------------------------------------------------
// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* repeat = new Repeat();
    if (!repeat->initWithAction(action, times)) {
        delete repeat;
        logLine("Repeat::create: null action");
        return nullptr;
    }
    return autoreleased(repeat);
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    initWithDuration(action->getDuration() * static_cast<float>(times));
    action->retain();
    inner_ = action;
    times_ = times;
    return true;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* reversed = inner_->reverse();
    return reversed ? create(reversed, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With times 0 the inner action is not started, so neither stop nor update may touch it.
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // update already stops the inner action after its final run; the flag keeps it from being
    // stopped twice.
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) return;
    // Progress counted in runs of the inner action: every whole run that has passed gets its end.
    const double runs = static_cast<double>(t) * times_;
    // For 3 runs, t = 0.5 gives 1.5: the first run is ended, the second started and then updated
    // at 0.5 below. A jump from 0 to 1 ends all three here, each with its own start, so relative
    // moves add up.
    while (completed_ < times_ && runs >= completed_ + 1.0) {
        inner_->update(1.0f);
        inner_->stop();
        ++completed_;
        innerRunning_ = completed_ < times_;
        if (innerRunning_) inner_->startWithTarget(getTarget());
    }
    if (innerRunning_) inner_->update(static_cast<float>(runs - completed_));
}

// ---------------------------------------------------------------------------------------------
// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new RepeatForever();
    if (!repeat->initWithAction(action)) {
        delete repeat;
        logLine("RepeatForever::create: null action");
        return nullptr;
    }
    return autoreleased(repeat);
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* reversed = inner_->reverse();
    return reversed ? create(reversed) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // Stepped rather than updated, so that the inner action's own elapsed time tells when a cycle
    // ends and by how much it was passed.
    inner_->step(dt);
    if (!inner_->isDone()) return;
    const double duration = inner_->getDuration();
    // Must be read before the restart below, which sets the inner elapsed time back to 0.
    double left = inner_->getElapsed() - duration;
    inner_->stop();
    inner_->startWithTarget(getTarget());
    if (duration <= 0) return;  // an instant cycle runs once per frame
    // Carry the time left over into the next cycle, one cycle at most per frame.
    if (left > duration) left = std::fmod(left, duration);
    // With a cycle of 1 second, an elapsed time of 1.25 starts the next cycle at 0.25. At 3.6, 2.6
    // is left and fmod keeps 0.6: the whole cycles between are dropped, but the rhythm holds.
    if (left > 0) inner_->step(static_cast<float>(left));
}

// ---------------------------------------------------------------------------------------------
// TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* targeted = new TargetedAction();
    if (!targeted->initWithTarget(target, action)) {
        delete targeted;
        logLine("TargetedAction::create: null %s", target ? "action" : "target");
        return nullptr;
    }
    return autoreleased(targeted);
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return false;
    initWithDuration(action->getDuration());
    // The reference keeps the node alive as long as this action exists, even if it leaves the
    // scene meanwhile.
    target->retain();
    action->retain();
    forcedTarget_ = target;
    action_ = action;
    return true;
}

TargetedAction::~TargetedAction() {
    if (action_) action_->release();
    if (forcedTarget_) forcedTarget_->release();
}

// Only the action is cloned; the copy acts on the same forced node.
TargetedAction* TargetedAction::clone() const { return create(forcedTarget_, action_->clone()); }

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* reversed = action_->reverse();
    return reversed ? create(forcedTarget_, reversed) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The node passed in is bound to this wrapper only; the wrapped action sees just the forced
    // one.
    action_->startWithTarget(forcedTarget_);
}

void TargetedAction::stop() {
    action_->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) { action_->update(t); }

// ---------------------------------------------------------------------------------------------
// MoveBy, MoveTo

MoveBy* MoveBy::create(float seconds, Vec2 delta) {
    auto* action = new MoveBy();
    action->initWithDuration(seconds);
    action->delta_ = delta;
    return autoreleased(action);
}

MoveBy* MoveBy::clone() const { return create(getDuration(), delta_); }

MoveBy* MoveBy::reverse() const { return create(getDuration(), -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ is the position this move set last, against which update detects changes made by
    // others.
    start_ = previous_ = target ? target->getPosition() : Vec2();
}

void MoveBy::update(float t) {
    Node* target = getTarget();
    if (!target) return;
    // Whatever moved the node since the last update (another move, the game) is kept.
    start_ += target->getPosition() - previous_;
    // Say the x offset is 100 and the node, set to x = 40 at t = 0.4, was pushed to 50. start_
    // goes from 0 to 10, and t = 0.5 gives 10 + 50 = 60.
    const Vec2 position = start_ + delta_ * t;
    target->setPosition(position);
    previous_ = position;
}

MoveTo* MoveTo::create(float seconds, Vec2 position) {
    auto* action = new MoveTo();
    action->initWithDuration(seconds);
    action->end_ = position;
    return autoreleased(action);
}

MoveTo* MoveTo::clone() const { return create(getDuration(), end_); }

MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
    Node* target = getTarget();
    if (!target) return;
    // At the end the given position is set as it is, since the interpolated sum could differ by
    // rounding. Unlike in MoveBy, changes made by others since the last update are overwritten.
    target->setPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

// ---------------------------------------------------------------------------------------------
// ScaleTo, ScaleBy

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(seconds);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return autoreleased(action);
}

ScaleTo* ScaleTo::clone() const { return create(getDuration(), endX_, endY_); }

ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    Node* target = getTarget();
    if (!target) return;
    if (t >= 1) {
        target->setScale(endX_, endY_);
        return;
    }
    target->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float seconds, float factor) { return create(seconds, factor, factor); }

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(seconds);
    action->factorX_ = factorX;
    action->factorY_ = factorY;
    return autoreleased(action);
}

ScaleBy* ScaleBy::clone() const { return create(getDuration(), factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so there is nothing to return; a factor of 4 reverses to 0.25.
    if (factorX_ == 0 || factorY_ == 0) return nullptr;
    return create(getDuration(), 1.0f / factorX_, 1.0f / factorY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scales the base has just read. The end is worked out at each start, so a
    // factor of 2 repeated three times takes scale 1 to 2, 4 and 8; ScaleTo::update does the
    // interpolation.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// ---------------------------------------------------------------------------------------------
// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(seconds);
    action->to_ = opacity;
    return autoreleased(action);
}

FadeTo* FadeTo::clone() const { return create(getDuration(), to_); }

FadeTo* FadeTo::reverse() const { return nullptr; }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    Node* target = getTarget();
    if (!target) return;
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - from_) * t;
    // Rounds to the nearest whole value, halves away from zero: from 255 to 0, t = 0.5 gives 127.5
    // and so 128. The clamp precedes the cast because progress outside 0..1 could leave the byte
    // range.
    target->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeIn* FadeIn::create(float seconds) {
    auto* action = new FadeIn();
    action->initWithDuration(seconds);
    // Only the end is fixed here. The start is read when the action starts, so a half visible node
    // fades from its current opacity, not from 0.
    action->to_ = 255;
    return autoreleased(action);
}

FadeIn* FadeIn::clone() const { return create(getDuration()); }

// Goes to 0, not back to the opacity the node had before fading in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(getDuration()); }

FadeOut* FadeOut::create(float seconds) {
    auto* action = new FadeOut();
    action->initWithDuration(seconds);
    action->to_ = 0;
    return autoreleased(action);
}

FadeOut* FadeOut::clone() const { return create(getDuration()); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(getDuration()); }

// ---------------------------------------------------------------------------------------------
// RotateTo, RotateBy

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* action = new RotateTo();
    action->initWithDuration(seconds);
    action->end_ = degrees;
    return autoreleased(action);
}

RotateTo* RotateTo::clone() const { return create(getDuration(), end_); }

RotateTo* RotateTo::reverse() const { return nullptr; }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0.0f;
    // The shorter way round: the turn lies in [-180, 180].
    float turn = std::fmod(end_ - start_, 360.0f);
    // fmod keeps the sign of the difference, so the turn is within 360 either way and one
    // correction is enough. From 350 to 10 it is -340, which becomes 20, and the node ends at 370.
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    turn_ = turn;
}

void RotateTo::update(float t) {
    if (Node* target = getTarget()) target->setRotation(start_ + turn_ * t);
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(seconds);
    action->turn_ = degrees;
    return autoreleased(action);
}

RotateBy* RotateBy::clone() const { return create(getDuration(), turn_); }

RotateBy* RotateBy::reverse() const { return create(getDuration(), -turn_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at each start, so a repeated turn continues from where the previous one ended.
    start_ = target ? target->getRotation() : 0.0f;
}

void RotateBy::update(float t) {
    // The angle is used without shortening, so 720 makes two full turns. Rotation is set from
    // start_ outright, which overwrites changes made by others during the turn.
    if (Node* target = getTarget()) target->setRotation(start_ + turn_ * t);
}

}  // namespace engine
