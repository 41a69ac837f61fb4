/*
 * Scrolls and zooms a single container node behind a clipped window; the container's position is
 * the scroll offset and its scale is the zoom. Children added to the view go into the container. A
 * drag moves the container directly and leaves its last step in scrollDistance_, which a scheduled
 * glide uses up after the release before the content is brought back within its limits. Timed
 * moves run as actions on the container, while a second scheduled callback reports their progress.
 * The limits depend on the view size, the container size and the zoom, so a change to one of these
 * has to be followed by updateInset.
 */
#include "zeb/scene/ZebScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebLayer.h"
#include "zeb/scene/ZebScissor.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Touch;
using engine::Vec2;

namespace {

// The two schedules need separate keys: each glide step goes through setInnerContentOffset, which
// cancels the animated-scroll schedule, and with a shared key the glide would cancel itself after
// one step.
const char* const kAnimatedScrollKey = "__zebscroll_animated";
const char* const kDecelerateKey = "__zebscroll_decelerate";

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

ZebScrollView* ZebScrollView::create(const Size& size) {
    auto* view = new ZebScrollView();
    if (!view->initWithContentSize(size)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->assignStackLevel(1);
    return view;
}

ZebScrollView::~ZebScrollView() = default;

bool ZebScrollView::init() { return initWithContentSize(Size(200, 200)); }

bool ZebScrollView::initWithContentSize(const Size& size) {
    if (!Layer::init()) return false;
    ZebLayer* container = ZebLayer::create();
    if (!container) return false;
    container->setContentSize(size);
    container_ = container;
    Vec2 centre = zeb_vsAt(0.5f, 0.5f);
    setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
    setTouchEnabled(true);
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = BOTH;
    touchLength_ = 0;
    Layer::addChild(container_, container_->getLocalZOrder(), container_->getTag());
    // With both limits at 1, setZoomScale clamps every request back to 1 until the limits are
    // widened.
    minScale_ = maxScale_ = 1;
    setContentSize(size);

    // clipRect_ is filled in by visit and read here only when the renderer runs the command.
    beforeDraw_.func = [this] {
        ZebScissorBox::getInstance()->pushBox(clipRect_.origin.x, clipRect_.origin.y, clipRect_.size.width,
                                              clipRect_.size.height);
    };
    afterDraw_.func = [] { ZebScissorBox::getInstance()->popBox(); };
    return true;
}

// ---- Geometry -----------------------------------------------------------------------------------

void ZebScrollView::setContentSize(const Size& size) {
    // Stored first, because updateInset works from viewSize_. The container test lets the size be
    // set before there is a container.
    viewSize_ = size;
    Layer::setContentSize(size);
    if (container_) updateInset();
}

const Size& ZebScrollView::getContentSize() const { return viewSize_; }

void ZebScrollView::setInnerContentSize(const Size& size) {
    if (!container_) return;
    container_->setContentSize(size);
    updateInset();
    // Shows the top of the content first: at scale 1, a view 200 high with content 500 high gets
    // the offset y = -300, which puts both top edges together.
    setInnerContentOffset(Vec2(0, viewSize_.height - size.height), false, false);
}

const Size& ZebScrollView::getInnerContentSize() const {
    static const Size none;
    return container_ ? container_->getContentSize() : none;
}

Vec2 ZebScrollView::getInnerContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

Vec2 ZebScrollView::maxContainerOffset() const { return Vec2(0, 0); }

// The offset at which the content's upper right corner meets the view's. With a view 200 wide and
// content 300 wide at scale 2 this is 200 - 600 = -400; content smaller than the view gives a
// positive value, above the maximum of 0.
Vec2 ZebScrollView::minContainerOffset() const {
    if (!container_) return Vec2(0, 0);
    const Size& inner = container_->getContentSize();
    return Vec2(viewSize_.width - inner.width * container_->getScaleX(),
                viewSize_.height - inner.height * container_->getScaleY());
}

// Lets a glide run a fifth of the view size past either limit before it is stopped. A view 200
// high with content 500 high at scale 1 has resting limits of -300 and 0, and so insets of -340
// and 40.
void ZebScrollView::updateInset() {
    Vec2 fifth(viewSize_.width * 0.2f, viewSize_.height * 0.2f);
    maxInset_ = maxContainerOffset() + fifth;
    minInset_ = minContainerOffset() - fifth;
}

Vec2 ZebScrollView::clampedOffset(Vec2 offset) const {
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    // A container smaller than the view rests at its minimum offset (its top at the view's top).
    if (direction_ != VERTICAL) offset.x = std::max(std::min(offset.x, high.x), low.x);
    // The order of min and max matters when the content is smaller than the view. With a view 200
    // high and content 100 high, low is 100 and high is 0: an offset of 30 becomes 0 and then 100,
    // so the lower limit wins. The axis that does not scroll keeps its value.
    if (direction_ != HORIZONTAL) offset.y = std::max(std::min(offset.y, high.y), low.y);
    return offset;
}

void ZebScrollView::setContainer(Node* container) {
    if (!container) return;
    removeAllChildrenWithCleanup(true);
    container_ = container;
    // With the anchor ignored, the container's position is its lower left corner, which the offset
    // limits take for granted.
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setAnchorPoint(Vec2(0, 0));
    Layer::addChild(container_, container_->getLocalZOrder(), container_->getTag());
    // Setting the unchanged view size again recomputes the insets for the new container.
    setContentSize(viewSize_);
}

void ZebScrollView::addChild(Node* child, int localZ, int tag) {
    if (child && child != container_ && container_)
        container_->addChild(child, localZ, tag);
    else
        Layer::addChild(child, localZ, tag);
}

void ZebScrollView::addChild(Node* child, int localZ, const std::string& name) {
    if (child && child != container_ && container_)
        container_->addChild(child, localZ, name);
    else
        Layer::addChild(child, localZ, name);
}

Rect ZebScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2(0, 0));
    float scaleX = 1, scaleY = 1;
    for (const Node* node = this; node; node = node->getParent()) {
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
    }
    // A mirrored view grows the other way from its origin.
    if (scaleX < 0) origin.x += viewSize_.width * scaleX;
    // For example, a view 200 high with a total vertical scale of -1 and its origin at 300 covers
    // 100 to 300, so the origin moves down to 100 and the height stays positive.
    if (scaleY < 0) origin.y += viewSize_.height * scaleY;
    return Rect(origin.x, origin.y, viewSize_.width * std::fabs(scaleX), viewSize_.height * std::fabs(scaleY));
}

