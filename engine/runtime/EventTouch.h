#pragma once
// A touch event: which phase, and the touches of this phase delivered together.

#include <vector>

#include "engine/runtime/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch() : Event(Type::Touch) {}

    EventCode getEventCode() const { return code_; }
    void setEventCode(EventCode code) { code_ = code; }
    /// The touches of this event (not retained; valid during the dispatch).
    const std::vector<Touch*>& getTouches() const { return touches_; }
    std::vector<Touch*>& touches() { return touches_; }

private:
    EventCode code_ = EventCode::Began;
    std::vector<Touch*> touches_;
};

}  // namespace engine
