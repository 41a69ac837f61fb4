#pragma once
// Touch ownership helpers: find a node's single-touch listener, and hand a touch in progress from
// one listener to another (a button passing a drag on to the scroll view around it).

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Touch;
}  // namespace engine

/// The single-touch listener registered for `node` with scene-graph priority, or null.
engine::EventListenerTouchOneByOne* zeb_eventGetSceneGraphPriorityOneByOneListener(engine::Node* node);

/// Moves `touch`, claimed by `from`, over to `to`. `to` first sees a begin at the touch's start
/// point; when it refuses, nothing changes and the result is false. Otherwise `from` sees a cancel
/// and loses the touch, and `to` claims it and sees two moves: to the touch's previous point, then
/// to its current point, so that it follows the whole way the finger went. Null arguments give
/// false.
bool zeb_eventChangeOwner(engine::EventListenerTouchOneByOne* to, engine::Touch* touch,
                          engine::EventListenerTouchOneByOne* from);
