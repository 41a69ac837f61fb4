#pragma once
// The element of the scene graph. A node has a place in its parent (position, anchor, scale,
// rotation, skew, z-order), a look (visibility, opacity and colour, optionally passed down to
// its children), its children, and its work: scheduled callbacks and actions, which run only
// while the node is part of the running scene.
//
// Units: positions and sizes in design units (y up), angles in degrees (positive rotation turns
// clockwise on screen), anchors as fractions of the content size.
//
// Ownership: a parent retains its children. The scheduler does not retain targets; a node
// unschedules itself in cleanup() and in its destructor.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    /// The tag of a node that was given none.
    static constexpr int kInvalidTag = -1;
    /// Visit flag: the world transform of the parent changed since the last visit.
    static constexpr std::uint32_t kFlagTransformDirty = 1u << 0;

    /// A new empty node; autoreleased (null when init fails).
    static Node* create();
    ~Node() override;

    /// Second construction step; subclasses extend it and return false on failure.
    virtual bool init();

    // ---- Identity -----------------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    /// An untyped pointer for the owner's use; not owned.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    /// A reference-counted object kept (retained) with the node.
    void setUserObject(Ref* object) { userObject_.reset(object); }
    Ref* getUserObject() const { return userObject_.get(); }

    // ---- Place in the parent -----------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual const Vec2& getPosition() const;
    virtual void getPosition(float* x, float* y) const;
    virtual float getPositionX() const;
    virtual float getPositionY() const;
    /// Depth value kept with the node (not used by 2D drawing).
    virtual void setPositionZ(float z) { positionZ_ = z; }
    virtual float getPositionZ() const { return positionZ_; }

    /// The point of the content (fractions: (0, 0) bottom-left, (1, 1) top-right) that sits at
    /// the position and around which the node scales and turns.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    /// The anchor in content units.
    Vec2 getAnchorPointInPoints() const { return anchorInPoints_; }
    /// When set, the position places the content's bottom-left corner instead of the anchor
    /// (scaling and rotation still turn around the anchor).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const;

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// The X scale (the node is expected to scale evenly when this is asked).
    virtual float getScale() const;
    virtual float getScaleX() const;
    virtual float getScaleY() const;

    /// Degrees, positive turns clockwise on screen.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return rotation_; }
    /// Degrees: skewX slants vertical lines, skewY horizontal ones.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // ---- Look ---------------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    virtual bool isVisible() const { return visible_; }

    /// The node's own opacity; what shows is getDisplayedOpacity(), which also carries the
    /// parent's displayed opacity when the parent cascades it.
    virtual void setOpacity(std::uint8_t opacity);
    virtual std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    /// Whether this node passes its displayed opacity / colour on to its children.
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    /// Recomputes the displayed values from the parent's displayed value (255 / white when the
    /// parent does not cascade) and passes them on when this node cascades.
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    /// Order among siblings: lower first (drawn behind); equal values keep the order of arrival.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    /// Order of the node's render commands across the whole frame (higher drawn later).
    virtual void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    // ---- Children -----------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    /// Adds `child` (retained) with a z-order and a tag. A child that already has a parent, or
    /// the node itself, is refused with a report.
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    /// Removes `child`; with `cleanup` its actions and callbacks (and its children's) stop too.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    /// Removes this node from its parent with clean-up.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    /// Moves `child` to a new z-order (it becomes the latest arrival at that z).
    virtual void reorderChild(Node* child, int localZ);
    /// Orders the children by z-order then arrival (done lazily by visit).
    void sortAllChildren();

    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    /// The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // ---- Life cycle ---------------------------------------------------------------------------
    /// True between onEnter and onExit: the node is part of the running scene.
    bool isRunning() const { return running_; }
    /// Marks the node running, resumes its work, then enters its children.
    virtual void onEnter();
    /// The scene that holds the node finished its entering transition (children first come
    /// after the node).
    virtual void onEnterTransitionDidFinish();
    /// The scene that holds the node starts its leaving transition.
    virtual void onExitTransitionDidStart();
    /// Exits the children, then pauses the node's work and marks it not running.
    virtual void onExit();
    /// Stops the node's actions, scheduled callbacks and event listeners, and its children's.
    virtual void cleanup();

    // ---- Transforms ---------------------------------------------------------------------------
    /// Content space to parent space.
    virtual const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    /// Content space to world (root) space.
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// The same, with node-space points measured from the anchor.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// A touch's design-space location in this node's space (from the corner / from the anchor).
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    /// The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // ---- Drawing ------------------------------------------------------------------------------
    /// Skips invisible nodes; otherwise sorts the children, updates the world transform, visits
    /// the children with z < 0, draws the node, then visits the other children.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags);
    /// Queues the node's own render commands; nothing in Node. Does nothing with a null renderer.
    virtual void draw(Renderer* renderer, const AffineTransform& worldTransform, std::uint32_t flags);
    /// The world transform computed by the last visit.
    const AffineTransform& getVisitTransform() const { return worldTransform_; }

    // ---- Work: scheduler and actions ----------------------------------------------------------
    /// The scheduler and action manager this node uses (the scene runner's unless replaced);
    /// replacing moves nothing already scheduled.
    Scheduler* getScheduler() const { return scheduler_; }
    virtual void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return actionManager_; }
    virtual void setActionManager(ActionManager* actionManager);

    /// Starts `action` on this node (paused while the node is not running); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    /// Calls update(dt) every frame, at priority 0 or the given one (lower runs first).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// Per-frame work of the node; nothing in Node.
    virtual void update(float dt);
    /// Calls `callback` under `key`: every `interval` seconds (0 = every frame), `repeat` more
    /// times after the first call (kRepeatForever = endlessly), the first call after `delay`.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, const std::string& key);
    /// One call after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Removes every scheduled callback of this node, the per-frame update included.
    void unscheduleAllCallbacks();
    /// Repeat count of a callback that runs until unscheduled (the scheduler's).
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    /// Pauses / resumes this node's scheduled callbacks, actions and event listeners.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

