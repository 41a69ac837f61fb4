#pragma once
// Delivers touches, keys, the mouse wheel and custom events to listeners.
//
// Order: listeners with a negative fixed priority (lowest first), then listeners bound to nodes
// in scene-graph order with the front-most node first (higher global z-order first, then later
// in drawing order), then listeners with a fixed priority of 0 or more (lowest first).
//
// Touches: a new touch goes to the one-by-one listeners in that order until one claims it
// (onTouchBegan returns true); every claimer receives the touch's moves, end and cancel; a
// swallowing claimer keeps the touch from the listeners after it. The touches no one swallowed
// then go together to the all-at-once listeners. Listeners of nodes that are not running, or that
// are paused, receive nothing. Adding or removing listeners from inside a callback is safe: an
// added listener receives from the next event on, a removed one nothing more.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/runtime/EventCustom.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/EventKeyboard.h"
#include "engine/runtime/EventMouse.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerMouse.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/Touch.h"

namespace engine {

class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    /// Registers `listener` ordered by `node`'s place in the scene graph; it fires only while
    /// the node is running and not paused. The dispatcher retains the listener; the node's
    /// clean-up (or destruction) removes it. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers `listener` with a fixed priority (see the order above).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Registers a custom-event listener for `eventName` with fixed priority 1; returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    /// Unregisters `listener` and releases it; unknown listeners are ignored.
    void removeEventListener(EventListener* listener);
    /// Unregisters every listener bound to `node` (and to its descendants when `recursive`).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    /// Unregisters every custom listener of `eventName`.
    void removeCustomEventListeners(const std::string& eventName);
    /// Unregisters every listener.
    void removeAllEventListeners();

    /// The first one-by-one listener registered with scene-graph priority for `node`, or null.
    EventListenerTouchOneByOne* getSceneGraphOneByOneListener(const Node* node) const;
    /// Moves a claimed touch from `from` to `to` (to's claimed touches gain it, from's lose it).
    /// Returns false when `from` has not claimed it.
    bool moveClaimedTouch(Touch* touch, EventListenerTouchOneByOne* from, EventListenerTouchOneByOne* to);

    /// Raises the custom event `eventName` for its listeners, in order.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    /// Input from hosts and tests: `key` went down (`pressed`) or up. The keyboard listeners hear
    /// it in order until one stops the event. KeyCode::None is ignored.
    void dispatchKeyboardEvent(KeyCode key, bool pressed);
    /// Input from hosts and tests: the mouse wheel turned by the given notches (see EventMouse).
    /// The mouse listeners hear it in order until one stops the event; no turn at all is ignored.
    void dispatchMouseScrollEvent(float scrollX, float scrollY);

    /// Input from hosts and tests: `count` touches with their ids and view positions (pixels,
    /// y down). A begin with an id that is already down, and moves or ends of unknown ids, are
    /// ignored.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    /// Cancels every touch that is down (the app lost focus, the scene stack was reset).
    void cancelAllTouches();

    /// While off, a touch that starts while another is down is dropped with all its later moves.
    void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
    bool isMultiTouchEnabled() const { return multiTouch_; }

    /// A disabled dispatcher delivers nothing (transitions switch it off while they run).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// Number of touches down now.
    std::size_t getActiveTouchCount() const { return active_.size(); }
    /// Number of registered listeners.
    std::size_t getListenerCount() const;

    /// At most this many touches are down at once; more are dropped with a report.
    static constexpr std::size_t kMaxTouches = 16;

private:
    // Registers a listener that is not registered yet, with its node (or none) and priority.
    void addListener(EventListener* listener, Node* node, int fixedPriority);
    std::vector<EventListener*>& listFor(EventListener::Type type);
    void unregister(EventListener* listener);
    void flushPending();
    void sortIfNeeded(std::vector<EventListener*>& list);
    void assignSceneGraphOrder();
    Touch* findActive(int id) const;
    // Clears the touch batch; false (with a report) for touch input arriving from inside a listener.
    bool startTouchBatch();
    void dispatchTouches(EventTouch::EventCode code);
    void dispatchOneByOne(EventTouch::EventCode code);
    void dispatchAllAtOnce(EventTouch::EventCode code);
    // Hands `event` to the active listeners of `list` in dispatch order until one stops it.
    template <class Listener, class Deliver>
    void dispatchInOrder(std::vector<EventListener*>& list, Event& event, Deliver deliver);
    void finishTouches(int count, const int ids[], const float xs[], const float ys[], EventTouch::EventCode code);

    std::vector<EventListener*> oneByOne_;
    std::vector<EventListener*> allAtOnce_;
    std::vector<EventListener*> custom_;
    std::vector<EventListener*> keyboard_;
    std::vector<EventListener*> mouse_;
    std::vector<EventListener*> pendingAdds_;
    bool removedDuringDispatch_ = false;
    int dispatchDepth_ = 0;
    unsigned orderStamp_ = 0;

    std::vector<Touch*> active_;
    std::vector<Touch*> pool_;
    EventTouch touchEvent_;
    std::vector<Touch*> unswallowed_;
    bool multiTouch_ = true;
    bool enabled_ = true;
};

}  // namespace engine
