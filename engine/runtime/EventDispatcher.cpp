/*
 * Routes touches, keys, wheel turns and named events to listeners kept in one list per kind. Input
 * enters through the handle and dispatch methods, which bring the order up to date, raise
 * dispatchDepth_ and walk the list. While the depth is above zero entries must keep their
 * positions, so additions wait in pendingAdds_ and removals only clear registered_; flushPending
 * settles both when the outermost dispatch ends. The dispatcher owns a reference for each listener
 * entry and each touch in active_ or pool_. Touch batches share touchEvent_ and unswallowed_ and
 * so cannot nest; other events are local objects and can.
 */
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

namespace {

// Dispatch groups: negative fixed priorities, scene graph, the other fixed priorities.
int groupOf(const EventListener* listener) {
    // The node is tested before the priority, since scene-graph listeners carry a priority of 0
    // that means nothing. Priorities 1, -2 and 0 plus one node listener fall into groups 2, 0, 2
    // and 1, so they run as -2, node, 0, 1.
    if (listener->getSceneGraphNode()) return 1;
    return listener->getFixedPriority() < 0 ? 0 : 2;
}

}  // namespace

EventDispatcher::EventDispatcher() {
    // Room for kMaxTouches entries up front keeps these vectors from growing during ordinary touch
    // input.
    active_.reserve(kMaxTouches);
    pool_.reserve(kMaxTouches);
    touchEvent_.touches().reserve(kMaxTouches);
    unswallowed_.reserve(kMaxTouches);
}

EventDispatcher::~EventDispatcher() {
    for (auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_, &pendingAdds_}) {
        for (EventListener* listener : *list) {
            // The listener may outlive the dispatcher through someone else's reference, so it is
            // detached before the release.
            listener->registered_ = false;
            listener->node_ = nullptr;
            listener->release();
        }
        list->clear();
    }
    // A touch is in active_ or in pool_, not in both, so each is released once.
    for (Touch* touch : active_) touch->release();
    for (Touch* touch : pool_) touch->release();
}

std::vector<EventListener*>& EventDispatcher::listFor(EventListener::Type type) {
    switch (type) {
        case EventListener::Type::TouchOneByOne: return oneByOne_;
        case EventListener::Type::TouchAllAtOnce: return allAtOnce_;
        case EventListener::Type::Keyboard: return keyboard_;
        case EventListener::Type::Mouse: return mouse_;
        case EventListener::Type::Custom: break;
    }
    // Custom leaves the switch by break, so the function has a return on every path.
    return custom_;
}

void EventDispatcher::addListener(EventListener* listener, Node* node, int fixedPriority) {
    if (listener->registered_) {
        logLine("EventDispatcher: listener registered twice; the second registration is ignored");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    // This reference belongs to the list entry and is given back when the entry goes.
    listener->retain();
    listener->registered_ = true;
    // Pushing or sorting now could reallocate or shift a list that a running dispatch reads by
    // index.
    if (dispatchDepth_ > 0) {
        pendingAdds_.push_back(listener);
        return;
    }
    auto& list = listFor(listener->getType());
    list.push_back(listener);
    sortIfNeeded(list);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logLine("EventDispatcher: scene-graph listener without %s refused", listener ? "node" : "listener");
        return;
    }
    addListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        logLine("EventDispatcher: null listener refused");
        return;
    }
    addListener(listener, nullptr, fixedPriority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    auto* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 puts the listener after the negative priorities, the scene-graph listeners and
    // priority 0.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_) return;
    // Cleared at once even during a dispatch, so queries and later removals already treat the
    // listener as gone while its entry is still in the list.
    listener->registered_ = false;
    // Claims end with the registration; otherwise a listener registered again could answer for
    // touches it claimed earlier.
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    // The running loop still holds indexes into the list and perhaps a pointer to this very
    // listener. Entry and reference therefore stay until flushPending.
    if (dispatchDepth_ > 0) {
        removedDuringDispatch_ = true;
        return;
    }
    for (auto* list : {&listFor(listener->getType()), &pendingAdds_}) {
        auto it = std::find(list->begin(), list->end(), listener);
        if (it != list->end()) {
            list->erase(it);
            listener->node_ = nullptr;
            // This may destroy the listener, so nothing may use it afterwards.
            listener->release();
            return;
        }
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_, &pendingAdds_}) {
        // Walk backwards: unregistering outside a dispatch erases from this list.
        for (std::size_t i = list->size(); i-- > 0;) {
            // Covers a list that got shorter by more than one entry during a step.
            if (i >= list->size()) continue;
            EventListener* listener = (*list)[i];
            // During a dispatch, entries already removed are still in the list with their old
            // node; the registered_ test skips them.
            if (listener->registered_ && listener->node_ == node) unregister(listener);
        }
    }
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto* list : {&custom_, &pendingAdds_}) {
        for (std::size_t i = list->size(); i-- > 0;) {
            if (i >= list->size()) continue;
            EventListener* listener = (*list)[i];
            // pendingAdds_ mixes all kinds, so the type must be checked before the cast below.
            if (listener->getType() == EventListener::Type::Custom && listener->registered_ &&
                static_cast<EventListenerCustom*>(listener)->getEventName() == eventName)
                unregister(listener);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_, &pendingAdds_}) {
        for (std::size_t i = list->size(); i-- > 0;) {
            if (i >= list->size()) continue;
            unregister((*list)[i]);
        }
    }
}

