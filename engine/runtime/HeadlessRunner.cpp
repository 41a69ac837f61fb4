/*
 * Drives the shared scene runner with a view, queued input and stepped frames. The input calls
 * append to one queue, which stepFrames hands to the dispatcher before each step, so listeners
 * hear of input ahead of that frame's update. Because the scene runner is a singleton, creating,
 * resetting or destroying a HeadlessRunner drops whatever scenes are running there.
 */
#include "engine/runtime/HeadlessRunner.h"

#include <algorithm>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"

namespace engine {

HeadlessRunner::HeadlessRunner(Size frameSize) {
    view_.reset(GLView::create("headless"));
    view_->setFrameSize(frameSize);
    reset();
}

HeadlessRunner::~HeadlessRunner() {
    pending_.clear();
    SceneRunner::instance().reset();
}

void HeadlessRunner::reset() {
    pending_.clear();
    SceneRunner& runner = SceneRunner::instance();
    runner.reset();
    // The runner's reset keeps whichever view it had, so this one has to be installed explicitly.
    runner.setGLView(view_.get());
}

void HeadlessRunner::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    view_->setDesignResolutionSize(width, height, policy);
}

void HeadlessRunner::stepFrames(int frames, float dt) {
    SceneRunner& runner = SceneRunner::instance();
    // Checked before every frame, since a step may end the runner; input still queued then stays
    // undelivered.
    for (int i = 0; i < frames && !runner.hasEnded(); ++i) {
        flushTouches();
        runner.step(dt);
    }
}

void HeadlessRunner::runScene(Scene* scene) {
    SceneRunner& runner = SceneRunner::instance();
    // The stack is tested as well because a scene may be waiting on it without running yet, and
    // runWithScene would refuse in that case.
    if (runner.getRunningScene() || !runner.getSceneStack().empty())
        runner.replaceScene(scene);
    else
        runner.runWithScene(scene);
    // The switch happens at the end of a step, so after this frame the scene has been entered but
    // not yet updated or drawn.
    stepFrames(1);
}

void HeadlessRunner::touchDown(int id, float x, float y) { pending_.push_back({Kind::Down, id, x, y}); }
void HeadlessRunner::touchMove(int id, float x, float y) { pending_.push_back({Kind::Move, id, x, y}); }
void HeadlessRunner::touchUp(int id, float x, float y) { pending_.push_back({Kind::Up, id, x, y}); }
void HeadlessRunner::touchCancel(int id, float x, float y) { pending_.push_back({Kind::Cancel, id, x, y}); }

void HeadlessRunner::keyDown(KeyCode key) { pending_.push_back({Kind::KeyDown, 0, 0, 0, key}); }
void HeadlessRunner::keyUp(KeyCode key) { pending_.push_back({Kind::KeyUp, 0, 0, 0, key}); }

void HeadlessRunner::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}

// The notches travel in the x and y fields, and the id is unused.
void HeadlessRunner::scrollWheel(float scrollX, float scrollY) { pending_.push_back({Kind::Wheel, 0, scrollX, scrollY}); }

void HeadlessRunner::tap(int id, float x, float y) {
    touchDown(id, x, y);
    // The frame in between lets the scene update while the touch is down; pressKey has no such
    // gap.
    stepFrames(1);
    touchUp(id, x, y);
    stepFrames(1);
}

void HeadlessRunner::flushTouches() {
    EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    std::vector<Pending> events;
    // Taking the queue away first means that input queued by a listener during delivery waits for
    // the next flush and cannot disturb this loop.
    events.swap(pending_);
    std::size_t i = 0;
    while (i < events.size()) {
        if (events[i].kind == Kind::KeyDown || events[i].kind == Kind::KeyUp) {
            dispatcher->dispatchKeyboardEvent(events[i].key, events[i].kind == Kind::KeyDown);
            ++i;
            continue;
        }
        if (events[i].kind == Kind::Wheel) {
            dispatcher->dispatchMouseScrollEvent(events[i].x, events[i].y);
            ++i;
            continue;
        }
        // A batch: consecutive events of one kind, each id at most once.
        std::vector<int> ids;
        std::vector<float> xs, ys;
        // Down 1, Down 2, Move 1, Move 1 is delivered as three batches: both downs together, then
        // each move by itself, because an id may not repeat within a batch.
        Kind kind = events[i].kind;
        while (i < events.size() && events[i].kind == kind &&
               std::find(ids.begin(), ids.end(), events[i].id) == ids.end()) {
            ids.push_back(events[i].id);
            xs.push_back(events[i].x);
            ys.push_back(events[i].y);
            ++i;
        }
        int count = static_cast<int>(ids.size());
        switch (kind) {
            case Kind::Down: dispatcher->handleTouchesBegin(count, ids.data(), xs.data(), ys.data()); break;
            case Kind::Move: dispatcher->handleTouchesMove(count, ids.data(), xs.data(), ys.data()); break;
            case Kind::Up: dispatcher->handleTouchesEnd(count, ids.data(), xs.data(), ys.data()); break;
            case Kind::Cancel: dispatcher->handleTouchesCancel(count, ids.data(), xs.data(), ys.data()); break;
            // Handled above and never batched; listed so that the switch covers the whole enum.
            case Kind::KeyDown:
            case Kind::KeyUp:
            case Kind::Wheel: break;
        }
    }
}

}  // namespace engine
