/*
 * Builds autoreleased wheel listeners, which a caller must retain to keep.
 */
#include "engine/runtime/EventListenerMouse.h"

namespace engine {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new EventListenerMouse();
    listener->autorelease();
    return listener;
}

}  // namespace engine