// Counts by flag rather than by list size: during a dispatch the lists still hold removed entries,
// while new listeners sit in pendingAdds_ and count already.
std::size_t EventDispatcher::getListenerCount() const {
    std::size_t count = 0;
    for (const auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_, &pendingAdds_})
        for (const EventListener* listener : *list)
            if (listener->registered_) ++count;
    return count;
}

// Looks through the sorted list first and then the pending one. Listeners of one node have equal
// sort keys and keep their registration order, so the first match is the earliest registered.
EventListenerTouchOneByOne* EventDispatcher::getSceneGraphOneByOneListener(const Node* node) const {
    if (!node) return nullptr;
    for (const auto* list : {&oneByOne_, &pendingAdds_})
        for (EventListener* listener : *list)
            if (listener->registered_ && listener->node_ == node &&
                listener->getType() == EventListener::Type::TouchOneByOne)
                return static_cast<EventListenerTouchOneByOne*>(listener);
    return nullptr;
}

// The claim is taken from one listener before the other gets it, so a failed call changes nothing.
// Later moves and the end then go to the new owner. From an end or cancel handler this returns
// false for the touch being delivered, because dispatchOneByOne has already dropped the claim.
bool EventDispatcher::moveClaimedTouch(Touch* touch, EventListenerTouchOneByOne* from,
                                       EventListenerTouchOneByOne* to) {
    if (!touch || !from || !to || !from->removeClaimedTouch(touch)) return false;
    to->addClaimedTouch(touch);
    return true;
}

void EventDispatcher::flushPending() {
    // Removal comes before the merge and the sorts, because sorting reads the node of each entry
    // and a removed listener's node may be gone. pendingAdds_ is compacted too: a listener added
    // and removed within one dispatch never reaches its real list.
    if (removedDuringDispatch_) {
        removedDuringDispatch_ = false;
        for (auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_, &pendingAdds_}) {
            // Compact in place, keeping the order of the listeners that stay.
            std::size_t kept = 0;
            for (EventListener* listener : *list) {
                if (listener->registered_) {
                    (*list)[kept++] = listener;
                } else {
                    // Gives back the reference that unregister left in place during the dispatch.
                    listener->node_ = nullptr;
                    listener->release();
                }
            }
            list->resize(kept);
        }
    }
    if (!pendingAdds_.empty()) {
        for (EventListener* listener : pendingAdds_) listFor(listener->getType()).push_back(listener);
        pendingAdds_.clear();
        sortIfNeeded(oneByOne_);
        sortIfNeeded(allAtOnce_);
        sortIfNeeded(custom_);
        sortIfNeeded(keyboard_);
        sortIfNeeded(mouse_);
    }
}

void EventDispatcher::sortIfNeeded(std::vector<EventListener*>& list) {
    // Insertion sort: stable (equal keys keep their registration order), no allocation, and
    // nearly free on the usually already sorted list.
    auto before = [](const EventListener* a, const EventListener* b) {
        // Groups come first, then the rule inside the group: fixed priorities rise, while
        // scene-graph listeners go from high to low global z-order and then from high to low
        // eventOrder_. Nodes drawn 0, 1, 2 with equal global z-order are thus served 2, 1, 0.
        int ga = groupOf(a), gb = groupOf(b);
        if (ga != gb) return ga < gb;
        if (ga != 1) return a->getFixedPriority() < b->getFixedPriority();
        const Node* na = a->getSceneGraphNode();
        const Node* nb = b->getSceneGraphNode();
        if (na->getGlobalZOrder() != nb->getGlobalZOrder()) return na->getGlobalZOrder() > nb->getGlobalZOrder();
        return na->eventOrder_ > nb->eventOrder_;
    };
    for (std::size_t i = 1; i < list.size(); ++i) {
        EventListener* item = list[i];
        std::size_t j = i;
        // The strict comparison stops at an equal key, which is what keeps the sort stable.
        while (j > 0 && before(item, list[j - 1])) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = item;
    }
}