bool ZebScrollView::isNodeVisible(Node* node) const {
    if (!node || !container_) return false;
    // The node's content rectangle in the container's space.
    const Size& size = node->getContentSize();
    engine::AffineTransform toContainer = container_->getWorldToNodeTransform().after(node->getNodeToWorldTransform());
    Rect box = toContainer.applyToRect(Rect(0, 0, size.width, size.height));
    float zoom = getZoomScale();
    Vec2 offset = getInnerContentOffset();
    // The window expressed in the container's own units: an offset of (0, -300) at zoom 2 in a 200
    // by 200 view shows the rectangle (0, 150, 100, 100).
    Rect shown(-offset.x / zoom, -offset.y / zoom, viewSize_.width / zoom, viewSize_.height / zoom);
    return shown.intersectsRect(box);
}

// ---- Moving the content -------------------------------------------------------------------------

void ZebScrollView::setInnerContentOffset(Vec2 offset, bool animated, bool notifyEnd) {
    if (!container_) return;
    if (animated) {
        // notifyEnd has no effect on this path; the timed move reports its end itself when it
        // completes.
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // The offset is taken as given, without clamping, since drags and glides rely on going past
    // the limits for a while.
    container_->setPosition(offset);
    // A timed move still running would overwrite the new position on its next step, so it is
    // stopped here.
    stoppedAnimatedScroll(false);
    notify(didScroll_);
    if (notifyEnd) notify(scrollEnded_);
}

void ZebScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!container_) return;
    auto* move = engine::MoveTo::create(seconds, offset);
    auto* done = engine::CallFunc::create([this] { stoppedAnimatedScroll(true); });
    container_->runAction(engine::Sequence::createWithTwoActions(move, done));
    // The action moves the container without telling anyone, so this callback reports didScroll_
    // each frame until the move is stopped.
    schedule([this](float dt) { performedAnimatedScroll(dt); }, kAnimatedScrollKey);
}

