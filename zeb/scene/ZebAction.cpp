/*
 * Builds sequences and spawns of any length out of the engine's two-part actions, and schedules
 * functions on nodes with them. The argument lists and vectors all end in fold(), which nests
 * pairs from the left and uses an idle filler when there is just one action. The factories return
 * autoreleased objects, or null when a part is missing. The scheduling functions wrap a delay and
 * a call into such a sequence and run it on the node.
 */
#include "zeb/scene/ZebAction.h"

#include <iterator>

#include "engine/actions/ActionInstant.h"
#include "engine/scene/Node.h"
#include "zeb/platform/ZebText.h"

// ---- ZebExtraAction ----------------------------------------------------------------------------

ZebExtraAction* ZebExtraAction::create() {
    // Autoreleased, so it lives on only if an owner, such as the pair it fills, retains it.
    auto* action = new ZebExtraAction();
    action->autorelease();
    return action;
}

// The filler has no state of its own, so a fresh one serves as both its copy and its reverse.
ZebExtraAction* ZebExtraAction::clone() const { return create(); }
ZebExtraAction* ZebExtraAction::reverse() const { return create(); }
void ZebExtraAction::step(float /*dt*/) {}
void ZebExtraAction::update(float /*t*/) {}

// ---- Folding -----------------------------------------------------------------------------------

namespace {

// result = first; for each next n: result = pair(result, n). A lone action is paired with a filler.
template <typename T, typename Range>
T* fold(engine::FiniteTimeAction* first, const Range& rest) {
    if (!first) return nullptr;
    // The pair type needs two parts, and the filler adds no effect to the lone action.
    if (std::empty(rest)) return T::createWithTwoActions(first, ZebExtraAction::create());
    T* result = nullptr;
    engine::FiniteTimeAction* left = first;
    for (engine::FiniteTimeAction* next : rest) {
        // Three actions a, b, c become pair(pair(a, b), c). The inner pairs are autoreleased, so
        // giving up halfway needs no cleanup here.
        result = T::createWithTwoActions(left, next);
        if (!result) return nullptr;  // a null part (reported by the engine)
        left = result;
    }
    return result;
}

// The first null ends the list, as in the variable-argument form: b, null, c yields only b.
std::vector<engine::FiniteTimeAction*> untilNull(std::initializer_list<engine::FiniteTimeAction*> list) {
    std::vector<engine::FiniteTimeAction*> out;
    for (engine::FiniteTimeAction* action : list) {
        if (!action) break;
        out.push_back(action);
    }
    return out;
}

// The caller must end the arguments with a null pointer of this type, as nothing else tells the
// loop where to stop.
std::vector<engine::FiniteTimeAction*> untilNull(va_list list) {
    std::vector<engine::FiniteTimeAction*> out;
    while (engine::FiniteTimeAction* action = va_arg(list, engine::FiniteTimeAction*)) out.push_back(action);
    return out;
}

template <typename T>
T* vectorFold(const std::vector<engine::FiniteTimeAction*>& actions) {
    // Must come before front(), which is undefined on an empty vector. Nulls inside the vector are
    // not terminators here; they reach the pairing and make the whole result null.
    if (actions.empty()) return nullptr;
    return fold<T>(actions.front(), std::vector<engine::FiniteTimeAction*>(actions.begin() + 1, actions.end()));
}

}  // namespace

// ---- ZebSequence -------------------------------------------------------------------------------

ZebSequence* ZebSequence::createWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b) {
    auto* sequence = new ZebSequence();
    if (!sequence->initWithTwoActions(a, b)) {
        // The new object holds a single reference, so this release destroys it; on success
        // autorelease takes that reference over instead.
        sequence->release();
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

ZebSequence* ZebSequence::createFolded(engine::FiniteTimeAction* a, std::initializer_list<engine::FiniteTimeAction*> rest) {
    return fold<ZebSequence>(a, untilNull(rest));
}

ZebSequence* ZebSequence::createWithVariableList(engine::FiniteTimeAction* a, va_list rest) {
    // A null first action may itself be the terminator, so the remaining arguments must not be
    // read.
    if (!a) return nullptr;
    return fold<ZebSequence>(a, untilNull(rest));
}

ZebSequence* ZebSequence::create(const std::vector<engine::FiniteTimeAction*>& actions) {
    return vectorFold<ZebSequence>(actions);
}

ZebSequence* ZebSequence::clone() const {
    // Both halves are cloned too, so the copy shares no running state with this sequence.
    return createWithTwoActions(getFirstAction()->clone(), getSecondAction()->clone());
}

ZebSequence* ZebSequence::reverse() const {
    // Playing backwards needs the halves swapped as well as reversed: a then b becomes reversed b,
    // then reversed a.
    return createWithTwoActions(getSecondAction()->reverse(), getFirstAction()->reverse());
}

// ---- ZebSpawn ----------------------------------------------------------------------------------

ZebSpawn* ZebSpawn::createWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b) {
    auto* spawn = new ZebSpawn();
    if (!spawn->initWithTwoActions(a, b)) {
        spawn->release();
        return nullptr;
    }
    spawn->autorelease();
    return spawn;
}

ZebSpawn* ZebSpawn::createFolded(engine::FiniteTimeAction* a, std::initializer_list<engine::FiniteTimeAction*> rest) {
    return fold<ZebSpawn>(a, untilNull(rest));
}

ZebSpawn* ZebSpawn::createWithVariableList(engine::FiniteTimeAction* a, va_list rest) {
    if (!a) return nullptr;
    return fold<ZebSpawn>(a, untilNull(rest));
}

ZebSpawn* ZebSpawn::create(const std::vector<engine::FiniteTimeAction*>& actions) { return vectorFold<ZebSpawn>(actions); }

ZebSpawn* ZebSpawn::clone() const {
    return createWithTwoActions(getFirstAction()->clone(), getSecondAction()->clone());
}

ZebSpawn* ZebSpawn::reverse() const {
    // The halves run side by side, so reversing each is enough and their order stays.
    return createWithTwoActions(getFirstAction()->reverse(), getSecondAction()->reverse());
}

// ---- Scheduling on nodes -----------------------------------------------------------------------

namespace {

// Builds the sequence without starting it. A null node or an empty function is logged under the
// caller's name and gives null, which the callers test before they touch the node.
ZebSequence* delayThenCall(const char* who, engine::Node* node, float seconds, std::function<void(float)> f) {
    if (!node || !f) {
        __ZEBLOG(__FILE__, __LINE__)("%s: %s ignored", who, node ? "an empty function" : "a null node");
        return nullptr;
    }
    // The function receives the requested delay, not the measured time: a delay of 0.5 always
    // calls f(0.5f).
    return ZebSequence::createWithTwoActions(engine::DelayTime::create(seconds),
                                             engine::CallFunc::create([f = std::move(f), seconds] { f(seconds); }));
}

}  // namespace

engine::Action* zeb_scheduleActionOnce(engine::Node* node, float delay, std::function<void(float)> f) {
    ZebSequence* sequence = delayThenCall("zeb_scheduleActionOnce", node, delay, std::move(f));
    return sequence ? node->runAction(sequence) : nullptr;
}

engine::Action* zeb_scheduleActionRepeat(engine::Node* node, float interval, std::function<void(float)> f) {
    ZebSequence* sequence = delayThenCall("zeb_scheduleActionRepeat", node, interval, std::move(f));
    // The delay is the first part of each round, so the first call comes after one full interval
    // rather than at once.
    return sequence ? node->runAction(engine::RepeatForever::create(sequence)) : nullptr;
}