// Numbers the nodes in drawing order for the sort. A parent with one child at local z-order -1 and
// one at 0 gives 0 to the first child, 1 to itself and 2 to the second, so the second child's
// listeners come first and those of the first child last. Sorting the lists afterwards is up to
// the caller.
void EventDispatcher::assignSceneGraphOrder() {
    // A fresh stamp for each walk tells the nodes reached this time from those still holding an
    // older number.
    ++orderStamp_;
    int next = 0;
    unsigned stamp = orderStamp_;
    // Drawing order: children below zero, the node, the other children.
    auto walk = [&next, stamp](auto&& self, Node* node) -> void {
        // The two loops below split the children at local z-order 0, which works only when they
        // are sorted.
        node->sortAllChildren();
        const auto& children = node->getChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) self(self, children[i]);
        node->eventOrder_ = next++;
        node->eventOrderStamp_ = stamp;
        for (; i < children.size(); ++i) self(self, children[i]);
    };
    if (Scene* scene = SceneRunner::instance().getRunningScene()) {
        walk(walk, scene);
        // A transition draws the scenes it leaves and brings after itself.
        if (auto* transition = dynamic_cast<TransitionScene*>(scene)) {
            // The counter runs on across the walks, so the incoming scene gets the highest numbers
            // and comes before the outgoing one at equal global z-order.
            if (transition->getOutScene()) walk(walk, transition->getOutScene());
            if (transition->getInScene()) walk(walk, transition->getInScene());
        }
    }
    // Nodes outside the running scene go last (their listeners do not fire anyway).
    for (const auto* list : {&oneByOne_, &allAtOnce_, &custom_, &keyboard_, &mouse_})
        for (EventListener* listener : *list)
            if (listener->node_ && listener->registered_ && listener->node_->eventOrderStamp_ != stamp)
                listener->node_->eventOrder_ = -1;
}

template <class Listener, class Deliver>
void EventDispatcher::dispatchInOrder(std::vector<EventListener*>& list, Event& event, Deliver deliver) {
    // Only the outermost dispatch may flush and sort. A nested one could otherwise move entries in
    // a list that an outer loop is still walking, so it uses the order as it stands.
    if (dispatchDepth_ == 0) {
        flushPending();
        bool sceneGraph =
            std::any_of(list.begin(), list.end(), [](EventListener* l) { return l->getSceneGraphNode() != nullptr; });
        // Walking the whole scene is costly, so it is done only when a listener in this list
        // depends on node order. It is repeated for each dispatch because z-orders and parents may
        // have changed since the last one.
        if (sceneGraph) {
            assignSceneGraphOrder();
            sortIfNeeded(list);
        }
    }
    ++dispatchDepth_;
    // Listeners added meanwhile wait in the pending list, so the count stays valid.
    std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* listener = static_cast<Listener*>(list[i]);
        if (!listener->isActive()) continue;
        // Set anew for each listener, since the same event object passes through all of them.
        event.setCurrentTarget(listener->getSceneGraphNode());
        deliver(listener);
        if (event.isStopped()) break;
    }
    // Changes made in callbacks take effect here, once no loop is left on any list.
    if (--dispatchDepth_ == 0) flushPending();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    if (!enabled_) return;
    EventCustom event(eventName);
    event.setUserData(userData);
    // Listeners of all names share custom_, so the whole list is walked and filtered by name. The
    // event is local, so a listener may raise another custom event without disturbing this one's
    // stop flag.
    dispatchInOrder<EventListenerCustom>(custom_, event, [&](EventListenerCustom* listener) {
        if (listener->getEventName() == eventName) listener->invoke(&event);
    });
}

void EventDispatcher::dispatchKeyboardEvent(KeyCode key, bool pressed) {
    if (!enabled_ || key == KeyCode::None) return;
    EventKeyboard event(key, pressed);
    dispatchInOrder<EventListenerKeyboard>(keyboard_, event,
                                           [&](EventListenerKeyboard* listener) { listener->invoke(&event); });
}

void EventDispatcher::dispatchMouseScrollEvent(float scrollX, float scrollY) {
    if (!enabled_ || (scrollX == 0 && scrollY == 0)) return;
    EventMouse event(scrollX, scrollY);
    dispatchInOrder<EventListenerMouse>(mouse_, event, [&](EventListenerMouse* listener) { listener->invoke(&event); });
}

