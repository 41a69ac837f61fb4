/*
 * Keeps the scene tree: each node owns its children by reference count and knows its parent by a
 * bare pointer. Adding, removing and entering or leaving the running scene pass down the tree as
 * callbacks, and opacity and colour cascade the same way. Setters mark transforms stale; the
 * matrices are worked out again when asked for or during visit(), which draws children in z order
 * around their parent. Timed callbacks and actions are handed to the scheduler and action manager
 * with the node as target, and follow its pause state.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"

namespace engine {

// The schedule overloads hand kRepeatForever straight to the scheduler, so the two constants have
// to agree.
static_assert(Node::kRepeatForever == Scheduler::kRepeatForever);

namespace {

// Arrival stamps order siblings of equal z; 64 bits never wrap in practice.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

EventDispatcher* dispatcher() { return SceneRunner::instance().getEventDispatcher(); }

// Index walk with each child held for the call: a callback may add or remove siblings.
template <typename F>
void forEachChildHeld(const std::vector<Node*>& children, F&& fn) {
    // The size is read anew on each round, so a child appended by a callback is reached too and
    // the index stays in range if the list shrinks.
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i];
        child->retain();
        fn(child);
        child->release();
    }
}

}  // namespace

// The node holds a reference to both managers, so they are still there when its destructor takes
// its work out of them.
Node::Node() {
    SceneRunner& runner = SceneRunner::instance();
    scheduler_ = runner.getScheduler();
    actionManager_ = runner.getActionManager();
    if (scheduler_) scheduler_->retain();
    if (actionManager_) actionManager_->retain();
}

Node::~Node() {
    for (Node* child : children_) {
        // A child may live on if someone else holds it, so its parent pointer is cleared first. No
        // exit or cleanup callbacks run here.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (actionManager_) {
        // Managers and dispatcher know this node by address, so its entries have to go before the
        // memory does.
        actionManager_->removeAllActionsFromTarget(this);
        actionManager_->release();
    }
    if (scheduler_) {
        scheduler_->unscheduleAllForTarget(this);
        scheduler_->release();
    }
    if (EventDispatcher* events = SceneRunner::existingDispatcher()) events->removeEventListenersForTarget(this);
}

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

// ---- Place in the parent -------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two flags, because two caches go stale. getNodeToParentTransform clears transformDirty_ and
    // may be called between frames; transformUpdated_ stays set until processParentFlags has
    // renewed the world matrix. With one flag, such a call would leave the node drawn at its old
    // place.
    transformDirty_ = true;
    transformUpdated_ = true;
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    // An unchanged position keeps the cached matrices of the node and its subtree.
    if (position_.x == x && position_.y == y) return;
    position_ = Vec2(x, y);
    markTransformDirty();
}

void Node::setPositionX(float x) { setPosition(x, position_.y); }
void Node::setPositionY(float y) { setPosition(position_.x, y); }
const Vec2& Node::getPosition() const { return position_; }

void Node::getPosition(float* x, float* y) const {
    if (x) *x = position_.x;
    if (y) *y = position_.y;
}

float Node::getPositionX() const { return position_.x; }
float Node::getPositionY() const { return position_.y; }

void Node::updateAnchorInPoints() {
    // The anchor as a point in the content: size 100 x 50 with anchor (0.5, 0.5) gives (50, 25).
    // It depends on both values, so both setters call this before marking the transform.
    anchorInPoints_ = Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    updateAnchorInPoints();
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    updateAnchorInPoints();
    markTransformDirty();
}

const Size& Node::getContentSize() const { return contentSize_; }

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    markTransformDirty();
}

// Gives the x scale even when the two differ: 2 after setScale(2, 3).
float Node::getScale() const { return scaleX_; }
float Node::getScaleX() const { return scaleX_; }
float Node::getScaleY() const { return scaleY_; }

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    markTransformDirty();
}

// ---- Look -----------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity_ = opacity;
    // A parent that does not cascade counts as 255, which leaves the node's own opacity unchanged.
    std::uint8_t parentOpacity =
        parent_ && parent_->isCascadeOpacityEnabled() ? parent_->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

// Works out the shown opacity and passes it down as far as nodes cascade. realOpacity_ is left
// alone, so a fade of the parent can be undone without loss.
void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is formed as int, so it does not overflow eight bits; the division rounds down:
    // 128 under 128 gives 16384 / 255 = 64.
    displayedOpacity_ = static_cast<std::uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (!cascadeOpacity_) return;
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    Color3B parentColor = parent_ && parent_->isCascadeColorEnabled() ? parent_->getDisplayedColor() : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's: 200 under 100 gives 20000 / 255 = 78, and a white
    // parent changes nothing.
    displayedColor_ = Color3B(static_cast<std::uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<std::uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<std::uint8_t>(realColor_.b * parentColor.b / 255));
    updateColor();
    if (!cascadeColor_) return;
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Children now carry this node's displayed opacity, or lose it.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    // White is the neutral factor, so switching the cascade off gives the children back their own
    // colours.
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

void Node::setLocalZOrder(int z) {
    // Going through the parent also renews the arrival stamp and asks for a new sort. Without a
    // parent the value just waits for an addChild that names no z.
    if (parent_) {
        parent_->reorderChild(this, z);
        return;
    }
    localZ_ = z;
}

// ---- Children -------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : kInvalidTag); }

// The null check is needed here because the tag is read before acceptsChild can report a null
// child.
void Node::addChild(Node* child, int localZ) { addChild(child, localZ, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int localZ, int tag) {
    if (!acceptsChild(child)) return;
    child->tag_ = tag;
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!acceptsChild(child)) return;
    child->name_ = name;
    insertChild(child, localZ);
}

bool Node::acceptsChild(const Node* child) const {
    if (!child) {
        logLine("Node: addChild with a null child ignored");
        return false;
    }
    // A node has one parent at most. To move it, remove it from the old parent first, and hold a
    // reference meanwhile, since removal gives up the parent's.
    if (child == this || child->parent_) {
        logLine("Node: addChild of a node that %s ignored", child == this ? "is the parent itself" : "already has a parent");
        return false;
    }
    return true;
}

void Node::insertChild(Node* child, int localZ) {
    // A cycle (adding an ancestor) would make the tree infinite.
    for (Node* up = parent_; up; up = up->parent_) {
        if (up == child) {
            logLine("Node: addChild of an ancestor ignored");
            return;
        }
    }
    child->retain();
    children_.push_back(child);
    child->localZ_ = localZ;
    child->arrival_ = nextArrival();
    child->parent_ = this;
    // The world matrix may stem from another parent, so the next visit has to renew it even if the
    // node itself has not moved.
    child->transformUpdated_ = true;
    // The child was appended whatever its z, so the list needs sorting before it is drawn.
    childrenDirty_ = true;
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    // Joining a running parent, the child has missed the parent's walk and is entered here, after
    // all links are set. If the transition is still going on, the parent's
    // onEnterTransitionDidFinish tells it later.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the actions and callbacks stay registered, paused by onExit, and go on when
    // the node is added again.
    if (cleanup) child->cleanup();
    // The exit callbacks may have changed the children; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    // The parent link is cleared before the release, which may destroy the child.
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Taking the last child each time means erasing shifts nothing, and the list is looked at afresh
// because exit callbacks may change it.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so the node can be gone when this returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZ) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = localZ;
    // A fresh stamp puts the child behind its equals even if z stays the same: with A (1) and B
    // (2) both at z 0, reordering A to 0 gives it 3, so it draws after B.
    child->arrival_ = nextArrival();
    childrenDirty_ = true;
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    // Insertion sort: stable, no allocation, and linear on the usual nearly sorted list.
    for (std::size_t i = 1; i < children_.size(); ++i) {
        Node* item = children_[i];
        std::size_t j = i;
        // Compares z first, then arrival. For z 0 (arrival 5), z 1 (6), z 0 (7), the last child
        // moves ahead of z 1 but stops behind arrival 5.
        while (j > 0 && (item->localZ_ < children_[j - 1]->localZ_ ||
                         (item->localZ_ == children_[j - 1]->localZ_ && item->arrival_ < children_[j - 1]->arrival_))) {
            children_[j] = children_[j - 1];
            --j;
        }
        children_[j] = item;
    }
    childrenDirty_ = false;
}

Node* Node::getChildByTag(int tag) const {
    // The first match in list order wins, and only direct children are searched.
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost node is not a Scene, as in a subtree not yet added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- Life cycle -----------------------------------------------------------------------------

void Node::onEnter() {
    transitionFinished_ = false;
    // Set before the walk, so a child that a callback adds is entered by insertChild at once; the
    // running_ test below then keeps the walk from entering it twice.
    running_ = true;
    resume();
    forEachChildHeld(children_, [](Node* child) {
        if (!child->running_) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    forEachChildHeld(children_, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildHeld(children_, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // Children leave before their parent, the reverse of onEnter. Pausing keeps the work
    // registered, so onEnter can resume it.
    forEachChildHeld(children_, [](Node* child) {
        if (child->running_) child->onExit();
    });
    pause();
    running_ = false;
}

// Drops the work of the whole subtree for good, unlike onExit, which only pauses it. A node that
// is used again has to schedule its callbacks, run its actions and add its listeners anew.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (EventDispatcher* events = dispatcher()) events->removeEventListenersForTarget(this);
    forEachChildHeld(children_, [](Node* child) { child->cleanup(); });
}

// ---- Transforms -----------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // Content point p goes to L * (p - anchor) + place, with L = rotation * skew * scale and
    // place the position (or the position plus the anchor when the anchor is ignored).
    float radians = rotation_ * kRadiansPerDegree;
    float c = std::cos(radians), s = std::sin(radians);
    float tanX = std::tan(skewX_ * kRadiansPerDegree);
    float tanY = std::tan(skewY_ * kRadiansPerDegree);
    AffineTransform t;
    // Positive rotation turns clockwise with y pointing up: 90 degrees without skew or scale gives
    // a = 0, b = -1, c = 1, d = 0, so (1, 0) goes to (0, -1).
    t.a = (c + s * tanY) * scaleX_;
    t.b = (c * tanY - s) * scaleX_;
    t.c = (c * tanX + s) * scaleY_;
    t.d = (c - s * tanX) * scaleY_;
    Vec2 place = ignoreAnchor_ ? position_ + anchorInPoints_ : position_;
    // The shift makes the anchor land on place. With anchor point (50, 25), no rotation and
    // position (200, 100), the origin goes to (150, 75); with the anchor ignored, place is (250,
    // 125) and the origin goes to (200, 100).
    t.tx = place.x - (t.a * anchorInPoints_.x + t.c * anchorInPoints_.y);
    t.ty = place.y - (t.b * anchorInPoints_.x + t.d * anchorInPoints_.y);
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each step applies the matrix so far first, then the ancestor's. The climb does not use
    // worldTransform_, which is only renewed in visit(), so the result also holds between frames
    // and before the first draw.
    for (const Node* up = parent_; up; up = up->parent_) t = up->getNodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// Measured from the anchor, not the lower left corner: with anchor point (50, 25), content point
// (60, 30) comes out as (10, 5).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const { return convertToNodeSpace(worldPoint) - anchorInPoints_; }

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const { return convertToWorldSpace(nodePoint + anchorInPoints_); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- Drawing --------------------------------------------------------------------------------

std::uint32_t Node::processParentFlags(const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    std::uint32_t flags = parentFlags;
    // The matrix is renewed when an ancestor or the node itself has moved. The returned flag
    // carries this to the children, which would otherwise keep world matrices built on the old
    // one.
    if ((parentFlags & kFlagTransformDirty) || transformUpdated_) {
        worldTransform_ = parentTransform.after(getNodeToParentTransform());
        transformUpdated_ = false;
        flags |= kFlagTransformDirty;
    }
    return flags;
}

std::size_t Node::visitChildrenBelowZero(Renderer* renderer, std::uint32_t flags) {
    std::size_t i = 0;
    // Relies on the sorted list, where negative z comes first. For z -1, 0, 2 it visits one child
    // and returns 1, where visitChildrenFrom goes on after the node has drawn itself.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, worldTransform_, flags);
    return i;
}

void Node::visitChildrenFrom(std::size_t index, Renderer* renderer, std::uint32_t flags) {
    for (std::size_t i = index; i < children_.size(); ++i) children_[i]->visit(renderer, worldTransform_, flags);
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    // A hidden node hides its whole subtree, as the children are reached only from here.
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (children_.empty()) {
        draw(renderer, worldTransform_, flags);
        return;
    }
    sortAllChildren();
    std::size_t next = visitChildrenBelowZero(renderer, flags);
    draw(renderer, worldTransform_, flags);
    visitChildrenFrom(next, renderer, flags);
}

void Node::draw(Renderer*, const AffineTransform&, std::uint32_t) {}

// ---- Work -----------------------------------------------------------------------------------

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    if (scheduler_) {
        // Work on the old scheduler is dropped, not carried over. The equality test above keeps
        // setting the same scheduler again from losing it.
        scheduler_->unscheduleAllForTarget(this);
        scheduler_->release();
    }
    scheduler_ = scheduler;
    if (scheduler_) scheduler_->retain();
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == actionManager_) return;
    if (actionManager_) {
        // Running actions end here too; they do not move to the new manager.
        actionManager_->removeAllActionsFromTarget(this);
        actionManager_->release();
    }
    actionManager_ = actionManager;
    if (actionManager_) actionManager_->retain();
}

Action* Node::runAction(Action* action) {
    if (!action) {
        logLine("Node: runAction with a null action ignored");
        return nullptr;
    }
    if (!actionManager_) {
        logLine("Node: runAction without an action manager ignored");
        return action;
    }
    // The pause state goes along, so an action added while the node's work is paused waits for
    // resume().
    actionManager_->addAction(action, this, workPaused());
    return action;
}

void Node::stopAction(Action* action) {
    if (actionManager_ && action) actionManager_->removeAction(action);
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const { return actionManager_ ? actionManager_->getActionByTag(tag, this) : nullptr; }

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager_ ? actionManager_->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (!scheduler_) return;
    // The lambda holds a bare this; the unscheduling in the destructor keeps it from being called
    // on a dead node.
    scheduler_->scheduleUpdate(this, priority, workPaused(), [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) {
        logLine("Node: schedule \"%s\" without a callback ignored", key.c_str());
        return;
    }
    if (!scheduler_) return;
    scheduler_->schedule(std::move(callback), this, interval, repeat, delay, workPaused(), key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // The shorter overloads end in the one with five parameters, where a missing callback is
    // reported and a missing scheduler ignored.
    schedule(std::move(callback), interval, kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0, kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // The repeat count covers the runs after the first, so 0 gives a single run once the delay has
    // passed.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (scheduler_) scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler_ && scheduler_->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
}

void Node::pause() {
    // Affects this node alone; onExit reaches the children by its own walk.
    paused_ = true;
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
}

void Node::resume() {
    // onEnter calls this, so a pause made by hand before the node enters the scene ends on entry.
    paused_ = false;
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
}

}  // namespace engine
