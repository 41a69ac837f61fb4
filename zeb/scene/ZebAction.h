#pragma once
// The framework's own sequence and spawn, a zero-length filler action, and two helpers that run a
// callback on a node after a delay, once or forever.
//
// ZebSequence and ZebSpawn time their two parts exactly as the engine's Sequence and Spawn do;
// they are types of their own so that a clone or reverse stays a framework action. Every create
// returns an autoreleased action, or null.

#include <cstdarg>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionInterval.h"

namespace engine {
class Node;
}

// An action of duration 0 that does nothing; the partner of a lone action in a sequence or spawn.
class ZebExtraAction : public engine::FiniteTimeAction {
public:
    static ZebExtraAction* create();

    ZebExtraAction* clone() const override;
    ZebExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ZebExtraAction() = default;
};

class ZebSequence : public engine::Sequence {
public:
    /// `a`, then `b`; null when either is null.
    static ZebSequence* createWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b);
    /// The actions up to the first null, folded from the left: ((a, b), c)...; a lone action is
    /// paired with a ZebExtraAction. A null `a` gives null.
    template <typename... Rest>
    static ZebSequence* create(engine::FiniteTimeAction* a, Rest... rest) {
        static_assert((std::is_convertible_v<Rest, engine::FiniteTimeAction*> && ...),
                      "ZebSequence::create takes actions");
        return createFolded(a, {static_cast<engine::FiniteTimeAction*>(rest)...});
    }
    /// The same with the rest of the list in a va_list of FiniteTimeAction*, ended by a null.
    static ZebSequence* createWithVariableList(engine::FiniteTimeAction* a, va_list rest);
    /// The actions folded from the left; empty gives null, one is paired with a ZebExtraAction.
    static ZebSequence* create(const std::vector<engine::FiniteTimeAction*>& actions);

    /// The clones of both parts.
    ZebSequence* clone() const override;
    /// The reverse of the second part, then the reverse of the first (null when one has none).
    ZebSequence* reverse() const override;

protected:
    ZebSequence() = default;

private:
    static ZebSequence* createFolded(engine::FiniteTimeAction* a, std::initializer_list<engine::FiniteTimeAction*> rest);
};

class ZebSpawn : public engine::Spawn {
public:
    /// `a` and `b` at once; the shorter one is padded to the longer's duration. Null when either
    /// is null.
    static ZebSpawn* createWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b);
    /// As ZebSequence::create.
    template <typename... Rest>
    static ZebSpawn* create(engine::FiniteTimeAction* a, Rest... rest) {
        static_assert((std::is_convertible_v<Rest, engine::FiniteTimeAction*> && ...),
                      "ZebSpawn::create takes actions");
        return createFolded(a, {static_cast<engine::FiniteTimeAction*>(rest)...});
    }
    static ZebSpawn* createWithVariableList(engine::FiniteTimeAction* a, va_list rest);
    static ZebSpawn* create(const std::vector<engine::FiniteTimeAction*>& actions);

    ZebSpawn* clone() const override;
    ZebSpawn* reverse() const override;

protected:
    ZebSpawn() = default;

private:
    static ZebSpawn* createFolded(engine::FiniteTimeAction* a, std::initializer_list<engine::FiniteTimeAction*> rest);
};

// The node runs a delay of `delay` seconds, then f(delay). As a node action it stops with the
// node's actions (or when the node leaves the scene) and advances with the capped frame step.
// Returns the action, or null (with a log line) for a null node or an empty f.
engine::Action* zeb_scheduleActionOnce(engine::Node* node, float delay, std::function<void(float)> f);
// The node runs, forever, a delay of `interval` seconds, then f(interval).
engine::Action* zeb_scheduleActionRepeat(engine::Node* node, float interval, std::function<void(float)> f);
