#include "zeb/scene/ZebScene.h"

#include "engine/host/WindowFit.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/PageTurnTransition.h"
#include "engine/scene/SlideInTransition.h"
#include "zeb/ZebInited.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebStackInfo.h"

namespace {

// The length of every transition that brings a scene back on a pop, in seconds.
constexpr float kPopTransitionSeconds = 0.5f;

engine::Scene* newestForMenu = nullptr;

engine::SceneRunner& runner() { return engine::SceneRunner::instance(); }

// The GL view's visible area now (empty without a view).
engine::Rect visibleRect() {
    const engine::GLView* view = runner().getGLView();
    return view ? view->getVisibleRect() : engine::Rect();
}

// The engine's transitions the stack uses.
enum class Motion { SlideInFromLeft, SlideInFromRight, SlideInFromTop, SlideInFromBottom, PageTurnForward, PageTurnBackward };

engine::Scene* makeTransition(Motion motion, float duration, engine::Scene* scene) {
    using Edge = engine::SlideInTransition::Edge;
    switch (motion) {
        case Motion::SlideInFromLeft: return engine::SlideInTransition::create(duration, scene, Edge::Left);
        case Motion::SlideInFromRight: return engine::SlideInTransition::create(duration, scene, Edge::Right);
        case Motion::SlideInFromTop: return engine::SlideInTransition::create(duration, scene, Edge::Top);
        case Motion::SlideInFromBottom: return engine::SlideInTransition::create(duration, scene, Edge::Bottom);
        case Motion::PageTurnForward: return engine::PageTurnTransition::create(duration, scene, false);
        case Motion::PageTurnBackward: return engine::PageTurnTransition::create(duration, scene, true);
    }
    return nullptr;
}

// How a scene pushed or replaced with `code` comes in.
Motion motionIn(ZebScene::TRANSITION code) {
    switch (code) {
        case ZebScene::TRANSITION_SLIDE_IN_RIGHT: return Motion::SlideInFromRight;
        case ZebScene::TRANSITION_SLIDE_IN_TOP: return Motion::SlideInFromTop;
        case ZebScene::TRANSITION_SLIDE_IN_BOTTOM: return Motion::SlideInFromBottom;
        case ZebScene::TRANSITION_PAGE_FORWARD: return Motion::PageTurnForward;
        case ZebScene::TRANSITION_PAGE_BACKWARD: return Motion::PageTurnBackward;
        default: return Motion::SlideInFromLeft;
    }
}

// The mirror image: how the revealed scene comes back when a scene brought in with `code` is popped.
Motion motionBack(ZebScene::TRANSITION code) {
    switch (code) {
        case ZebScene::TRANSITION_SLIDE_IN_LEFT: return Motion::SlideInFromRight;
        case ZebScene::TRANSITION_SLIDE_IN_RIGHT: return Motion::SlideInFromLeft;
        case ZebScene::TRANSITION_SLIDE_IN_TOP: return Motion::SlideInFromBottom;
        case ZebScene::TRANSITION_SLIDE_IN_BOTTOM: return Motion::SlideInFromTop;
        case ZebScene::TRANSITION_PAGE_FORWARD: return Motion::PageTurnBackward;
        default: return Motion::PageTurnForward;
    }
}

ZebScene::TRANSITION runningCode() {
    auto* running = dynamic_cast<ZebScene*>(runner().getRunningScene());
    return running ? running->getTransition() : ZebScene::TRANSITION_NONE;
}

void setCode(engine::Scene* scene, ZebScene::TRANSITION code) {
    if (auto* zebScene = dynamic_cast<ZebScene*>(scene)) zebScene->setTransition(code);
}

void pushWith(engine::Scene* scene, ZebScene::TRANSITION code, float duration) {
    setCode(scene, code);
    engine::Scene* transition = scene ? makeTransition(motionIn(code), duration, scene) : nullptr;
    runner().pushScene(transition ? transition : scene);
    zeb_setNewestSceneForMenu(scene);
}

void replaceWith(engine::Scene* scene, bool inherit, ZebScene::TRANSITION code, float duration) {
    const ZebScene::TRANSITION kept = inherit ? runningCode() : code;
    setCode(scene, kept);
    engine::Scene* transition = scene ? makeTransition(motionIn(code), duration, scene) : nullptr;
    runner().replaceScene(transition ? transition : scene);
    zeb_setNewestSceneForMenu(scene);
}

}  // namespace

// ---- ZebScene ----------------------------------------------------------------------------------

ZebScene::ZebScene() { zeb_InitedAssert(); }

