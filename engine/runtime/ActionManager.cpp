#include "engine/runtime/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() {
    elements_.reserve(64);
    pendingReleases_.reserve(64);
}

ActionManager* ActionManager::create() {
    auto* manager = new ActionManager();
    manager->autorelease();
    return manager;
}

ActionManager::~ActionManager() {
    removeAllActions();
    for (Element* element : freeElements_) delete element;
}

// ---------------------------------------------------------------------------------------------
// The frame pass

void ActionManager::update(float dt) {
    if (inPass_) return;
    retain();  // an action may drop the last reference to this manager
    inPass_ = true;
    if (++passId_ == 0) ++passId_;  // 0 marks slots added outside a pass
    // Elements and slots added during the pass are appended; the captured count and the pass
    // number keep them out of this pass. Removed slots are only cleared until the pass ends.
    const std::size_t elementCount = elements_.size();
    for (std::size_t i = 0; i < elementCount; ++i) {
        Element* element = elements_[i];
        if (element->paused || element->live == 0) continue;
        // An action may remove its own node from the scene; the node lives until its actions
        // have been stepped.
        Node* target = element->target;
        target->retain();
        for (std::size_t j = 0; j < element->slots.size(); ++j) {
            if (element->paused) break;
            Action* action = element->slots[j].action;
            if (!action || element->slots[j].addedInPass == passId_) continue;
            action->step(dt);
            // The step may have removed the action, or appended slots (re-read by index).
            if (element->slots[j].action == action && action->isDone()) {
                action->stop();
                if (element->slots[j].action == action) removeSlot(element, j);
            }
        }
        target->release();  // may destroy the node, which removes its remaining actions
    }
    inPass_ = false;
    if (dirty_) compactAll();
    flushReleases();
    release();
}

// ---------------------------------------------------------------------------------------------
// Adding and removing

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logLine("ActionManager::addAction: %s ignored",
                     action ? "null target" : "null action");
        return;
    }
    if (action->managed_) {
        logLine("ActionManager::addAction: the action is already running");
        return;
    }
    Element* element = findElement(target);
    if (!element) {
        if (freeElements_.empty()) {
            element = new Element();
        } else {
            element = freeElements_.back();
            freeElements_.pop_back();
        }
        element->target = target;
        element->live = 0;
        element->slots.clear();
        elements_.push_back(element);
        if (spareNodes_.empty()) {
            byTarget_.emplace(target, element);
        } else {
            auto node = std::move(spareNodes_.back());
            spareNodes_.pop_back();
            node.key() = target;
            node.mapped() = element;
            byTarget_.insert(std::move(node));
        }
    }
    // An element emptied during a pass is still there; the new first action sets its state.
    if (element->live == 0) element->paused = paused;
    action->retain();
    action->managed_ = true;
    element->slots.push_back(Slot{action, inPass_ ? passId_ : 0});
    ++element->live;
    ++liveActions_;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->managed_) return;
    Element* element = findElement(action->getOriginalTarget());
    if (!element) return;
    for (std::size_t j = 0; j < element->slots.size(); ++j) {
        if (element->slots[j].action == action) {
            removeSlot(element, j);
            break;
        }
    }
    compactElement(element);
    flushReleases();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (std::size_t j = 0; j < element->slots.size(); ++j) {
        if (element->slots[j].action) removeSlot(element, j);
    }
    compactElement(element);
    flushReleases();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (std::size_t j = 0; j < element->slots.size(); ++j) {
        Action* action = element->slots[j].action;
        if (action && action->getTag() == tag) {
            removeSlot(element, j);
            break;
        }
    }
    compactElement(element);
    flushReleases();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (std::size_t j = 0; j < element->slots.size(); ++j) {
        Action* action = element->slots[j].action;
        if (action && action->getTag() == tag) removeSlot(element, j);
    }
    compactElement(element);
    flushReleases();
}

void ActionManager::removeAllActions() {
    for (Element* element : elements_) {
        for (std::size_t j = 0; j < element->slots.size(); ++j) {
            if (element->slots[j].action) removeSlot(element, j);
        }
    }
    if (!inPass_) compactAll();
    flushReleases();
}

// ---------------------------------------------------------------------------------------------
// Queries and pausing

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = findElement(target);
    if (!element) return nullptr;
    for (const Slot& slot : element->slots) {
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = findElement(target);
    return element ? element->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    Element* element = findElement(target);
    if (element && element->live > 0) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Element* element = findElement(target);
    if (element) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* element = findElement(target);
    return element && element->live > 0 && element->paused;
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping

ActionManager::Element* ActionManager::findElement(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::removeSlot(Element* element, std::size_t index) {
    Action* action = element->slots[index].action;
    element->slots[index].action = nullptr;
    action->managed_ = false;
    --element->live;
    --liveActions_;
    if (inPass_) dirty_ = true;
    // Released later: the action may be the one being stepped right now, and its destruction may
    // run arbitrary destructors (a call action's captures) that come back here.
    pendingReleases_.push_back(action);
}

void ActionManager::compactElement(Element* element) {
    if (inPass_) return;
    std::size_t kept = 0;
    for (const Slot& slot : element->slots) {
        if (slot.action) element->slots[kept++] = slot;
    }
    element->slots.resize(kept);
    if (kept > 0) return;
    releaseTargetEntry(element->target);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i] == element) {
            elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    freeElements_.push_back(element);
}

void ActionManager::releaseTargetEntry(const Node* target) {
    // The map's node is kept for the next target, so targets that come and go allocate nothing.
    auto node = byTarget_.extract(target);
    if (!node.empty()) spareNodes_.push_back(std::move(node));
}

void ActionManager::compactAll() {
    dirty_ = false;
    std::size_t keptElements = 0;
    for (Element* element : elements_) {
        std::size_t kept = 0;
        for (const Slot& slot : element->slots) {
            if (slot.action) element->slots[kept++] = slot;
        }
        element->slots.resize(kept);
        if (kept > 0) {
            elements_[keptElements++] = element;
        } else {
            releaseTargetEntry(element->target);
            freeElements_.push_back(element);
        }
    }
    elements_.resize(keptElements);
}

void ActionManager::flushReleases() {
    if (inPass_ || flushing_) return;
    flushing_ = true;
    // Releasing can remove or add actions again; those land at the end of the list.
    for (std::size_t i = 0; i < pendingReleases_.size(); ++i) pendingReleases_[i]->release();
    pendingReleases_.clear();
    flushing_ = false;
    if (dirty_) compactAll();
}

}  // namespace engine
