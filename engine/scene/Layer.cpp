/*
 * Owns at most one touch listener per layer and turns its events into calls of the layer's virtual
 * handlers. setTouchEnabled and setTouchMode decide when the listener is made, dropped or swapped,
 * while addTouchListener and removeTouchListener do the work. addTouchListener overwrites the
 * stored pointer, so removeTouchListener has to run before it.
 */
#include "engine/scene/Layer.h"

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The listener's lambdas hold a bare this, so it has to be unregistered before the layer is gone.
Layer::~Layer() { removeTouchListener(); }

bool Layer::init() {
    if (!Node::init()) return false;
    // With the anchor ignored for placing, the position sets the lower left corner, while the
    // middle anchor stays the centre of scaling and rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(SceneRunner::instance().getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) {
        removeTouchListener();
        return;
    }
    // A clean-up unregisters the listener; enabling again makes a new one.
    if (touchListener_ && touchListener_->isRegistered()) return;
    // The pointer may still hold a listener the dispatcher has dropped; that reference is given up
    // before a new one is stored.
    removeTouchListener();
    addTouchListener();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    // With touch off only the mode is stored, and the next setTouchEnabled(true) picks it up.
    if (touchEnabled_) {
        removeTouchListener();
        addTouchListener();
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    // The cast fits only the one-by-one type. In the other mode the flag waits in swallowsTouches_
    // until addTouchListener makes a one-by-one listener.
    if (touchListener_ && touchListener_->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(touchListener_)->setSwallowTouches(swallow);
}

void Layer::addTouchListener() {
    EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    if (touchMode_ == TouchMode::OneByOne) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallowsTouches_);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener_ = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        touchListener_ = listener;
    }
    // The layer's own reference, given back in removeTouchListener, keeps the pointer usable for
    // isRegistered after the dispatcher lets the listener go.
    touchListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::removeTouchListener() {
    if (!touchListener_) return;
    if (EventDispatcher* dispatcher = SceneRunner::existingDispatcher()) dispatcher->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

}  // namespace engine
