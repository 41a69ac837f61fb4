#pragma once
// A node as big as the design area that can take touch input: switched on with
// setTouchEnabled, one touch at a time (onTouchBegan claims, then moved / ended / cancelled) or
// all touches of a phase together (onTouchesBegan and the rest). The listener is bound to the
// layer's place in the scene graph, so it fires only while the layer runs.

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListener;
class Touch;

class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    /// A layer of the scene runner's design size; autoreleased (null when init fails).
    static Layer* create();
    ~Layer() override;
    bool init() override;

    /// Creates (or removes) the layer's touch listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// Which listener setTouchEnabled makes (default AllAtOnce); changing it while enabled
    /// replaces the listener.
    virtual void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    /// Whether touches the layer claims in OneByOne mode are kept from the listeners after it
    /// (default true).
    virtual void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    /// The listener made by setTouchEnabled, or null.
    EventListener* getTouchListener() const { return touchListener_; }

    /// One-by-one handlers. onTouchBegan returns whether the layer claims the touch (Layer: no).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// All-at-once handlers (Layer: nothing).
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    Layer() = default;

private:
    void removeTouchListener();
    void addTouchListener();

    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    bool swallowsTouches_ = true;
    EventListener* touchListener_ = nullptr;
};

}  // namespace engine
