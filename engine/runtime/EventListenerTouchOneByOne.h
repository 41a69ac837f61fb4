#pragma once
// A listener that takes touches one at a time: it claims a touch by returning true from
// onTouchBegan, and then receives that touch's moves, end or cancel. A swallowing listener keeps
// the touches it claims from every listener after it.

#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    /// A listener without callbacks and without swallowing; autoreleased.
    static EventListenerTouchOneByOne* create();

    /// Returns true to claim the touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    /// The touches this listener has claimed and not yet seen end (not retained).
    const std::vector<Touch*>& getClaimedTouches() const { return claimed_; }
    bool hasClaimed(const Touch* touch) const;
    /// Adds `touch` to the claimed touches (once); used when a touch changes owner.
    void addClaimedTouch(Touch* touch);
    /// Removes `touch` from the claimed touches; returns whether it was there.
    bool removeClaimedTouch(const Touch* touch);

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

}  // namespace engine
