#pragma once
// An event raised by name, with an optional pointer the raiser hands to the listeners.

#include <string>

#include "engine/runtime/Event.h"

namespace engine {

class EventCustom : public Event {
public:
    explicit EventCustom(std::string eventName) : Event(Type::Custom), name_(std::move(eventName)) {}

    const std::string& getEventName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    std::string name_;
    void* userData_ = nullptr;
};

}  // namespace engine
