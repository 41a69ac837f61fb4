#pragma once
// The page scene and the scene stack.
//
// Every page is a ZebScene: a scene that knows its name, how to build a fresh copy of itself (its
// page factory) and which transition brought it onto the stack. The stack functions push, replace
// and pop scenes so that popping a scene plays the mirror image of the transition that brought it
// in, at a fixed 0.5 s whatever the duration of the push. Each of them also records the newest
// scene for the button menu.
//
// A page factory: zeb_checkVersion(3, 406); ZebScene::create(); setSceneName("<class name>");
// setCloneCallback(<the factory>); create the page layer, size it to the window, add it to the
// scene and only then init() it; return the scene.
//
// When the visible area changes (a resized window), the running page is rebuilt through its clone
// callback once the size has settled, so that it looks as it would after a fresh start at the new
// size; its hand-over callback first passes on what the player was doing (the card showing, the
// button in focus) to the copy. A scene marked kept on resize (a game in play) goes on as it is,
// whole: while it runs, the frame keeps the shape it was built for, fitted into the window. See
// zeb_sceneFollowVisibleArea.
//
// Stack levels: the scene runner's stack is bottom first; level n keeps the n lowest scenes, level
// 1 is the root. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

// Something that can make a fresh copy of itself.
class ZebClonable {
public:
    virtual ~ZebClonable() = default;
    /// A new copy (autoreleased), or null.
    virtual ZebClonable* clone() const = 0;
};

class ZebScene : public engine::Scene, public ZebClonable {
public:
    /// How the scene was brought in; popping back past it plays the mirror image.
    enum TRANSITION {
        TRANSITION_NONE = 0,            ///< plain; popped plainly
        TRANSITION_SLIDE_IN_LEFT = 1,   ///< popped: the revealed scene slides in from the right
        TRANSITION_SLIDE_IN_RIGHT = 2,  ///< popped: slides in from the left
        TRANSITION_SLIDE_IN_TOP = 3,    ///< popped: slides in from the bottom
        TRANSITION_SLIDE_IN_BOTTOM = 4, ///< popped: slides in from the top
        TRANSITION_PAGE_FORWARD = 5,    ///< popped: page turn backwards
        TRANSITION_PAGE_BACKWARD = 6,   ///< popped: page turn forwards
    };
    using CloneCallback = std::function<ZebScene*()>;
    /// Passes on the state a player expects to find again from `from` to its fresh copy `to`.
    using HandOverCallback = std::function<void(const ZebScene& from, ZebScene& to)>;

    /// A new scene of the design size, named "<null>", transition 0; autoreleased, or null.
    static ZebScene* create();

    void onEnter() override;
    void onExit() override;
    bool init() override;

    /// A fresh copy made by the clone callback, viewed as the clonable interface (null stays null).
    ZebClonable* clone() const override;
    /// A fresh copy made by the clone callback; null (with a log line) when there is none.
    virtual ZebScene* cloneScene() const;
    virtual const char* getSceneName() const { return sceneName_.c_str(); }
    virtual void setSceneName(const char* name) { sceneName_ = name ? name : ""; }

    void setCloneCallback(CloneCallback callback) { cloneCallback_ = std::move(callback); }
    CloneCallback getCloneCallback() const { return cloneCallback_; }
    /// Run with the fresh copy when the scene is rebuilt for a new visible area, before the copy
    /// comes in (none by default: the copy starts as a fresh page does).
    void setHandOverCallback(HandOverCallback callback) { handOverCallback_ = std::move(callback); }
    /// Passes the scene's state on to `copy` through the hand-over callback, if there is one.
    void handOverTo(ZebScene& copy) const {
        if (handOverCallback_) handOverCallback_(*this, copy);
    }
    void setTransition(TRANSITION transition) { transition_ = transition; }
    TRANSITION getTransition() const { return transition_; }

    /// Whether the scene goes on as it is when the visible area changes, instead of being rebuilt
    /// through its clone callback (off by default).
    void setKeptOnResize(bool kept) { keptOnResize_ = kept; }
    bool isKeptOnResize() const { return keptOnResize_; }
    /// The visible area (design units) when the scene was made: what its page was laid out for.
    const engine::Rect& getBuiltForVisibleRect() const { return builtFor_; }

    /// Where the scene was created (empty name and line 0 where the platform cannot tell).
    const std::string& getCreationFile() const { return creationFile_; }
    int getCreationLine() const { return creationLine_; }

protected:
    ZebScene();

private:
    std::string creationFile_;
    int creationLine_ = 0;
    CloneCallback cloneCallback_;
    HandOverCallback handOverCallback_;
    std::string sceneName_ = "<null>";
    TRANSITION transition_ = TRANSITION_NONE;
    bool keptOnResize_ = false;
    engine::Rect builtFor_;
};

