#pragma once
// The touch hooks every framework wrapper carries (a second base of ZebSprite, ZebLabel,
// ZebLayer and the widgets). Nothing registers them with the engine's touch dispatch on its own:
// they are extension points, which a subclass overrides and binds to a listener of its choice
// (bindTouchListenerZeb).

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

template <class T>
class ZebTouchable {
public:
    using BeganCallback = std::function<bool(engine::Touch*, engine::Event*)>;

    explicit ZebTouchable(T* self)
        : _touchNode(self), _touchBegan([this](engine::Touch* touch, engine::Event* event) {
              return onTouchBeganZeb(touch, event);
          }) {}
    ZebTouchable(const ZebTouchable&) = delete;
    ZebTouchable& operator=(const ZebTouchable&) = delete;
    virtual ~ZebTouchable() = default;

    /// Returns whether the wrapper claims the touch (default: no).
    virtual bool onTouchBeganZeb(engine::Touch*, engine::Event*) { return false; }
    virtual void onTouchMovedZeb(engine::Touch*, engine::Event*) {}
    virtual void onTouchCancelledZeb(engine::Touch*, engine::Event*) {}
    virtual void onTouchEndedZeb(engine::Touch*, engine::Event*) {}

    /// Points the listener's four callbacks at these hooks (began through the began callback).
    void bindTouchListenerZeb(engine::EventListenerTouchOneByOne* listener) {
        if (!listener) return;
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _touchBegan(t, e); };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMovedZeb(t, e); };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEndedZeb(t, e); };
        listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelledZeb(t, e); };
    }

    /// The wrapped node itself.
    T* getTouchNodeZeb() const { return _touchNode; }

    // State for subclasses, in this order: a touch state (0), an enabled flag (1), the node, a
    // touch id and flags (0), a point (0, 0), a tag (0), a retained object (null), and the began
    // callback, bound to this object's onTouchBeganZeb.
    int _touchState = 0;
    int _touchEnabled = 1;
    T* _touchNode;
    int _touchId = 0;
    int _touchFlags = 0;
    engine::Vec2 _touchPoint;
    int _touchTag = 0;
    engine::RefPtr<engine::Ref> _touchObject;
    BeganCallback _touchBegan;
};
