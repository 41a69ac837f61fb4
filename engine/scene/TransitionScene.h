#pragma once
// A scene that shows the way from the running scene (out) to a new one (in) over a duration,
// then makes the in scene the running scene. The scene runner recognises transitions: it does
// not exit the outgoing scene when a transition comes in (the transition does that when it ends),
// and it does not enter the in scene again when the transition hands over.
//
// This base class keeps both scenes and the timing: it enters the in scene at the start, draws
// the out scene and then the in scene, and finishes after the duration. Concrete transitions
// override startTransition() (run their actions, call finish() at the end) and, when the in
// scene must be drawn first, isInSceneOnTop(). Touch input is off while a transition runs.

#include <functional>
#include <string>

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    /// A transition to `scene` over `duration` seconds from the running scene; autoreleased, or
    /// null when `scene` is null or is the running scene.
    static TransitionScene* create(float duration, Scene* scene);
    ~TransitionScene() override;

    bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    /// Length in seconds.
    float getDuration() const { return duration_; }

    /// Ends the transition: resets both scenes' place, hides the out scene (for the last frame;
    /// its visibility comes back when the transition leaves) and asks the scene runner to make
    /// the in scene the running scene. Only the first call counts.
    virtual void finish();
    bool isFinished() const { return finished_; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene() = default;
    /// Starts the animation; the base schedules finish() after the duration.
    virtual void startTransition();
    /// True when the in scene is drawn over the out scene (the base: true).
    virtual bool isInSceneOnTop() const { return true; }
    /// Calls `apply` with the progress, 0 at once and then every frame (elapsed time over the
    /// duration, up to 1), and finishes when it reaches 1. `key` names the scheduled callback.
    void runProgress(const std::string& key, std::function<void(float)> apply);
    /// Initialises a new transition to `scene`, lets `setup` fill in its own settings and
    /// autoreleases it; null (and the transition deleted) when it cannot be made.
    template <typename T, typename Setup>
    static T* createWith(T* transition, float duration, Scene* scene, Setup&& setup) {
        if (!transition->initWithDuration(duration, scene)) {
            delete transition;
            return nullptr;
        }
        setup(*transition);
        transition->autorelease();
        return transition;
    }

private:
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0;
    bool finished_ = false;
    bool cleanupOutScene_ = false;
    bool outSceneWasVisible_ = true;
    double progressElapsed_ = 0;
};

}  // namespace engine