ZebScene* ZebScene::create() {
    auto* scene = new ZebScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void ZebScene::onEnter() { engine::Scene::onEnter(); }

void ZebScene::onExit() { engine::Scene::onExit(); }

bool ZebScene::init() {
    if (!engine::Scene::init()) return false;
    // The site of the code that created the scene (unknown where there is no stack walk).
    const ZebStackInfo& site = ZebStackInfo::getInfoByStackLevel(2);
    creationFile_ = site.file;
    creationLine_ = site.line;
    builtFor_ = visibleRect();
    return true;
}

ZebClonable* ZebScene::clone() const { return cloneScene(); }

ZebScene* ZebScene::cloneScene() const {
    if (!cloneCallback_) {
        __ZEBLOG(__FILE__, __LINE__)("ZebScene %s: no clone callback", sceneName_.c_str());
        return nullptr;
    }
    return cloneCallback_();
}

// ---- Newest scene ------------------------------------------------------------------------------

void zeb_setNewestSceneForMenu(engine::Scene* scene) { newestForMenu = scene; }
engine::Scene* zeb_getNewestSceneForMenu() { return newestForMenu; }

// ---- Push and replace --------------------------------------------------------------------------

void zeb_scenePush(engine::Scene* scene) {
    runner().pushScene(scene);
    zeb_setNewestSceneForMenu(scene);
}

void zeb_sceneReplace(engine::Scene* scene, bool inherit) {
    if (inherit) setCode(scene, runningCode());
    runner().replaceScene(scene);
    zeb_setNewestSceneForMenu(scene);
}

void zeb_scenePushSlideInLeft(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_SLIDE_IN_LEFT, duration); }
void zeb_scenePushSlideInRight(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_SLIDE_IN_RIGHT, duration); }
void zeb_scenePushSlideInTop(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_SLIDE_IN_TOP, duration); }
void zeb_scenePushSlideInBottom(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_SLIDE_IN_BOTTOM, duration); }
void zeb_scenePushPageForward(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_PAGE_FORWARD, duration); }
void zeb_scenePushPageBackward(engine::Scene* scene, float duration) { pushWith(scene, ZebScene::TRANSITION_PAGE_BACKWARD, duration); }

void zeb_sceneReplaceSlideInLeft(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_SLIDE_IN_LEFT, duration);
}
void zeb_sceneReplaceSlideInRight(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_SLIDE_IN_RIGHT, duration);
}
void zeb_sceneReplaceSlideInTop(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_SLIDE_IN_TOP, duration);
}
void zeb_sceneReplaceSlideInBottom(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_SLIDE_IN_BOTTOM, duration);
}
void zeb_sceneReplacePageForward(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_PAGE_FORWARD, duration);
}
void zeb_sceneReplacePageBackward(engine::Scene* scene, bool inherit, float duration) {
    replaceWith(scene, inherit, ZebScene::TRANSITION_PAGE_BACKWARD, duration);
}

// ---- Pop ---------------------------------------------------------------------------------------

void zeb_scenePopToLevel(int level) {
    const std::vector<engine::Scene*>& stack = runner().getSceneStack();
    if (level < 1) {
        __ZEBUTF8LOG(__FILE__, __LINE__)("超出场景栈界限level=%d：%s", level, zeb_sceneGetSceneStackString().c_str());
        // The engine refuses a negative level with a report of its own; 0 ends the runner.
        runner().popToSceneStackLevel(level);
        return;
    }
    if (static_cast<std::size_t>(level) >= stack.size()) return;

    engine::Scene* target = stack[static_cast<std::size_t>(level) - 1];
    auto* deciding = dynamic_cast<ZebScene*>(stack[static_cast<std::size_t>(level)]);
    zeb_setNewestSceneForMenu(target);
    const ZebScene::TRANSITION code = deciding ? deciding->getTransition() : ZebScene::TRANSITION_NONE;
    engine::Scene* transition = nullptr;
    if (code >= ZebScene::TRANSITION_SLIDE_IN_LEFT && code <= ZebScene::TRANSITION_PAGE_BACKWARD) {
        transition = makeTransition(motionBack(code), kPopTransitionSeconds, target);
    }
    if (!transition) {
        runner().popToSceneStackLevel(level);
        return;
    }
    // The transition already holds the target, so the pop cannot free it; the transition then
    // takes the target's place on top and hands over to it when it ends.
    runner().popToSceneStackLevel(level);
    runner().setNextScene(nullptr);
    runner().replaceScene(transition);
}

void zeb_scenePop() {
    const std::size_t size = runner().getSceneStack().size();
    if (size < 2) {
        runner().popScene();
        return;
    }
    zeb_scenePopToLevel(static_cast<int>(size - 1));
}

