#pragma once
// The frame loop and the scene stack.
//
// One frame, step(dt): the frame hooks run; the scheduler advances by dt (not while paused),
// which runs every per-frame callback, timer and, at system priority, the actions; the running
// scene and then the notification node are visited (with the renderer when one is set, which
// then presents the frame; with a null renderer nothing is drawn); the autorelease pool is
// drained; finally a pending scene switch happens (push, replace, pop, end).
//
// The stack is a vector, bottom first. Push, replace and pop only record the scene to switch to
// (the next scene); the switch at the end of the frame exits the old running scene (cleaning it
// up when it was replaced or popped rather than covered by a push) and enters the new one.
// Transition scenes take over the exit of the scene they leave and the entry of the scene they
// bring, so the runner does neither for them.

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

class SceneRunner {
public:
    /// The one scene runner, made on first use.
    static SceneRunner& instance();
    /// The event dispatcher, or null once the runner has been destroyed at exit (for
    /// destructors that may run late).
    static EventDispatcher* existingDispatcher();

    SceneRunner(const SceneRunner&) = delete;
    SceneRunner& operator=(const SceneRunner&) = delete;

    // ---- Scene stack --------------------------------------------------------------------------
    /// Shows the first scene (pushed; it runs from the end of the next frame). Refused with a
    /// report when a scene already runs or is on the stack.
    void runWithScene(Scene* scene);
    /// Covers the running scene with `scene`; the covered scene exits but keeps its work.
    void pushScene(Scene* scene);
    /// Replaces the top of the stack with `scene`; the replaced scene is exited and cleaned up.
    /// With an empty stack it is runWithScene.
    void replaceScene(Scene* scene);
    /// Drops the top scene; the one below runs again. Popping the last scene ends the runner.
    void popScene();
    /// Keeps the `level` lowest scenes: the covered scenes above are cleaned up at once, the
    /// running one leaves at the switch, and the scene at level - 1 runs again. Level 0 ends the runner; a level at or above the stack
    /// size does nothing; a negative level is refused with a report.
    void popToSceneStackLevel(int level);
    /// popToSceneStackLevel(1).
    void popToRootScene();
    /// The scene the frames show now (null before the first switch).
    Scene* getRunningScene() const { return runningScene_; }
    /// The scene the next switch will make running, or null. Writable: setting null cancels
    /// the pending switch.
    Scene* getNextScene() const { return nextScene_; }
    void setNextScene(Scene* scene);
    /// The stack, bottom first (the runner holds a reference to each).
    const std::vector<Scene*>& getSceneStack() const { return sceneStack_; }
    /// Whether the next switch cleans up the scene it leaves (set by replace and pop, cleared
    /// by push).
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    /// Ends the runner at the end of the current frame: the running scene exits and is cleaned
    /// up, the stack is emptied, the notification node is dropped, the scheduler drops
    /// everything. hasEnded() is then true.
    void end();
    bool isEndRequested() const { return endRequested_; }
    bool hasEnded() const { return ended_; }

    // ---- Frame loop ---------------------------------------------------------------------------
    /// Runs one frame of `dt` seconds (see the top of this file). Does nothing while the frame
    /// loop is stopped or after the end.
    void step(float dt);
    /// While paused, frames still draw and take input but the scheduler does not advance.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    /// Stops / restarts the frame loop (the app in the background): step() does nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Wished time between frames in seconds (the host paces its loop by it; default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    /// Whether the host shows frame statistics.
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }
    /// Number of frames stepped since the start (or the last reset).
    unsigned long long getFrameCount() const { return frames_; }

    /// Callbacks run at the start of every step, on the main thread; returns an id for removal.
    int addFrameHook(std::function<void()> hook);
    void removeFrameHook(int id);
    /// Caches register their purge here; purgeCachedData() runs them all.
    void addPurgeHook(std::function<void()> hook);
    /// Callbacks run once after every scene switch, at the end of the frame that follows it
    /// (its autorelease pool drained, so what only the scene that went held is gone by then):
    /// caches let go there of what no running scene uses.
    void addSceneLeftHook(std::function<void()> hook);
    void purgeCachedData();

    // ---- Services -----------------------------------------------------------------------------
    /// The scheduler the frame advances. Replacing it moves the action manager's per-frame
    /// step (system priority) to the new one; nothing else scheduled on the old one moves, and
    /// nodes made earlier keep the scheduler they were made with.
    Scheduler* getScheduler() const { return scheduler_; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_; }

    /// A node visited after the running scene every frame. The runner retains and enters it,
    /// and exits and drops it when replaced, at the end and on reset.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_; }

    /// The view onto the screen (retained), or null before a host sets one.
    GLView* getGLView() const { return glView_; }
    void setGLView(GLView* view);
    /// The design size (the view's design resolution; zero without a view).
    Size getWinSize() const;
    /// The visible part of the design area (the whole design area without a view).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    /// The renderer the frames draw with; null until the host sets one (frames then draw
    /// nothing). The frame calls `beginFrame` before visiting and `presentFrame` after.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setRenderFrameHooks(std::function<void(Renderer*)> beginFrame, std::function<void(Renderer*)> presentFrame);

    /// Back to the state of a new process, for tests: the running scene exits and is cleaned
    /// up, the stack, next scene, notification node, touches and listeners are dropped, a fresh
    /// scheduler and action manager take over, the flags return to their defaults and the pool
    /// is drained. The GL view, renderer, frame hooks and purge hooks stay.
    void reset();

private:
    SceneRunner();
    ~SceneRunner();

    void switchToNextScene();
    void purge();
    void makeServices();
    void releaseStack();
    void dropNotificationNode();
    // Takes down the running scene, the next one, the stack and the notification node, and
    // cancels the touches still down.
    void dropScenes();

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* dispatcher_ = nullptr;
    GLView* glView_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::function<void(Renderer*)> beginFrame_;
    std::function<void(Renderer*)> presentFrame_;

    std::vector<Scene*> sceneStack_;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    Node* notificationNode_ = nullptr;
    bool sendCleanupToScene_ = false;
    bool endRequested_ = false;
    bool ended_ = false;

    bool paused_ = false;
    bool animating_ = true;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60;
    unsigned long long frames_ = 0;

    struct FrameHook {
        int id;
        std::function<void()> hook;
    };
    std::vector<FrameHook> frameHooks_;
    std::vector<FrameHook> pendingHooks_;  // added while the hooks run
    int nextHookId_ = 1;
    bool runningHooks_ = false;
    std::vector<std::function<void()>> purgeHooks_;
    std::vector<std::function<void()>> sceneLeftHooks_;
    bool sceneLeft_ = false;  // a switch happened: the scene-left hooks run after the next drain
};

}  // namespace engine
