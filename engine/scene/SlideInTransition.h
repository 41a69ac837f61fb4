#pragma once
// A transition in which the new scene slides in over the old one from one edge of the design
// area, reaching its place after the duration.

#include "engine/scene/TransitionScene.h"

namespace engine {

class SlideInTransition : public TransitionScene {
public:
    /// The edge the new scene comes in from.
    enum class Edge { Left, Right, Top, Bottom };

    /// Null when `scene` is null or already running (as for every transition); autoreleased.
    static SlideInTransition* create(float duration, Scene* scene, Edge from);
    Edge getEdge() const { return edge_; }

protected:
    SlideInTransition() = default;
    void startTransition() override;

private:
    void apply(float t);
    Edge edge_ = Edge::Left;
};

}  // namespace engine
