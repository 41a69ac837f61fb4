#pragma once
// A listener for the mouse wheel.

#include <functional>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/EventMouse.h"

namespace engine {

class EventListenerMouse : public EventListener {
public:
    /// Notches right and away from the user (see EventMouse), and the event.
    using ScrollCallback = std::function<void(float scrollX, float scrollY, Event*)>;

    /// A listener without a callback; autoreleased.
    static EventListenerMouse* create();

    ScrollCallback onMouseScroll;

    /// Calls the callback (when set).
    void invoke(EventMouse* event) const {
        if (onMouseScroll) onMouseScroll(event->getScrollX(), event->getScrollY(), event);
    }

private:
    EventListenerMouse() : EventListener(Type::Mouse) {}
};

}  // namespace engine
