/*
 * Places the target each step so that the followed node lands on the window's centre, limited by
 * the boundary if one was given. The followed node is retained from initialisation to destruction,
 * so the pointer stays valid even after the node has left the scene, which is when isDone ends the
 * action.
 */
#include "engine/actions/Follow.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"

namespace engine {

Follow* Follow::create(Node* followed, const Rect& boundary) {
    auto* follow = new Follow();
    if (!follow->initWithTarget(followed, boundary)) {
        delete follow;
        logLine("Follow::create: null node to follow");
        return nullptr;
    }
    follow->autorelease();
    return follow;
}

bool Follow::initWithTarget(Node* followed, const Rect& boundary) {
    if (!followed) return false;
    followed->retain();
    followed_ = followed;
    boundary_ = boundary;
    // Only the size decides: a boundary of zero size counts as none, wherever its origin is.
    boundarySet_ = !(boundary.size == Size());
    return true;
}

Follow::~Follow() {
    if (followed_) followed_->release();
}

Follow* Follow::clone() const { return create(followed_, boundary_); }

Follow* Follow::reverse() const { return clone(); }

void Follow::step(float) {
    Node* target = getTarget();
    if (!target || !followed_) return;
    const Size window = SceneRunner::instance().getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    Vec2 position = centre - followed_->getPosition();
    if (boundarySet_) {
        // The target may move only as far as keeps the boundary covering the window; a boundary
        // smaller than the window on an axis stays centred on that axis.
        const float left = window.width - boundary_.maxX();
        const float right = -boundary_.minX();
        const float bottom = window.height - boundary_.maxY();
        const float top = -boundary_.minY();
        // With a window 800 wide and a boundary from 0 to 2000, x stays within -1200 and 0. A
        // boundary from 0 to 400 gives left 400 and right 0, an invalid range for clamp, so x
        // becomes their middle, 200.
        position.x = left <= right ? std::clamp(position.x, left, right) : (left + right) / 2;
        position.y = bottom <= top ? std::clamp(position.y, bottom, top) : (bottom + top) / 2;
    }
    target->setPosition(position);
}

bool Follow::isDone() const { return !followed_ || !followed_->isRunning(); }

}  // namespace engine
