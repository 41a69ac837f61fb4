/*
 * Builds custom-event listeners already handed to the autorelease pool, so a caller that keeps one
 * must retain it.
 */
#include "engine/runtime/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

}  // namespace engine
