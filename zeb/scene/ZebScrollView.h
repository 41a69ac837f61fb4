#pragma once
// A window (the view) onto a larger container node: it clips its drawing to the window and lets
// the user drag the container (after a 7/160-inch threshold), fling it (deceleration by 0.95 a
// frame), pull it past its edges (at 35 % of the finger) and let it bounce back (0.15 s), and
// pinch it with two touches (the zoom is fixed at 1 unless the limits are changed).
//
// Units: design units; the container's position is the content offset, (0, 0) at most and
// (view size - container size) at least on each axis. Buttons (ZebMenu) inside the view hand a
// drag that starts on them over to the view.

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionTween.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

class ZebScrollView : public engine::Layer, public engine::ActionTweenDelegate {
public:
    /// Which axes the container moves along.
    enum Direction { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };
    using Callback = std::function<void(ZebScrollView*)>;

    /// A view of `size` centred on the visible area, with an empty container as big as the view;
    /// autoreleased (null when init fails).
    static ZebScrollView* create(const engine::Size& size);
    ~ZebScrollView() override;

    /// initWithContentSize(200 x 200).
    bool init() override;
    /// Sets the view up: a container of `size`, the view centred on the screen, touch on,
    /// bouncing and clipping on, both directions.
    virtual bool initWithContentSize(const engine::Size& size);

    // ---- Callbacks ----------------------------------------------------------------------------
    /// Called whenever the content moves.
    void setDidScrollCallback(Callback callback) { didScroll_ = std::move(callback); }
    /// Called when a scroll comes to its end (a release, the end of an animated scroll).
    void setScrollEndedCallback(Callback callback) { scrollEnded_ = std::move(callback); }
    /// Called whenever the zoom changes.
    void setDidZoomCallback(Callback callback) { didZoom_ = std::move(callback); }

    // ---- Geometry -----------------------------------------------------------------------------
    /// The view size (the window).
    void setContentSize(const engine::Size& size) override;
    const engine::Size& getContentSize() const override;
    /// The container's size; the content then shows its top edge at the view's top edge.
    virtual void setInnerContentSize(const engine::Size& size);
    const engine::Size& getInnerContentSize() const;
    /// The container's position.
    engine::Vec2 getInnerContentOffset() const;
    /// Moves the content: animated over 0.15 s, or at once (then the did-scroll callback runs,
    /// and the scroll-ended callback too when `notifyEnd`).
    virtual void setInnerContentOffset(engine::Vec2 offset, bool animated, bool notifyEnd);
    /// Moves the content to `offset` over `seconds`.
    void setContentOffsetInDuration(engine::Vec2 offset, float seconds);
    /// (0, 0): the content's bottom-left at the view's bottom-left.
    engine::Vec2 maxContainerOffset() const;
    /// The view size minus the scaled container size.
    engine::Vec2 minContainerOffset() const;

    /// The node that scrolls. setContainer replaces it (removing every other child).
    engine::Node* getContainer() const { return container_; }
    void setContainer(engine::Node* container);
    /// Children go into the container (the container itself goes into the view).
    using engine::Layer::addChild;
    void addChild(engine::Node* child, int localZ, int tag) override;
    void addChild(engine::Node* child, int localZ, const std::string& name) override;

    virtual void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    /// The view's window in world space (scaled by the view and all its ancestors).
    engine::Rect getViewRect() const;
    /// Whether `node` (a child of the container) overlaps the part of the content that shows.
    bool isNodeVisible(engine::Node* node) const;
    /// Whether the view clips its drawing to its window (always on here).
    bool isClippingToBounds() const { return clippingToBounds_; }
    bool isBounceable() const { return bounceable_; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    /// The touches the view holds now.
    std::size_t getHeldTouchCount() const { return touches_.size(); }

    // ---- Zoom ---------------------------------------------------------------------------------
    float getZoomScale() const;
    /// Scales the container (clamped to the zoom limits, both 1) around the pinch centre or the
    /// view's centre, which stays in place.
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float seconds);
    /// Tween steps of the key "zoomScale".
    void updateTweenAction(float value, const std::string& key) override;

    // ---- Motion -------------------------------------------------------------------------------
    /// Stops the fling.
    void stopScroll();
    /// Pauses / resumes the container and each of its children.
    using engine::Layer::pause;
    using engine::Layer::resume;
    void pause(engine::Ref* sender);
    void resume(engine::Ref* sender);

    // ---- Touch --------------------------------------------------------------------------------
    /// A single-touch listener (not swallowing) in scene-graph order; disabling also ends any
    /// drag and forgets the held touches.
    void setTouchEnabled(bool enabled) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // ---- Diagnostics --------------------------------------------------------------------------
    /// A hint labelled hintClassName() on the container for the caller's site at depth level + 1 when
    /// that site is known (never on this platform); a negative level removes it.
    virtual void assignStackLevel(int level);
    /// A hint for the given site when it is known.
    virtual void assignFileLine(const char* file, int line);

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;
    void onExit() override;

    /// The distance a finger must move before a drag starts, in inches.
    static constexpr float kMoveInch = 7.0f / 160.0f;
    /// Share of the finger's move the content follows while pulled past an edge.
    static constexpr float kBounceDamping = 0.35f;
    /// Fling speed kept from one frame to the next.
    static constexpr float kDecelerationRate = 0.95f;
    /// Duration of an animated scroll or bounce back, in seconds.
    static constexpr float kBounceDuration = 0.15f;

protected:
    ZebScrollView() = default;

    /// One step of an animated scroll: the did-scroll callback (unscheduled while dragging).
    void performedAnimatedScroll(float dt);
    /// Ends an animated scroll: stops the container's motion, then the did-scroll callback and,
    /// when `ended`, the scroll-ended callback.
    void stoppedAnimatedScroll(bool ended);
    /// One frame of a fling.
    void deaccelerateScrolling(float dt);
    /// Brings the container back within its offsets (animated: 0.15 s).
    void relocateContainer(bool animated);
    /// Maximum and minimum insets: the offsets widened by a fifth of the view.
    void updateInset();
    /// `offset` clamped into [min offset, max offset] on the axes the direction allows.
    engine::Vec2 clampedOffset(engine::Vec2 offset) const;
    bool isHeld(const engine::Touch* touch) const;
    /// The label of the container's diagnostic hint.
    virtual const char* hintClassName() const { return "ZebLayer"; }

    Callback didScroll_;
    Callback scrollEnded_;
    Callback didZoom_;
    Direction direction_ = BOTH;
    bool dragging_ = false;
    engine::Node* container_ = nullptr;
    bool touchMoved_ = false;
    engine::Vec2 maxInset_;
    engine::Vec2 minInset_;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    engine::Vec2 scrollDistance_;
    engine::Vec2 touchPoint_;
    float touchLength_ = 0;
    std::vector<engine::Touch*> touches_;
    engine::Size viewSize_;
    float minScale_ = 1;
    float maxScale_ = 1;

private:
    void notify(const Callback& callback) {
        if (callback) callback(this);
    }

    engine::Rect clipRect_;
    engine::CustomCommand beforeDraw_;
    engine::CustomCommand afterDraw_;
};
