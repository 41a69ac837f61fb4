#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

namespace {
void resetPlace(Node* node) {
    node->setPosition(0, 0);
    node->setScale(1);
    node->setRotation(0);
}
}  // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createWith(new TransitionScene(), duration, scene, [](TransitionScene&) {});
}

TransitionScene::~TransitionScene() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        logLine("TransitionScene: no scene to go to");
        return false;
    }
    SceneRunner& runner = SceneRunner::instance();
    if (scene == runner.getRunningScene()) {
        logLine("TransitionScene: the scene to go to is already running");
        return false;
    }
    if (!Scene::init()) return false;
    duration_ = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    inScene_ = scene;
    inScene_->retain();
    outScene_ = runner.getRunningScene();
    if (!outScene_) outScene_ = Scene::create();  // nothing runs yet: leave from an empty scene
    if (!outScene_) return false;
    outScene_->retain();
    return true;
}

void TransitionScene::startTransition() {
    scheduleOnce([this](float) { finish(); }, duration_, "transition.finish");
}

void TransitionScene::runProgress(const std::string& key, std::function<void(float)> apply) {
    progressElapsed_ = 0;
    apply(0);
    schedule(
        [this, key, apply = std::move(apply)](float dt) {
            progressElapsed_ += dt;
            float t = duration_ > 0 ? float(std::min(1.0, progressElapsed_ / duration_)) : 1.0f;
            apply(t);
            if (t >= 1) {
                TransitionScene* self = this;  // unscheduling may drop this callback
                self->unschedule(key);
                self->finish();
            }
        },
        key);
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    inScene_->setVisible(true);
    resetPlace(inScene_);
    outScene_->setVisible(false);
    resetPlace(outScene_);
    SceneRunner::instance().replaceScene(inScene_);
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    Scene::visit(renderer, parentTransform, parentFlags);
    Scene* first = isInSceneOnTop() ? outScene_ : inScene_;
    Scene* second = isInSceneOnTop() ? inScene_ : outScene_;
    first->visit(renderer, parentTransform, parentFlags);
    second->visit(renderer, parentTransform, parentFlags);
}

void TransitionScene::onEnter() {
    SceneRunner& runner = SceneRunner::instance();
    // The flag of the push or replace that brought the transition in decides whether the out
    // scene is cleaned up when the transition goes.
    cleanupOutScene_ = runner.isSendCleanupToScene();
    outSceneWasVisible_ = outScene_->isVisible();
    Scene::onEnter();
    runner.getEventDispatcher()->setEnabled(false);
    if (outScene_->isRunning()) outScene_->onExitTransitionDidStart();
    if (!inScene_->isRunning()) inScene_->onEnter();
    startTransition();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (EventDispatcher* dispatcher = SceneRunner::existingDispatcher()) dispatcher->setEnabled(true);
    if (outScene_->isRunning()) outScene_->onExit();
    // The out scene was hidden only for the transition's last frame; a pushed-over scene comes
    // back later (by a pop, with or without a transition) and must be drawn then.
    outScene_->setVisible(outSceneWasVisible_);
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (cleanupOutScene_) outScene_->cleanup();
}

}  // namespace engine
