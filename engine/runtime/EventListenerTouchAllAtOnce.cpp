/*
 * Creates the listener autoreleased, so it outlives the pool's next drain only if retained.
 */
#include "engine/runtime/EventListenerTouchAllAtOnce.h"

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

}  // namespace engine
