#pragma once
// The mouse wheel turned. Touches stand for the mouse's button and movement; the wheel, which a
// touch screen has no counterpart for, comes on its own.

#include "engine/runtime/Event.h"

namespace engine {

class EventMouse : public Event {
public:
    EventMouse(float scrollX, float scrollY) : Event(Type::Mouse), scrollX_(scrollX), scrollY_(scrollY) {}

    /// Notches to the right (negative: to the left), for wheels that tilt or touch pads.
    float getScrollX() const { return scrollX_; }
    /// Notches away from the user (negative: towards the user), the way the content scrolls up.
    float getScrollY() const { return scrollY_; }

private:
    float scrollX_;
    float scrollY_;
};

}  // namespace engine
