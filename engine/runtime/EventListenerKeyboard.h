#pragma once
// A listener for keys: one callback for a key going down, one for it coming up.

#include <functional>

#include "engine/runtime/EventKeyboard.h"
#include "engine/runtime/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    using Callback = std::function<void(KeyCode, Event*)>;

    /// A listener without callbacks; autoreleased.
    static EventListenerKeyboard* create();

    Callback onKeyPressed;
    Callback onKeyReleased;

    /// Calls the callback of the event's phase (when set).
    void invoke(EventKeyboard* event) const {
        const Callback& callback = event->isPressed() ? onKeyPressed : onKeyReleased;
        if (callback) callback(event->getKeyCode(), event);
    }

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