void ZebScrollView::performedAnimatedScroll(float) {
    // A finger has taken over, and the drag sends its own notifications.
    if (dragging_) {
        unschedule(kAnimatedScrollKey);
        return;
    }
    notify(didScroll_);
}

void ZebScrollView::stoppedAnimatedScroll(bool ended) {
    // This stops every action on the container, including those started from outside this class.
    if (container_) container_->stopAllActions();
    unschedule(kAnimatedScrollKey);
    notify(didScroll_);
    if (ended) notify(scrollEnded_);
}

// Ends the glide where it is: the content is not brought back within its limits, and a timed move
// goes on.
void ZebScrollView::stopScroll() { unschedule(kDecelerateKey); }

void ZebScrollView::deaccelerateScrolling(float) {
    if (dragging_ || !container_) {
        unschedule(kDecelerateKey);
        return;
    }
    // The step is applied at its present size and shrunk afterwards for the next frame, so the
    // first glide frame moves as far as the last drag step did.
    Vec2 position = container_->getPosition() + scrollDistance_;
    Vec2 high = maxInset_;
    Vec2 low = minInset_;
    scrollDistance_ = scrollDistance_ * kDecelerationRate;
    setInnerContentOffset(position, false, false);
    bool slow = std::fabs(scrollDistance_.x) <= 1 && std::fabs(scrollDistance_.y) <= 1;
    bool beyond = position.x > high.x || position.x < low.x || position.y > high.y || position.y < low.y;
    // The glide ends when both axes move by 1 unit or less, or once an inset is passed. With
    // insets of -340 and 40, reaching y = 41 stops it and the content is animated back to 0. A
    // release without speed ends here on the first frame, which still brings back content that was
    // pulled past an edge.
    if (slow || beyond) {
        unschedule(kDecelerateKey);
        relocateContainer(true);
    }
}

void ZebScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 position = container_->getPosition();
    Vec2 clamped = clampedOffset(position);
    // Content already within its limits is left alone, without a notification. An animated
    // correction ends with scrollEnded_ although false is passed here.
    if (clamped != position) setInnerContentOffset(clamped, animated, false);
}

void ZebScrollView::pause(engine::Ref*) {
    if (!container_) return;
    container_->pause();
    for (Node* child : container_->getChildren()) child->pause();
}

void ZebScrollView::resume(engine::Ref*) {
    if (!container_) return;
    for (Node* child : container_->getChildren()) child->resume();
    container_->resume();
}

// ---- Zoom ---------------------------------------------------------------------------------------

float ZebScrollView::getZoomScale() const { return container_ ? container_->getScale() : 1.0f; }

void ZebScrollView::setZoomScale(float scale) {
    if (!container_ || container_->getScale() == scale) return;
    // During a pinch the point between the fingers stays in place, otherwise the middle of the
    // view; a touchLength_ of 0 means that no pinch was measured.
    Vec2 centre = touchLength_ != 0 ? convertToWorldSpace(touchPoint_)
                                    : convertToWorldSpace(Vec2(viewSize_.width / 2, viewSize_.height / 2));
    // Has to be taken before the scale changes: it is the content point that must end up under
    // centre again.
    Vec2 anchored = container_->convertToNodeSpace(centre);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    updateInset();
    notify(didZoom_);
    Vec2 moved = container_->convertToWorldSpace(anchored);
    // For a view at the world origin with offset (0, 0) and centre (100, 100), going from scale 1
    // to 2 carries the anchored point to (200, 200), so the offset becomes (-100, -100).
    setInnerContentOffset(container_->getPosition() + (centre - moved), false, false);
}

