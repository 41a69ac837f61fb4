#pragma once
// Runs actions on nodes. Once per frame `update(dt)` steps every action of every target that is
// not paused: targets in the order they got their first action, a target's actions in the order
// they were added. A finished action is stopped and dropped.
//
// The manager retains each action while it runs and releases it when it finishes or is removed.
// It does not keep targets alive between frames: a node removes its actions when it is cleaned
// up or destroyed (`removeAllActionsFromTarget`). While a target's actions are being stepped the
// target is retained, so an action that removes its own node from the scene is safe.
//
// Adding and removing are safe at any time, also from inside an action: an action added during
// `update` first steps in the next frame, one removed during `update` is not stepped again.
// Pausing is per target. Pausing a target that has no actions has no lasting effect; the paused
// flag of the first action added to a target sets its state, later ones follow that state.
// The frame pass does not allocate once its containers have grown.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    /// A new, empty action manager (autoreleased).
    static ActionManager* create();

    ~ActionManager() override;

    /// Starts `action` on `target` (calls action->startWithTarget(target)) and retains it. An
    /// action that is already running in a manager is refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    /// Removes a running action; it is released without a call to its stop().
    void removeAction(Action* action);
    /// Removes every action of `target`.
    void removeAllActionsFromTarget(Node* target);
    /// Removes the first action of `target` with `tag`.
    void removeActionByTag(int tag, Node* target);
    /// Removes every action of `target` with `tag`.
    void removeAllActionsByTag(int tag, Node* target);
    /// Removes every action of every target.
    void removeAllActions();

    /// The first running action of `target` with `tag`, or nullptr.
    Action* getActionByTag(int tag, const Node* target) const;
    /// Number of actions `target` is running.
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    /// Number of actions running on all targets.
    std::size_t getNumberOfRunningActions() const { return liveActions_; }

    /// Stops stepping the actions of `target` (their time does not pass).
    void pauseTarget(Node* target);
    /// Steps them again.
    void resumeTarget(Node* target);
    /// True when `target` has actions and is paused.
    bool isTargetPaused(const Node* target) const;

    /// Steps every running action by `dt` seconds.
    void update(float dt);

protected:
    ActionManager();

private:
    struct Slot {
        Action* action = nullptr;   // null once removed
        std::uint32_t addedInPass = 0;
    };
    struct Element {
        Node* target = nullptr;
        bool paused = false;
        std::size_t live = 0;
        std::vector<Slot> slots;
    };

    Element* findElement(const Node* target) const;
    void removeSlot(Element* element, std::size_t index);
    void compactElement(Element* element);
    void compactAll();
    void releaseTargetEntry(const Node* target);
    void flushReleases();

    bool inPass_ = false;
    bool dirty_ = false;
    bool flushing_ = false;
    std::uint32_t passId_ = 0;
    std::size_t liveActions_ = 0;
    std::vector<Element*> elements_;  // arrival order
    std::unordered_map<const Node*, Element*> byTarget_;
    std::vector<std::unordered_map<const Node*, Element*>::node_type> spareNodes_;  // for reuse
    std::vector<Element*> freeElements_;
    std::vector<Action*> pendingReleases_;  // removed actions, released outside the pass
};

}  // namespace engine
