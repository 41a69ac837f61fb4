/*
 * Keeps a row of equally wide pages in the scroll view's container and shows page i by moving the
 * container to minus i page steps, so container x and page index convert into each other. Adding,
 * inserting or removing pages and resizing the view all end in updateLayout, which places the
 * pages again and pulls a container that lies past either end back to a page. A release turns the
 * drag distance into a target page and glides there. During a glide currentPage_ still names the
 * page being left; the action that closes the glide updates it and then fires the did-callback.
 */
#include "zeb/scene/ZebPageView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/BlendFunc.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebAction.h"

using engine::Layer;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

ZebPageView* ZebPageView::create(const Size& size, float marginRatio) {
    auto* view = new ZebPageView();
    if (!view->init(size, marginRatio)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->assignStackLevel(1);
    return view;
}

bool ZebPageView::init(const Size& size, float marginRatio) {
    marginRatio_ = marginRatio;  // the layout made while the view sets itself up uses it
    if (!initWithContentSize(size)) return false;
    setDirection(HORIZONTAL);
    return true;
}

// Indicator spacing and size also go back to 32 and 12 here, so custom values have to be set again
// after a resize.
void ZebPageView::setContentSize(const Size& size) {
    ZebScrollView::setContentSize(size);
    updateLayout();
    // A view that matches zeb_dsWidth() or zeb_dsHeight() exactly takes its centre from zeb_vsAt;
    // others use their own size, so 480 x 320 gives (240, 40).
    if (size.width == zeb_dsWidth() || size.height == zeb_dsHeight())
        indicatorCenter_ = zeb_vsAt(0.5f, 0.125f);
    else
        indicatorCenter_ = Vec2(size.width * 0.5f, size.height * 0.125f);
    indicatorSpacing_ = 32;
    indicatorSize_ = 12;
}

// ---- Pages ----------------------------------------------------------------------------------------

float ZebPageView::getTotalPagesWidth() const {
    // The last page has no margin after it: 3 pages of 320 with a margin of 20 give 3 * 340 - 20 =
    // 1000.
    return pageCount_ > 0 ? float(pageCount_) * getPageWidthWithMarginPixels() - getPageMarginPixels() : 0;
}

Vec2 ZebPageView::getPositionOfCenterPage(int index) const {
    return Vec2(-getPageX(index), container_ ? container_->getPositionY() : 0);
}

// Rounds to the nearest page. With a step of 340, x = -500 gives int(1.47 + 0.5) = 1 and x = -520
// gives 2. A row pulled right past its start gives a negative index, -1 for x = 200, which
// updateLayout takes as out of range.
int ZebPageView::getIndexForContainerX(int x) const {
    float step = getPageWidthWithMarginPixels();
    if (step <= 0) return 0;
    if (x <= 0) return int(float(-x) / step + 0.5f);
    return -int(float(x) / step + 0.5f);
}

int ZebPageView::getIndexForNextPage() const {
    if (!container_ || pageCount_ == 0) return 0;
    float step = getPageWidthWithMarginPixels();
    // How far the row has been dragged from the current page (negative: to the left).
    float dragged = getPageX(currentPage_) + container_->getPositionX();
    // Rounding up makes a drag just over the threshold count as a full page: with a step of 340,
    // -80 moves on by 1 and -400 by 2. The clamp keeps a pull beyond either end on the first or
    // last page.
    int move = 0;
    if (dragged > kPageChangeDistance)
        move = -int(std::ceil(dragged / step));
    else if (dragged < -kPageChangeDistance)
        move = int(std::ceil(-dragged / step));
    return std::clamp(currentPage_ + move, 0, pageCount_ - 1);
}

Layer* ZebPageView::getPage(int index) const {
    return container_ ? dynamic_cast<Layer*>(container_->getChildByTag(index)) : nullptr;
}

void ZebPageView::appendPage(int count) {
    if (!container_ || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        Layer* page = Layer::create();
        if (!page) break;
        // The count before the increment is the new page's index, used as both z-order and tag.
        container_->addChild(page, pageCount_, pageCount_);
        ++pageCount_;
    }
    updateLayout();
}

void ZebPageView::insertPage(int index) {
    if (!container_ || index < 0 || index > pageCount_) return;
    // Runs from the top down so that the tag i + 1 is already free; going upwards, two pages would
    // share a tag and the lookup could pick the wrong one. Inserting at 1 among 3 pages turns 2
    // into 3, then 1 into 2.
    for (int i = pageCount_ - 1; i >= index; --i) {
        if (Node* page = container_->getChildByTag(i)) {
            page->setTag(i + 1);
            container_->reorderChild(page, i + 1);
        }
    }
    Layer* page = Layer::create();
    if (page) container_->addChild(page, index, index);
    ++pageCount_;
    updateLayout();
}

void ZebPageView::removePage(int index) {
    if (!container_ || index < 0 || index >= pageCount_) return;
    if (Node* page = container_->getChildByTag(index)) container_->removeChild(page, true);
    // Runs upwards, the reverse of insertPage, because the removal has freed the lowest tag and
    // each step frees the next.
    for (int i = index + 1; i < pageCount_; ++i) {
        if (Node* page = container_->getChildByTag(i)) {
            page->setTag(i - 1);
            container_->reorderChild(page, i - 1);
        }
    }
    --pageCount_;
    // Removing the only page makes this -1 for a moment; updateLayout sets it back to 0 when no
    // pages are left.
    if (currentPage_ >= pageCount_) --currentPage_;
    updateLayout();
}

void ZebPageView::updateLayout() {
    if (!container_) return;
    // Read before the resize and written back after it, so the scroll position does not depend on
    // what the resize does to the container.
    float x = container_->getPositionX();
    setInnerContentSize(Size(getTotalPagesWidth(), getContentSize().height));
    setInnerContentOffset(Vec2(x, container_->getPositionY()), false, false);

    for (int i = 0; i < pageCount_; ++i) {
        Node* page = container_->getChildByTag(i);
        if (!page) continue;
        page->setContentSize(getContentSize());
        page->setPositionX(getPageX(i));
    }

    // A container still within the row is left where it is. Past the end it snaps to the last
    // page: at x = -680 with a step of 340 the index is 2, so with 2 pages left page 1 becomes
    // current and x becomes -340.
    int index = getIndexForContainerX(int(container_->getPositionX()));
    if (index >= 0 && index < pageCount_) return;
    if (index < 0 || pageCount_ == 0)
        currentPage_ = 0;
    else
        currentPage_ = pageCount_ - 1;
    container_->setPositionX(-getPageX(currentPage_));
}

// ---- Moving between pages -------------------------------------------------------------------------

void ZebPageView::notifyShould(int page) {
    if (shouldScrollToPage_) shouldScrollToPage_(this, page);
}

void ZebPageView::notifyDid(int page) {
    if (didScrollToPage_) didScrollToPage_(this, page);
}

// Replaces callbacks set one by one. The lambdas hold the bare pointer, so the delegate must
// outlive the view or be cleared with null first.
void ZebPageView::setPageViewDelegate(ZebPageViewDelegate* delegate) {
    if (!delegate) {
        didScrollToPage_ = nullptr;
        shouldScrollToPage_ = nullptr;
        return;
    }
    didScrollToPage_ = [delegate](ZebPageView* view, int page) { delegate->didScrollToPage(view, page); };
    shouldScrollToPage_ = [delegate](ZebPageView* view, int page) { delegate->shouldScrollToPage(view, page); };
}

void ZebPageView::setCurrentPage(int index) {
    if (!container_ || index < 0 || index >= pageCount_) return;
    stopScroll();
    // A glide still under way would go on moving the container and later make its own target
    // current. Stopping it also drops its closing action, so no did-callback comes for that
    // target.
    container_->stopAllActions();
    notifyShould(index);
    setInnerContentOffset(getPositionOfCenterPage(index), false, false);
    // Set before the did-callback, so a listener that asks for the current page gets the new one.
    currentPage_ = index;
    notifyDid(index);
}

void ZebPageView::moveToPage(int index) {
    if (!container_ || index < 0 || index >= pageCount_) return;
    stopScroll();
    container_->stopAllActions();
    notifyShould(index);
    glideToPage(index);
}

// Callers fire the should-callback themselves. The end position is worked out once, at the start,
// and the closing action runs only if the glide is not stopped before its end.
void ZebPageView::glideToPage(int index) {
    auto* move = engine::MoveTo::create(kGlideDuration, getPositionOfCenterPage(index));
    auto* arrive = engine::CallFunc::create([this, index] {
        currentPage_ = index;
        notifyDid(index);
    });
    container_->runAction(ZebSequence::createWithTwoActions(move, arrive));
}

// ---- Touch ----------------------------------------------------------------------------------------

bool ZebPageView::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // One finger drives the pager: a second touch is refused until the first has ended or been
    // cancelled.
    if (pageCount_ == 0 || trackedTouch_) return false;
    if (!ZebScrollView::onTouchBegan(touch, event)) return false;
    stopAllActions();
    trackedTouch_ = touch;
    touchStart_ = convertTouchToNodeSpace(touch);
    return true;
}