void ZebScrollView::setZoomScale(float scale, bool animated) {
    if (animated)
        setZoomScaleInDuration(scale, kBounceDuration);
    else
        setZoomScale(scale);
}

void ZebScrollView::setZoomScaleInDuration(float scale, float seconds) {
    if (seconds <= 0) {
        setZoomScale(scale);
        return;
    }
    float current = getZoomScale();
    if (current == scale) return;
    // The tween runs on the view, not on the container: each zoom step ends in
    // setInnerContentOffset, which stops all of the container's actions and would stop the tween
    // with them. The key must match the one tested in updateTweenAction.
    runAction(engine::ActionTween::create(seconds, "zoomScale", current, scale));
}

void ZebScrollView::updateTweenAction(float value, const std::string& key) {
    if (key == "zoomScale") setZoomScale(value);
}

// ---- Touch --------------------------------------------------------------------------------------

void ZebScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(false);
    if (enabled) {
        setTouchMode(TouchMode::OneByOne);
        // Touches are not swallowed, so other listeners, such as buttons in the content, still
        // receive them.
        setSwallowsTouches(false);
        Layer::setTouchEnabled(true);
        return;
    }
    // Switching touch off drops a gesture in progress, since its remaining events will not arrive
    // here.
    dragging_ = false;
    touchMoved_ = false;
    touches_.clear();
}

