#pragma once
// A listener that receives every touch of a phase together (all fingers that came down, moved or
// lifted in one delivery), except touches swallowed by one-by-one listeners before it.

#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    /// A listener without callbacks; autoreleased.
    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

}  // namespace engine