Touch* EventDispatcher::findActive(int id) const {
    for (Touch* touch : active_)
        if (touch->getId() == id) return touch;
    return nullptr;
}

bool EventDispatcher::startTouchBatch() {
    // The depth counts every kind of dispatch, so touch input from inside a key or custom-event
    // listener is refused as well. A nested batch would clear the touches that the outer one is
    // still delivering.
    if (dispatchDepth_ > 0) {
        logLine("EventDispatcher: touch input from inside a listener ignored");
        return false;
    }
    touchEvent_.touches().clear();
    return true;
}

// Turns the accepted ids into Touch objects, records them as down and sends them as one batch. A
// rejected id never enters active_, so its later moves and end find no touch and are skipped.
void EventDispatcher::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    if (!startTouchBatch()) return;
    auto& touches = touchEvent_.touches();
    for (int i = 0; i < count; ++i) {
        if (findActive(ids[i])) {
            logLine("EventDispatcher: touch %d began again while down; ignored", ids[i]);
            continue;
        }
        // active_ already holds the touches accepted earlier in this same call, so two fingers
        // landing together with multi-touch off leave only the first.
        if (!multiTouch_ && !active_.empty()) continue;  // one finger at a time
        // With 16 touches down the next one is dropped. cancelAllTouches relies on this limit for
        // its fixed arrays.
        if (active_.size() >= kMaxTouches) {
            logLine("EventDispatcher: more than %zu touches down; touch %d dropped", kMaxTouches, ids[i]);
            continue;
        }
        Touch* touch;
        if (!pool_.empty()) {
            // The pool's reference passes to active_ with the pointer, so no retain is needed.
            touch = pool_.back();
            pool_.pop_back();
        } else {
            touch = new Touch();
        }
        touch->beginAt(ids[i], xs[i], ys[i]);
        active_.push_back(touch);
        touches.push_back(touch);
    }
    if (!touches.empty()) dispatchTouches(EventTouch::EventCode::Began);
}

void EventDispatcher::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    if (!startTouchBatch()) return;
    auto& touches = touchEvent_.touches();
    for (int i = 0; i < count; ++i) {
        Touch* touch = findActive(ids[i]);
        if (!touch) continue;  // dropped or never began
        touch->setTouchInfo(ids[i], xs[i], ys[i]);
        touches.push_back(touch);
    }
    if (!touches.empty()) dispatchTouches(EventTouch::EventCode::Moved);
}

void EventDispatcher::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(count, ids, xs, ys, EventTouch::EventCode::Ended);
}

void EventDispatcher::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(count, ids, xs, ys, EventTouch::EventCode::Cancelled);
}

