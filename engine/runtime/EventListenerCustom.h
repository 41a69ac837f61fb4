#pragma once
// A listener for custom events of one name.

#include <functional>
#include <string>

#include "engine/runtime/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    /// A listener called with every event named `eventName`; autoreleased.
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const { return eventName_; }
    /// Calls the callback (when set) with `event`.
    void invoke(EventCustom* event) const {
        if (callback_) callback_(event);
    }

private:
    EventListenerCustom(std::string name, std::function<void(EventCustom*)> callback)
        : EventListener(Type::Custom), eventName_(std::move(name)), callback_(std::move(callback)) {}

    std::string eventName_;
    std::function<void(EventCustom*)> callback_;
};

}  // namespace engine
