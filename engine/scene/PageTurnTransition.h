#pragma once
// A page turn: forwards, the old scene folds away towards the left edge and uncovers the new
// one; backwards, the new scene unfolds from the left edge over the old one. The turning page
// darkens as it stands edge-on.

#include "engine/render/Renderer.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

class LayerColor;

class PageTurnTransition : public TransitionScene {
public:
    /// Null when `scene` is null or already running; autoreleased.
    static PageTurnTransition* create(float duration, Scene* scene, bool backwards);
    bool isBackwards() const { return backwards_; }

    void finish() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;

protected:
    PageTurnTransition() = default;
    void startTransition() override;
    bool isInSceneOnTop() const override { return backwards_; }

private:
    void apply(float t);
    Scene* page() const { return backwards_ ? getInScene() : getOutScene(); }

    bool backwards_ = false;
    float progress_ = 0;
    Vec2 savedAnchor_;
    Quad shade_;
};

}  // namespace engine
