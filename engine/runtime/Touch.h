#pragma once
// One finger on the screen. Locations "in view" are frame pixels with y down, as the host reports
// them; the plain getters convert to design units (y up) through the scene runner's GL view.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    /// A touch that has not started yet; autoreleased.
    static Touch* create();

    int getId() const { return id_; }

    /// Moves the touch: the previous location becomes the current one and the current one
    /// becomes (x, y) in view pixels. The first call also sets the start and previous locations
    /// to (x, y).
    void setTouchInfo(int id, float x, float y);
    /// Starts the touch afresh at (x, y): start, previous and current location all become (x, y).
    void beginAt(int id, float x, float y);

    /// Where the finger is, was in the last move, and came down (view pixels, y down).
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }

    /// The same three in design units (y up).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    /// Current minus previous location, in design units.
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    /// Direct setters for code that rewinds or replays a touch (view pixels).
    void setLocationInView(Vec2 point) { location_ = point; }
    void setPreviousLocationInView(Vec2 point) { previous_ = point; }
    void setStartLocationInView(Vec2 point) { start_ = point; }

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace engine