// Shared by end and cancel: updates the positions, delivers the batch, then takes the touches out
// of active_. They count as down until delivery is over, so handlers still see them in
// getActiveTouchCount().
void EventDispatcher::finishTouches(int count, const int ids[], const float xs[], const float ys[],
                                    EventTouch::EventCode code) {
    if (!startTouchBatch()) return;
    auto& touches = touchEvent_.touches();
    for (int i = 0; i < count; ++i) {
        Touch* touch = findActive(ids[i]);
        // An id given twice must enter the batch once, because the erase below expects to find
        // each touch in active_.
        if (!touch || std::find(touches.begin(), touches.end(), touch) != touches.end()) continue;
        touch->setTouchInfo(ids[i], xs[i], ys[i]);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    // This returns at once when the dispatcher is disabled, yet the touches below still leave
    // active_.
    dispatchTouches(code);
    for (Touch* touch : touches) {
        active_.erase(std::find(active_.begin(), active_.end(), touch));
        // Recycle the touch unless someone else kept it.
        if (touch->referenceCount() == 1 && pool_.size() < kMaxTouches)
            pool_.push_back(touch);
        else
            touch->release();
    }
    touches.clear();
}

// Copies ids and positions out first, because finishTouches looks touches up by id and removes
// them from active_. Does nothing when called from inside a listener.
void EventDispatcher::cancelAllTouches() {
    if (active_.empty() || dispatchDepth_ > 0) return;
    int ids[kMaxTouches];
    float xs[kMaxTouches], ys[kMaxTouches];
    int count = 0;
    for (Touch* touch : active_) {
        ids[count] = touch->getId();
        xs[count] = touch->getLocationInView().x;
        ys[count] = touch->getLocationInView().y;
        ++count;
    }
    finishTouches(count, ids, xs, ys, EventTouch::EventCode::Cancelled);
}

void EventDispatcher::dispatchTouches(EventTouch::EventCode code) {
    if (!enabled_) return;
    touchEvent_.setEventCode(code);
    // Pending changes are settled before the check below, so that it sees only registered
    // listeners.
    flushPending();
    bool sceneGraph = false;
    for (const auto* list : {&oneByOne_, &allAtOnce_})
        for (const EventListener* listener : *list)
            if (listener->getSceneGraphNode()) sceneGraph = true;
    // One walk serves both touch lists, since the numbers are stored in the nodes.
    if (sceneGraph) {
        assignSceneGraphOrder();
        sortIfNeeded(oneByOne_);
        sortIfNeeded(allAtOnce_);
    }
    ++dispatchDepth_;
    // Must run first: it fills unswallowed_, which the all-at-once pass reads.
    dispatchOneByOne(code);
    dispatchAllAtOnce(code);
    if (--dispatchDepth_ == 0) flushPending();
}

void EventDispatcher::dispatchOneByOne(EventTouch::EventCode code) {
    const auto& touches = touchEvent_.getTouches();
    // Starts with the whole batch, before the early return, so with no one-by-one listeners every
    // touch goes on to the all-at-once ones.
    unswallowed_.assign(touches.begin(), touches.end());
    std::size_t count = oneByOne_.size();
    if (count == 0) return;
    using Code = EventTouch::EventCode;
    for (Touch* touch : touches) {
        bool swallowed = false;
        // A stop counts for one touch only; the next touch in the batch starts afresh.
        touchEvent_.resetStopped();
        for (std::size_t i = 0; i < count && !swallowed; ++i) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(oneByOne_[i]);
            bool finishing = code == Code::Ended || code == Code::Cancelled;
            if (!listener->isActive()) {
                // A paused claimer misses the end of the touch, but its claim must still go, or it
                // would hold on to a touch that is over.
                if (finishing) listener->removeClaimedTouch(touch);
                continue;
            }
            touchEvent_.setCurrentTarget(listener->getSceneGraphNode());
            if (code == Code::Began) {
                if (listener->onTouchBegan && listener->onTouchBegan(touch, &touchEvent_)) {
                    // The callback may have removed its own listener, which cleared its claims;
                    // adding one now would leave it behind.
                    if (listener->isRegistered()) listener->addClaimedTouch(touch);
                    swallowed = listener->isSwallowTouches();
                }
            } else {
                // Only claimers hear moves, ends and cancels.
                if (!listener->hasClaimed(touch)) continue;
                // Read before the handler runs, so a change made in the handler does not affect
                // this delivery.
                bool swallows = listener->isSwallowTouches();
                if (code == Code::Moved) {
                    if (listener->onTouchMoved) listener->onTouchMoved(touch, &touchEvent_);
                } else {
                    // Drop the claim first: the touch is over whatever the handler does.
                    listener->removeClaimedTouch(touch);
                    auto& handler = code == Code::Ended ? listener->onTouchEnded : listener->onTouchCancelled;
                    if (handler) handler(touch, &touchEvent_);
                }
                swallowed = swallows;
            }
            // Stopping the event works like swallowing, even when the listener did not claim the
            // touch: later listeners and the all-at-once pass do not get it.
            if (touchEvent_.isStopped()) swallowed = true;
        }
        // With touches 1 and 2 in the batch and 1 swallowed, the all-at-once listeners receive
        // just 2.
        if (swallowed) unswallowed_.erase(std::find(unswallowed_.begin(), unswallowed_.end(), touch));
    }
}

void EventDispatcher::dispatchAllAtOnce(EventTouch::EventCode code) {
    if (unswallowed_.empty()) return;
    // A stop left over from the last touch of the one-by-one pass must not end this one.
    touchEvent_.resetStopped();
    std::size_t count = allAtOnce_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(allAtOnce_[i]);
        if (!listener->isActive()) continue;
        touchEvent_.setCurrentTarget(listener->getSceneGraphNode());
        std::function<void(const std::vector<Touch*>&, Event*)>* handler = nullptr;
        switch (code) {
            case EventTouch::EventCode::Began: handler = &listener->onTouchesBegan; break;
            case EventTouch::EventCode::Moved: handler = &listener->onTouchesMoved; break;
            case EventTouch::EventCode::Ended: handler = &listener->onTouchesEnded; break;
            case EventTouch::EventCode::Cancelled: handler = &listener->onTouchesCancelled; break;
        }
        // All these listeners share the same vector of remaining touches; there is no claiming
        // here, and only a stop keeps the batch from the listeners that follow.
        if (*handler) (*handler)(unswallowed_, &touchEvent_);
        if (touchEvent_.isStopped()) break;
    }
}

}  // namespace engine