protected:
    Node();

    /// Updates the world transform from the parent's for a visit; returns the flags for the
    /// children (kFlagTransformDirty when the world transform changed).
    std::uint32_t processParentFlags(const AffineTransform& parentTransform, std::uint32_t parentFlags);
    /// Visits the children with z < 0; returns the index of the first child not visited.
    std::size_t visitChildrenBelowZero(Renderer* renderer, std::uint32_t flags);
    /// Visits the children from `index` on.
    void visitChildrenFrom(std::size_t index, Renderer* renderer, std::uint32_t flags);
    /// Called whenever the displayed opacity or colour changed (display nodes refresh there).
    virtual void updateColor() {}
    /// Marks the local transform changed.
    void markTransformDirty();

private:
    friend class EventDispatcher;

    // False (with a report) for a null child, the node itself or a child that has a parent.
    bool acceptsChild(const Node* child) const;
    void insertChild(Node* child, int localZ);
    void detachChild(std::size_t index, bool cleanup);
    void updateAnchorInPoints();
    bool workPaused() const { return !running_ || paused_; }

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    int localZ_ = 0;
    std::uint64_t arrival_ = 0;
    float globalZ_ = 0;

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;

    Vec2 position_;
    float positionZ_ = 0;
    Vec2 anchorPoint_;
    Vec2 anchorInPoints_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0;
    float skewY_ = 0;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    bool transformUpdated_ = true;
    AffineTransform worldTransform_;

    bool visible_ = true;
    std::uint8_t realOpacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B realColor_ = Color3B::white();
    Color3B displayedColor_ = Color3B::white();
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool paused_ = false;
    bool transitionFinished_ = false;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;

    // Scene-graph order for event dispatch, written by the dispatcher.
    int eventOrder_ = -1;
    unsigned eventOrderStamp_ = 0;
};

}  // namespace engine