// ---- The newest scene, for the button menu -----------------------------------------------------

void zeb_setNewestSceneForMenu(engine::Scene* scene);
engine::Scene* zeb_getNewestSceneForMenu();

// ---- Push and replace --------------------------------------------------------------------------
//
// The transition forms set the scene's transition code (ZebScenes only) and wrap the scene in the
// engine's matching transition of `duration` seconds. With `inherit`, a replacing scene takes the
// code of the running scene instead (0 when that is not a ZebScene, a transition included).

void zeb_scenePush(engine::Scene* scene);
void zeb_sceneReplace(engine::Scene* scene, bool inherit);

void zeb_scenePushSlideInLeft(engine::Scene* scene, float duration);
void zeb_scenePushSlideInRight(engine::Scene* scene, float duration);
void zeb_scenePushSlideInTop(engine::Scene* scene, float duration);
void zeb_scenePushSlideInBottom(engine::Scene* scene, float duration);
void zeb_scenePushPageForward(engine::Scene* scene, float duration);
void zeb_scenePushPageBackward(engine::Scene* scene, float duration);

void zeb_sceneReplaceSlideInLeft(engine::Scene* scene, bool inherit, float duration);
void zeb_sceneReplaceSlideInRight(engine::Scene* scene, bool inherit, float duration);
void zeb_sceneReplaceSlideInTop(engine::Scene* scene, bool inherit, float duration);
void zeb_sceneReplaceSlideInBottom(engine::Scene* scene, bool inherit, float duration);
void zeb_sceneReplacePageForward(engine::Scene* scene, bool inherit, float duration);
void zeb_sceneReplacePageBackward(engine::Scene* scene, bool inherit, float duration);

// ---- Pop ---------------------------------------------------------------------------------------

// Keeps the `level` lowest scenes. The scene directly above the target decides the transition: a
// ZebScene with a code 1-6 makes the target come back with the mirror transition (0.5 s), any
// other pops plainly. A level at or above the stack size does nothing; a level below 1 is logged
// with the stack string, and 0 then ends the runner (a negative level changes nothing more).
void zeb_scenePopToLevel(int level);
// With fewer than two scenes the engine's plain pop (an empty stack ends the runner); otherwise
// zeb_scenePopToLevel(size - 1).
void zeb_scenePop();
// Pops `n` scenes; nothing when n is at least the stack size.
void zeb_scenePopBack(int n);
void zeb_scenePopToRoot();
// Pops to the highest ZebScene named `name`; nothing when it is on top or not on the stack.
void zeb_scenePopToClass(const char* name);
// True when a ZebScene named `name` is on the stack.
bool zeb_sceneCanPop(const char* name);
// The names of the stacked scenes bottom first, separated by ",", "*null" for a scene that is not
// a ZebScene.
std::string zeb_sceneGetSceneStackString();

// ---- Following the visible area ----------------------------------------------------------------
//
// A window dragged to a new size delivers a new size nearly every frame. The hook installed here
// looks at the GL view's visible area at the start of every frame; on the first frame that brings
// no new area after a change, the running ZebScene, when it was built for another area, has a
// clone callback and is not kept on resize, is replaced (plainly, keeping its transition code) by a
// fresh copy that it has handed its state over to. The outgoing page's nodes are paused for the frame it still draws, so it does no
// more work once its copy exists. While a transition runs or a scene switch is pending, the
// rebuild waits for the scene that comes to run.
//
// While a scene kept on resize runs, the GL view's kept frame shape is that of the area the scene
// was built for, and the frame is refitted to the window at once: the page shows whole between
// bars, and touches map onto it through the frame as ever. The first other ZebScene to run lets
// go of the shape; the window's own area then applies and that scene is rebuilt for it in the
// same frame (the window did not change, so there is no drag to wait for).

// Installs the hook once per process (zeb_init calls it); later calls do nothing.
void zeb_sceneFollowVisibleArea();
// Forgets the visible area seen last and any rebuild waiting (tests, with a new GL view).
void zeb_sceneFollowResetForTests();

// ---- The scene runner's scene state ------------------------------------------------------------

engine::Scene* zeb_sceneGetRunning();
engine::Scene* zeb_sceneGetNext();
void zeb_sceneSetNext(engine::Scene* scene);
const std::vector<engine::Scene*>& zeb_sceneGetSceneStack();
bool zeb_sceneGetSendCleanupFlag();
