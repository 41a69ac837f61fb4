/*
 * Keeps a stack of scenes, drives them one frame at a time and owns the services they run on.
 * Calls that change the stack edit sceneStack_ at once but only store the target in nextScene_;
 * step acts on it after visiting the scenes and draining the pool, so a switch never exits a scene
 * in the middle of its update or drawing. The stack, runningScene_ and nextScene_ each hold their
 * own reference, so a popped running scene lives until the switch. end likewise sets a flag that
 * step answers with purge, after which step does nothing until reset.
 */
#include "engine/runtime/SceneRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

namespace {
// These plain globals have no destructor, so existingDispatcher can still read them after the
// static runner has been destroyed.
bool runnerAlive = false;
SceneRunner* runnerInstance = nullptr;

// A null scene counts as no transition; the first switch relies on this, since runningScene_ is
// still null then.
bool isTransition(const Scene* scene) { return dynamic_cast<const TransitionScene*>(scene) != nullptr; }

// Takes a scene off the stage (if it is on it) and, when asked, cleans it up.
void leaveStage(Scene* scene, bool cleanup) {
    // A scene covered by a push has already exited, so it skips these calls but can still be
    // cleaned up.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

// Retaining before releasing keeps an object alive when it is assigned to the slot that already
// holds its last reference. The slot is updated before the release, so a destructor run by it sees
// the new value.
template <typename T>
void assign(T*& slot, T* value) {
    if (value) value->retain();
    T* old = slot;
    slot = value;
    if (old) old->release();
}
}  // namespace

SceneRunner& SceneRunner::instance() {
    static SceneRunner runner;
    return runner;
}

EventDispatcher* SceneRunner::existingDispatcher() { return runnerAlive ? runnerInstance->dispatcher_ : nullptr; }

SceneRunner::SceneRunner() {
    runnerInstance = this;
    runnerAlive = true;
    frameHooks_.reserve(16);
    dispatcher_ = new EventDispatcher();
    makeServices();
}

SceneRunner::~SceneRunner() {
    // Scenes and nodes still call back into the runner while they go.
    if (runningScene_ && runningScene_->isRunning()) runningScene_->onExit();
    if (runningScene_) runningScene_->cleanup();
    assign<Scene>(runningScene_, nullptr);
    assign<Scene>(nextScene_, nullptr);
    releaseStack();
    dropNotificationNode();
    if (scheduler_) scheduler_->unscheduleAll();
    // Objects freed by this drain can still reach the dispatcher, which is released last.
    AutoreleasePool::instance().drain();
    assign<Scheduler>(scheduler_, nullptr);
    assign<ActionManager>(actionManager_, nullptr);
    assign<GLView>(glView_, nullptr);
    // Cleared before the release, so destructors that run from it get null from existingDispatcher
    // instead of a dying dispatcher.
    runnerAlive = false;
    dispatcher_->release();
    dispatcher_ = nullptr;
}

void SceneRunner::makeServices() {
    Scheduler* scheduler = Scheduler::create();
    ActionManager* actions = ActionManager::create();
    assign(scheduler_, scheduler);
    assign(actionManager_, actions);
    // The lambda holds a plain pointer, so this step must be unscheduled before the action manager
    // is released; reset and the destructor do so with unscheduleAll.
    scheduler_->scheduleUpdate(actionManager_, Scheduler::kPrioritySystem, false,
                               [actions](float dt) { actions->update(dt); });
}

void SceneRunner::releaseStack() {
    for (Scene* scene : sceneStack_) scene->release();
    sceneStack_.clear();
}

// ---- Scene stack -------------------------------------------------------------------------------

void SceneRunner::runWithScene(Scene* scene) {
    if (!scene) {
        logLine("SceneRunner: runWithScene with a null scene ignored");
        return;
    }
    // The stack is checked too because between the first push and the switch at the end of the
    // frame runningScene_ is still null.
    if (runningScene_ || !sceneStack_.empty()) {
        logLine("SceneRunner: runWithScene while a scene runs ignored; use replaceScene");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void SceneRunner::pushScene(Scene* scene) {
    if (!scene) {
        logLine("SceneRunner: pushScene with a null scene ignored");
        return;
    }
    if (std::find(sceneStack_.begin(), sceneStack_.end(), scene) != sceneStack_.end()) {
        logLine("SceneRunner: pushScene of a scene already on the stack ignored");
        return;
    }
    sendCleanupToScene_ = false;
    // This reference belongs to the stack; assign below takes a separate one for nextScene_.
    scene->retain();
    sceneStack_.push_back(scene);
    assign(nextScene_, scene);
}

void SceneRunner::replaceScene(Scene* scene) {
    if (!scene) {
        logLine("SceneRunner: replaceScene with a null scene ignored");
        return;
    }
    if (sceneStack_.empty()) {
        if (!runningScene_) {
            runWithScene(scene);
            return;
        }
        // Everything was popped (the runner is ending); keep going with the new scene.
        endRequested_ = false;
        scene->retain();
        sceneStack_.push_back(scene);
    } else {
        if (sceneStack_.back() == scene) return;
        if (std::find(sceneStack_.begin(), sceneStack_.end(), scene) != sceneStack_.end()) {
            logLine("SceneRunner: replaceScene with a scene lower on the stack ignored");
            return;
        }
        scene->retain();
        Scene* old = sceneStack_.back();
        sceneStack_.back() = scene;
        // Gives up the stack's reference only; if the old scene is running, runningScene_ keeps it
        // alive until the switch.
        old->release();
    }
    sendCleanupToScene_ = true;
    assign(nextScene_, scene);
}

void SceneRunner::popScene() {
    if (sceneStack_.empty()) {
        logLine("SceneRunner: popScene with an empty stack ignored");
        return;
    }
    Scene* top = sceneStack_.back();
    sceneStack_.pop_back();
    // The running scene keeps its own reference until the switch.
    top->release();
    if (sceneStack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    assign(nextScene_, sceneStack_.back());
}

// With four scenes, the fourth running, and level 2, the loop pops the fourth but leaves its exit
// to the switch, cleans up and pops the third, and then makes the second the next scene.
void SceneRunner::popToSceneStackLevel(int level) {
    if (level < 0) {
        logLine("SceneRunner: popToSceneStackLevel(%d) refused", level);
        return;
    }
    if (level == 0) {
        end();
        return;
    }
    if (static_cast<std::size_t>(level) >= sceneStack_.size()) return;
    while (sceneStack_.size() > static_cast<std::size_t>(level)) {
        Scene* top = sceneStack_.back();
        // The running scene leaves at the switch (or with the transition that replaces it).
        if (top != runningScene_) leaveStage(top, true);
        sceneStack_.pop_back();
        top->release();
    }
    sendCleanupToScene_ = true;
    assign(nextScene_, sceneStack_.back());
}

void SceneRunner::popToRootScene() { popToSceneStackLevel(1); }

// Changes only the pending target; the stack and the cleanup flag stay as they are.
void SceneRunner::setNextScene(Scene* scene) { assign(nextScene_, scene); }

void SceneRunner::end() { endRequested_ = true; }

void SceneRunner::switchToNextScene() {
    Scene* next = nextScene_;
    next->retain();
    // Cleared before the exit and entry callbacks, so a scene can request another switch from
    // them; that one waits for the end of the next frame. The local reference keeps the scene
    // alive meanwhile.
    assign<Scene>(nextScene_, nullptr);
    // Happens when a push and a pop fall in the same frame: the running scene is the target again,
    // so it neither exits nor enters.
    if (next == runningScene_) {
        next->release();
        return;
    }
    bool leavingTransition = isTransition(runningScene_);
    bool enteringTransition = isTransition(next);
    if (runningScene_ && !enteringTransition) leaveStage(runningScene_, sendCleanupToScene_);
    assign(runningScene_, next);
    next->release();
    sceneLeft_ = true;
    // A transition that hands over has already entered its in scene.
    if (!leavingTransition && !runningScene_->isRunning()) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

// Shared by purge and reset. The running scene exits first, while the scheduler, action manager
// and dispatcher are still in place; a pending next scene is released without being entered.
void SceneRunner::dropScenes() {
    if (runningScene_) leaveStage(runningScene_, true);
    assign<Scene>(runningScene_, nullptr);
    assign<Scene>(nextScene_, nullptr);
    releaseStack();
    dropNotificationNode();
    dispatcher_->cancelAllTouches();
}

void SceneRunner::purge() {
    endRequested_ = false;
    // Makes later calls to step return at once; reset is what clears it.
    ended_ = true;
    dropScenes();
    // Dropping every callback lets the objects they hold go.
    scheduler_->unscheduleAll();
    AutoreleasePool::instance().drain();
}

// ---- Frame loop ----------------------------------------------------------------------------

void SceneRunner::step(float dt) {
    if (!animating_ || ended_) return;
    ++frames_;

    // While this flag is set, addFrameHook appends to pendingHooks_ and removeFrameHook only
    // zeroes the id, so frameHooks_ neither grows nor shrinks under the hook being called. A hook
    // added during the pass first runs in the next frame.
    runningHooks_ = true;
    for (std::size_t i = 0; i < frameHooks_.size(); ++i)
        if (frameHooks_[i].id != 0) frameHooks_[i].hook();
    runningHooks_ = false;
    std::erase_if(frameHooks_, [](const FrameHook& h) { return h.id == 0; });
    if (!pendingHooks_.empty()) {
        for (auto& hook : pendingHooks_) frameHooks_.push_back(std::move(hook));
        pendingHooks_.clear();
    }

    if (!paused_) scheduler_->update(dt);

    if (renderer_ && beginFrame_) beginFrame_(renderer_);
    static const AffineTransform identity;
    if (runningScene_) runningScene_->visit(renderer_, identity, 0);
    if (notificationNode_) notificationNode_->visit(renderer_, identity, 0);
    if (renderer_ && presentFrame_) presentFrame_(renderer_);

    AutoreleasePool::instance().drain();
    // A switch at the end of frame 10 sets the flag, so these hooks run in frame 11, after its
    // drain.
    if (sceneLeft_) {
        sceneLeft_ = false;
        for (std::size_t i = 0; i < sceneLeftHooks_.size(); ++i) sceneLeftHooks_[i]();
    }

    // An end request wins over a pending switch, and purge drops the next scene with the rest.
    if (endRequested_)
        purge();
    else if (nextScene_)
        switchToNextScene();
}

void SceneRunner::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // isfinite catches infinity.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        logLine("SceneRunner: animation interval %g refused", seconds);
        return;
    }
    animationInterval_ = seconds;
}

int SceneRunner::addFrameHook(std::function<void()> hook) {
    // Ids start at 1, so 0 can mean both "no hook" here and "removed" in the list, and
    // removeFrameHook ignores it.
    if (!hook) return 0;
    int id = nextHookId_++;
    if (runningHooks_)
        pendingHooks_.push_back({id, std::move(hook)});
    else
        frameHooks_.push_back({id, std::move(hook)});
    return id;
}

void SceneRunner::removeFrameHook(int id) {
    if (id == 0) return;
    // Pending hooks are never the one being called, so they can be erased at once even during the
    // pass.
    std::erase_if(pendingHooks_, [id](const FrameHook& h) { return h.id == id; });
    for (auto& hook : frameHooks_) {
        if (hook.id != id) continue;
        if (runningHooks_) {
            hook.id = 0;  // erased after the pass; the running hook stays valid
        } else {
            std::erase_if(frameHooks_, [id](const FrameHook& h) { return h.id == id; });
        }
        // Returning here also keeps the loop from going on with iterators that the erase has
        // invalidated.
        return;
    }
}

void SceneRunner::addPurgeHook(std::function<void()> hook) {
    if (hook) purgeHooks_.push_back(std::move(hook));
}

void SceneRunner::addSceneLeftHook(std::function<void()> hook) {
    if (hook) sceneLeftHooks_.push_back(std::move(hook));
}

void SceneRunner::purgeCachedData() {
    for (std::size_t i = 0; i < purgeHooks_.size(); ++i) purgeHooks_[i]();
}

// ---- Services ------------------------------------------------------------------------------

void SceneRunner::setScheduler(Scheduler* scheduler) {
    if (!scheduler) {
        logLine("SceneRunner: setScheduler with a null scheduler ignored");
        return;
    }
    if (scheduler == scheduler_) return;
    // The actions move with the frame clock: off the old scheduler, onto the new one.
    ActionManager* actions = actionManager_;
    // Must come before the assign, which may release the last reference to the old scheduler.
    if (scheduler_) scheduler_->unscheduleUpdate(actions);
    assign(scheduler_, scheduler);
    scheduler_->scheduleUpdate(actions, Scheduler::kPrioritySystem, false, [actions](float dt) { actions->update(dt); });
}

void SceneRunner::setNotificationNode(Node* node) {
    if (node == notificationNode_) return;
    // Retained before the old node is dropped, because the old node's exit may release what else
    // holds the new one.
    if (node) node->retain();
    dropNotificationNode();
    notificationNode_ = node;
    if (node && !node->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void SceneRunner::dropNotificationNode() {
    Node* old = notificationNode_;
    // Cleared before the exit call, so code run from onExit finds no notification node and cannot
    // release the old one twice.
    notificationNode_ = nullptr;
    if (!old) return;
    if (old->isRunning()) old->onExit();
    old->release();
}

void SceneRunner::setGLView(GLView* view) { assign(glView_, view); }

Size SceneRunner::getWinSize() const { return glView_ ? glView_->getDesignResolutionSize() : Size(); }

Size SceneRunner::getVisibleSize() const { return glView_ ? glView_->getVisibleSize() : Size(); }

Vec2 SceneRunner::getVisibleOrigin() const { return glView_ ? glView_->getVisibleOrigin() : Vec2(); }

void SceneRunner::setRenderFrameHooks(std::function<void(Renderer*)> beginFrame,
                                      std::function<void(Renderer*)> presentFrame) {
    beginFrame_ = std::move(beginFrame);
    presentFrame_ = std::move(presentFrame);
}

// The dispatcher object is kept and only emptied, so pointers to it stay valid, while the
// scheduler and action manager are replaced and earlier pointers to them must be fetched again.
// Old callbacks are dropped before makeServices schedules the new action step.
void SceneRunner::reset() {
    dropScenes();
    dispatcher_->removeAllEventListeners();
    dispatcher_->setEnabled(true);
    dispatcher_->setMultiTouchEnabled(true);
    scheduler_->unscheduleAll();
    AutoreleasePool::instance().drain();
    makeServices();
    // The flags are set after the teardown because exit callbacks may have changed them, for
    // example by calling end().
    sendCleanupToScene_ = false;
    endRequested_ = false;
    ended_ = false;
    paused_ = false;
    animating_ = true;
    displayStats_ = false;
    animationInterval_ = 1.0 / 60;
    frames_ = 0;
    sceneLeft_ = false;
}

}  // namespace engine