void ZebPageView::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (touch == trackedTouch_) ZebScrollView::onTouchMoved(touch, event);
}

void ZebPageView::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (touch != trackedTouch_) return;
    trackedTouch_ = nullptr;
    ZebScrollView::onTouchEnded(touch, event);
    // Comes after the base handler so that scrolling it leaves running does not compete with the
    // glide below.
    stopScroll();
    if (!container_ || pageCount_ == 0) return;
    int target = getIndexForNextPage();
    // The page does not change, so the row slides back without either callback.
    if (target == currentPage_) {
        container_->runAction(engine::MoveTo::create(kGlideDuration, Vec2(-getPageX(currentPage_), 0)));
        return;
    }
    notifyShould(target);
    glideToPage(target);
}

// Handled like a release, so an interrupted drag still settles on a page.
void ZebPageView::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void ZebPageView::onExit() {
    // The end of a touch may not arrive once the view has left the scene, and a leftover pointer
    // would make onTouchBegan refuse new touches.
    trackedTouch_ = nullptr;
    ZebScrollView::onExit();
}

// ---- Indicators -----------------------------------------------------------------------------------

Rect ZebPageView::getIndicatorSquare(int index) const {
    // Offsets are centred on the row: 3 pages give -1, 0 and 1. With centre x 240, spacing 32 and
    // size 12, square 0 spans x 202 to 214.
    float offset = float(index) - float(pageCount_ - 1) / 2;
    return Rect(indicatorCenter_.x + offset * indicatorSpacing_ - indicatorSize_ / 2,
                indicatorCenter_.y - indicatorSize_ / 2, indicatorSize_, indicatorSize_);
}

