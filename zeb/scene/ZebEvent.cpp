/*
 * Finds a node's single-touch listener, and hands a touch in progress from one listener to another
 * by calling their handlers directly with a locally built event. The touch's stored points are
 * rewritten for the replayed steps and hold their original values again on return, whether the new
 * owner accepts or refuses.
 */
#include "zeb/scene/ZebEvent.h"

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"

using engine::EventListenerTouchOneByOne;
using engine::Touch;
using engine::Vec2;

EventListenerTouchOneByOne* zeb_eventGetSceneGraphPriorityOneByOneListener(engine::Node* node) {
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    return dispatcher ? dispatcher->getSceneGraphOneByOneListener(node) : nullptr;
}

bool zeb_eventChangeOwner(EventListenerTouchOneByOne* to, Touch* touch, EventListenerTouchOneByOne* from) {
    if (!to || !touch || !from || to == from || !from->hasClaimed(touch)) return false;
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    if (!dispatcher) return false;

    const Vec2 start = touch->getStartLocationInView();
    const Vec2 previous = touch->getPreviousLocationInView();
    const Vec2 current = touch->getLocationInView();
    touch->setPreviousLocationInView(start);
    touch->setLocationInView(start);

    engine::EventTouch event;
    event.touches().push_back(touch);
    event.setEventCode(engine::EventTouch::EventCode::Began);
    event.setCurrentTarget(to->getSceneGraphNode());
    // A listener without a begin handler counts as refusing. The test comes before the cancel, so
    // that on refusal `from` still owns the touch and has heard nothing.
    if (!to->onTouchBegan || !to->onTouchBegan(touch, &event)) {
        touch->setPreviousLocationInView(previous);
        touch->setLocationInView(current);
        return false;
    }

    // The old owner hears a cancel at the start point (its press springs back), then loses the touch.
    event.setEventCode(engine::EventTouch::EventCode::Cancelled);
    event.setCurrentTarget(from->getSceneGraphNode());
    if (from->onTouchCancelled) from->onTouchCancelled(touch, &event);
    if (!dispatcher->moveClaimedTouch(touch, from, to)) to->addClaimedTouch(touch);

    event.setEventCode(engine::EventTouch::EventCode::Moved);
    event.setCurrentTarget(to->getSceneGraphNode());
    // Two moves split the way at the stored previous point: with start x 0, previous 50 and
    // current 70, `to` sees steps of 50 and 20, which add up to the full 70.
    touch->setPreviousLocationInView(start);
    touch->setLocationInView(previous);
    if (to->onTouchMoved) to->onTouchMoved(touch, &event);
    touch->setPreviousLocationInView(previous);
    touch->setLocationInView(current);
    if (to->onTouchMoved) to->onTouchMoved(touch, &event);
    return true;
}