void zeb_scenePopBack(int n) {
    const int size = static_cast<int>(runner().getSceneStack().size());
    if (n >= size) return;
    zeb_scenePopToLevel(size - n);
}

void zeb_scenePopToRoot() { zeb_scenePopToLevel(1); }

void zeb_scenePopToClass(const char* name) {
    if (!name) return;
    const std::vector<engine::Scene*>& stack = runner().getSceneStack();
    for (std::size_t i = stack.size(); i-- > 0;) {
        auto* scene = dynamic_cast<ZebScene*>(stack[i]);
        if (!scene || std::string(scene->getSceneName()) != name) continue;
        if (i + 1 == stack.size()) return;  // already on top
        zeb_scenePopToLevel(static_cast<int>(i + 1));
        return;
    }
}

bool zeb_sceneCanPop(const char* name) {
    if (!name) return false;
    for (engine::Scene* entry : runner().getSceneStack()) {
        auto* scene = dynamic_cast<ZebScene*>(entry);
        if (scene && std::string(scene->getSceneName()) == name) return true;
    }
    return false;
}

std::string zeb_sceneGetSceneStackString() {
    std::string text;
    const std::vector<engine::Scene*>& stack = runner().getSceneStack();
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (i > 0) text += ",";
        auto* scene = dynamic_cast<ZebScene*>(stack[i]);
        text += scene ? scene->getSceneName() : "*null";
    }
    return text;
}

// ---- Following the visible area ----------------------------------------------------------------

namespace {

struct Follow {
    int hook = 0;
    engine::Rect seen;     // the visible area at the start of the last frame
    bool waiting = false;  // the area changed and the running page has not been looked at since
};

Follow& follow() {
    static Follow state;
    return state;
}

void pauseTree(engine::Node* node) {
    node->pause();
    for (engine::Node* child : node->getChildren()) pauseTree(child);
}

// The shape (width ÷ height) of an area, 0 for an empty one.
float shapeOf(const engine::Rect& area) {
    return area.size.width > 0 && area.size.height > 0 ? area.size.width / area.size.height : 0;
}

// Has the frame keep `shape` (0: the window's own) and, when that changes, refits it to the window
// at once, so the frame drawn next has it.
void keepFrameShape(float shape) {
    engine::GLView* view = runner().getGLView();
    if (!view || view->getKeptFrameShape() == shape) return;
    view->setKeptFrameShape(shape);
    if (engine::Renderer* renderer = runner().getRenderer()) engine::fitFrameToWindow(*renderer, *view);
}

void rebuildForVisibleArea() {
    Follow& state = follow();
    const bool windowChanged = !(visibleRect() == state.seen);
    auto* running = dynamic_cast<ZebScene*>(runner().getRunningScene());
    // A kept page goes on in the shape it was laid out for, fitted into the window whatever its
    // shape, so all of it shows and touches land where it draws; any other page lets the window
    // decide. A transition or a pending switch leaves the frame as it is.
    if (running && !runner().getNextScene())
        keepFrameShape(running->isKeptOnResize() ? shapeOf(running->getBuiltForVisibleRect()) : 0);
    const engine::Rect now = visibleRect();
    if (!(now == state.seen)) {
        state.seen = now;
        state.waiting = true;
    }
    // A new area from the window: a drag may still be going on. One that comes from letting go of
    // a kept shape in a window that did not change is settled already.
    if (windowChanged) return;
    if (!state.waiting || runner().getNextScene()) return;
    if (!running) return;  // a transition: wait for the scene it brings
    state.waiting = false;
    if (running->getBuiltForVisibleRect() == now || running->isKeptOnResize() || !running->getCloneCallback()) return;
    ZebScene* fresh = running->cloneScene();
    if (!fresh) return;
    running->handOverTo(*fresh);
    pauseTree(running);
    zeb_sceneReplace(fresh, true);
}

}  // namespace

void zeb_sceneFollowVisibleArea() {
    Follow& state = follow();
    if (state.hook != 0) return;
    state.seen = visibleRect();
    state.hook = runner().addFrameHook(rebuildForVisibleArea);
}

void zeb_sceneFollowResetForTests() {
    Follow& state = follow();
    state.seen = visibleRect();
    state.waiting = false;
}

// ---- Scene state -------------------------------------------------------------------------------

engine::Scene* zeb_sceneGetRunning() { return runner().getRunningScene(); }
engine::Scene* zeb_sceneGetNext() { return runner().getNextScene(); }
void zeb_sceneSetNext(engine::Scene* scene) { runner().setNextScene(scene); }
const std::vector<engine::Scene*>& zeb_sceneGetSceneStack() { return runner().getSceneStack(); }
bool zeb_sceneGetSendCleanupFlag() { return runner().isSendCleanupToScene(); }
