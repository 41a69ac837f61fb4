#pragma once
// Keeps a node centred on the screen: every frame the target (usually a layer) is moved so that
// the followed node, one of its descendants, appears in the middle of the window. With a
// boundary (a rectangle in the target's own space) the target stops moving where the boundary's
// edge would come into view. The action runs until the followed node leaves the running scene.
// Subclasses may override step and isDone to use it as a plain per-frame hook.

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class Follow : public Action {
public:
    /// Follows `followed` (retained); an empty boundary means none (autoreleased).
    static Follow* create(Node* followed, const Rect& boundary = Rect());
    ~Follow() override;

    Follow* clone() const override;
    /// Following has no reverse: the same follow.
    Follow* reverse() const override;
    /// Moves the target so that the followed node is centred (within the boundary).
    void step(float dt) override;
    /// True when there is no followed node or it is no longer running.
    bool isDone() const override;

    Node* getFollowedNode() const { return followed_; }
    bool isBoundarySet() const { return boundarySet_; }

protected:
    Follow() = default;
    bool initWithTarget(Node* followed, const Rect& boundary);

private:
    Node* followed_ = nullptr;
    Rect boundary_;
    bool boundarySet_ = false;
};

}  // namespace engine
