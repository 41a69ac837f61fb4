/*
 * Creates one-by-one touch listeners and keeps the list of touches each has claimed, compared by
 * pointer and without holding references.
 */
#include "engine/runtime/EventListenerTouchOneByOne.h"

#include <algorithm>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

void EventListenerTouchOneByOne::addClaimedTouch(Touch* touch) {
    // Skipping repeats lets removeClaimedTouch forget a touch by erasing just the first match.
    if (touch && !hasClaimed(touch)) claimed_.push_back(touch);
}

bool EventListenerTouchOneByOne::removeClaimedTouch(const Touch* touch) {
    auto it = std::find(claimed_.begin(), claimed_.end(), touch);
    if (it == claimed_.end()) return false;
    claimed_.erase(it);
    return true;
}

}  // namespace engine