bool ZebScrollView::isHeld(const Touch* touch) const {
    return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

bool ZebScrollView::onTouchBegan(Touch* touch, engine::Event*) {
    if (!isVisible() || !container_) return false;
    // Two touches at most: one drags, two pinch.
    if (touches_.size() >= 2 || touchMoved_) return false;
    // Tested against the window and not the content, so content that is clipped away does not
    // react to touches.
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    if (!isHeld(touch)) touches_.push_back(touch);

    if (touches_.size() == 1) {
        // Catches content in the middle of a timed move. A glide stops by itself on its next
        // frame, when it finds dragging_ set.
        stoppedAnimatedScroll(false);
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2(0, 0);
        touchLength_ = 0;
    } else if (touches_.size() == 2) {
        stoppedAnimatedScroll(false);
        Vec2 a = convertTouchToNodeSpace(touches_[0]);
        Vec2 b = convertTouchToNodeSpace(touches_[1]);
        touchPoint_ = Vec2((a.x + b.x) / 2, (a.y + b.y) / 2);
        // Measured in the container's space, unlike touchPoint_, which is in the view's space; the
        // zoom step in onTouchMoved depends on this.
        touchLength_ = distance(container_->convertTouchToNodeSpace(touches_[0]),
                                container_->convertTouchToNodeSpace(touches_[1]));
        // A pinch replaces the drag. When one finger lifts, the other does not resume dragging,
        // because dragging_ is set again only by a first touch.
        dragging_ = false;
    }
    return true;
}

void ZebScrollView::onTouchMoved(Touch* touch, engine::Event*) {
    if (!isVisible() || !container_ || !isHeld(touch)) return;

    if (touches_.size() == 1 && dragging_) {
        // Taken in the view's space, which stays still while the container scrolls, so the
        // content's own movement does not count as finger movement.
        Vec2 point = convertTouchToNodeSpace(touch);
        Vec2 move = point - touchPoint_;

        // Pulled past an edge, the content follows the finger at 35 % of its speed.
        Vec2 position = container_->getPosition();
        // Checks where the content is before this step, so the step that first crosses an edge is
        // not damped, and each axis is damped on its own.
        Vec2 clamped = clampedOffset(position);
        if (direction_ != VERTICAL && clamped.x != position.x) move.x *= kBounceDamping;
        if (direction_ != HORIZONTAL && clamped.y != position.y) move.y *= kBounceDamping;

        float length = direction_ == VERTICAL     ? move.y
                       : direction_ == HORIZONTAL ? move.x
                                                  : std::hypot(move.x, move.y);
        if (!touchMoved_) {
            engine::GLView* view = engine::SceneRunner::instance().getGLView();
            float pixelsPerUnit = view ? (view->getScaleX() + view->getScaleY()) / 2 : 1.0f;
            float dpi = view ? view->getDpi() : 160.0f;
            // The finger's travel in inches: 8 units at 2 pixels per unit on a 160 dpi screen make
            // 0.1. touchPoint_ is left unchanged on return, so small moves add up until the
            // threshold is reached.
            if (std::fabs(length) * pixelsPerUnit / dpi < kMoveInch) return;
            // The step that crosses the threshold only arms the drag.
            move = Vec2(0, 0);
        }
        touchPoint_ = point;
        touchMoved_ = true;
        if (dragging_) {
            if (direction_ == VERTICAL) move.x = 0;
            if (direction_ == HORIZONTAL) move.y = 0;
            // Kept as the starting step of the glide after the release.
            scrollDistance_ = move;
            setInnerContentOffset(container_->getPosition() + move, false, false);
        }
    } else if (touches_.size() == 2 && !dragging_ && touchLength_ != 0) {
        float length = distance(container_->convertTouchToNodeSpace(touches_[0]),
                                container_->convertTouchToNodeSpace(touches_[1]));
        // Zooming in shrinks the same finger distance in container units, so the factor does not
        // compound. Fingers 100 apart at zoom 1 that spread to 150 give zoom 1.5; the next event
        // measures 100 again and keeps 1.5, provided the limits allow it.
        setZoomScale(getZoomScale() * length / touchLength_);
    }
}

void ZebScrollView::onTouchEnded(Touch* touch, engine::Event*) {
    if (!isVisible()) return;
    if (isHeld(touch)) {
        // Must come before the erase, as it asks whether this is the last finger. The glide first
        // runs once dragging_ has been cleared below; otherwise it would cancel itself.
        if (touches_.size() == 1 && touchMoved_)
            schedule([this](float dt) { deaccelerateScrolling(dt); }, kDecelerateKey);
        touches_.erase(std::find(touches_.begin(), touches_.end(), touch));
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
    // Reports scrollEnded_ on each release, a plain tap included. A glide may still follow, and an
    // animated return to the limits reports the end once more.
    stoppedAnimatedScroll(true);
}

// An interrupted drag is treated like a release, so content pulled past an edge still comes back.
void ZebScrollView::onTouchCancelled(Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void ZebScrollView::onExit() {
    // Touches do not outlive the scene the view left.
    touches_.clear();
    // A touchMoved_ left set would make onTouchBegan refuse every touch after the view is shown
    // again.
    dragging_ = false;
    touchMoved_ = false;
    Layer::onExit();
}

// ---- Diagnostics and drawing --------------------------------------------------------------------

void ZebScrollView::assignStackLevel(int level) {
    // setContainer accepts any node, so the container may not be able to carry a hint; the call
    // then does nothing.
    auto* hinted = dynamic_cast<ZebHinted*>(container_);
    if (!hinted) return;
    if (level < 0) {
        hinted->detachStackHint();
        return;
    }
    const ZebStackInfo& site = ZebStackInfo::getInfoByStackLevel(level + 1);
    if (site.isKnown()) hinted->attachStackHint(hintClassName(), site);
}

void ZebScrollView::assignFileLine(const char* file, int line) {
    auto* hinted = dynamic_cast<ZebHinted*>(container_);
    if (!hinted || !file || !*file || line == 0) return;
    ZebStackInfo site;
    site.file = file;
    site.line = line;
    hinted->attachStackHint(hintClassName(), site);
}

void ZebScrollView::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                          std::uint32_t parentFlags) {
    if (!isVisible()) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Decided once, so that the push and the pop are queued together or not at all, even if
    // clipping is switched while the children are visited.
    bool clip = renderer && clippingToBounds_;
    if (clip) {
        clipRect_ = getViewRect();
        renderer->addCommand(getGlobalZOrder(), &beforeDraw_);
    }
    sortAllChildren();
    std::size_t next = visitChildrenBelowZero(renderer, flags);
    draw(renderer, getVisitTransform(), flags);
    visitChildrenFrom(next, renderer, flags);
    if (clip) renderer->addCommand(getGlobalZOrder(), &afterDraw_);
}