void ZebPageView::draw(engine::Renderer* renderer, const engine::AffineTransform& worldTransform, std::uint32_t flags) {
    ZebScrollView::draw(renderer, worldTransform, flags);
    if (!renderer || !indicatorShown_ || pageCount_ == 0) return;
    // A member, so its storage is reused from frame to frame.
    indicatorQuads_.resize(std::size_t(pageCount_));
    for (int i = 0; i < pageCount_; ++i) {
        Rect square = getIndicatorSquare(i);
        engine::Color4B colour = i == currentPage_ ? indicatorCurrent_ : indicatorOther_;
        auto corner = [&](float x, float y) {
            return engine::QuadVertex{worldTransform.apply(Vec2(x, y)), colour, Vec2(0, 0)};
        };
        engine::Quad& quad = indicatorQuads_[std::size_t(i)];
        quad.bl = corner(square.minX(), square.minY());
        quad.br = corner(square.maxX(), square.minY());
        quad.tl = corner(square.minX(), square.maxY());
        quad.tr = corner(square.maxX(), square.maxY());
    }
    // Above everything else in the frame, and outside the view's clipping.
    renderer->addQuads(std::numeric_limits<float>::max(), nullptr, engine::BlendFunc::normal(), indicatorQuads_.data(),
                       indicatorQuads_.size());
}
