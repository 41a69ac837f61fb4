#pragma once
// A horizontal pager on the scroll view: a row of pages as wide as the view, a margin (a share of
// the page width) between them, swiped one page at a time with a 0.5 s glide, and a row of square
// page indicators drawn on top of everything. A drag of more than 70 units changes the page; a long
// one can skip several.
//
// Pages are plain layers in the container, tag and z-order = their index. The should-callback
// fires when a glide (or a jump) to another page starts, the did-callback when it has ended.

#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "zeb/scene/ZebScrollView.h"

class ZebPageView;

/// Hears the page changes of a page view.
class ZebPageViewDelegate {
public:
    virtual ~ZebPageViewDelegate() = default;
    /// The view has arrived at `page`.
    virtual void didScrollToPage(ZebPageView* view, int page) = 0;
    /// The view starts moving to `page`.
    virtual void shouldScrollToPage(ZebPageView* view, int page) = 0;
};

class ZebPageView : public ZebScrollView {
public:
    using PageCallback = std::function<void(ZebPageView*, int)>;

    /// A drag of more than this many units goes to another page.
    static constexpr float kPageChangeDistance = 70;
    /// Seconds of the glide to a page.
    static constexpr float kGlideDuration = 0.5f;

    /// A pager of `size` without pages, centred on the visible area; autoreleased (null when
    /// init fails).
    static ZebPageView* create(const engine::Size& size, float marginRatio = 0.0625f);
    using ZebScrollView::init;
    bool init(const engine::Size& size, float marginRatio);

    /// The view size; the pages follow, and the indicators move to their default place.
    void setContentSize(const engine::Size& size) override;

    // ---- Pages --------------------------------------------------------------------------------
    /// Adds `count` pages at the end.
    void appendPage(int count = 1);
    /// A new page at `index` (0 to the page count); the pages from there on move up by one.
    void insertPage(int index);
    /// Removes page `index`; the pages above move down. When the current page was the last
    /// one, the one before it becomes current.
    void removePage(int index);
    /// Page `index` (null when there is none).
    engine::Layer* getPage(int index) const;
    int getPageCount() const { return pageCount_; }
    int getPageCurrent() const { return currentPage_; }

    float getPageMarginRadio() const { return marginRatio_; }
    float getPageWidthPixels() const { return getContentSize().width; }
    float getPageMarginPixels() const { return getPageWidthPixels() * marginRatio_; }
    /// Page width plus margin: the distance from one page to the next.
    float getPageWidthWithMarginPixels() const { return getPageWidthPixels() + getPageMarginPixels(); }
    /// All pages with the margins between them (0 without pages).
    float getTotalPagesWidth() const;
    float getPageX(int index) const { return float(index) * getPageWidthWithMarginPixels(); }
    /// The container position that shows page `index`.
    engine::Vec2 getPositionOfCenterPage(int index) const;
    /// The page nearest to the container position x.
    int getIndexForContainerX(int x) const;
    /// The page a release now would go to.
    int getIndexForNextPage() const;

    /// Jumps to page `index` (should- and did-callback at once); indexes outside the pages are
    /// ignored.
    void setCurrentPage(int index);
    /// Glides to page `index` in 0.5 s; indexes outside the pages are ignored.
    void moveToPage(int index);

    void setDidScrollToPageCallback(PageCallback callback) { didScrollToPage_ = std::move(callback); }
    void setShouldScrollToPageCallback(PageCallback callback) { shouldScrollToPage_ = std::move(callback); }
    /// Both callbacks call `delegate` (not owned; null clears them).
    void setPageViewDelegate(ZebPageViewDelegate* delegate);

    // ---- Indicators ---------------------------------------------------------------------------
    void setIndicatorVisible(bool visible) { indicatorShown_ = visible; }
    bool isIndicatorVisible() const { return indicatorShown_; }
    /// Centre of the indicator row, in the view's space.
    void setIndicatorCenter(engine::Vec2 centre) { indicatorCenter_ = centre; }
    engine::Vec2 getIndicatorCenter() const { return indicatorCenter_; }
    void setIndicatorSpacing(float spacing) { indicatorSpacing_ = spacing; }
    float getIndicatorSpacing() const { return indicatorSpacing_; }
    void setIndicatorSize(float size) { indicatorSize_ = size; }
    float getIndicatorSize() const { return indicatorSize_; }
    /// The square of page `index` in the view's space.
    engine::Rect getIndicatorSquare(int index) const;

    // ---- Touch and drawing --------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void draw(engine::Renderer* renderer, const engine::AffineTransform& worldTransform, std::uint32_t flags) override;
    void onExit() override;

protected:
    ZebPageView() = default;
    const char* hintClassName() const override { return "ZebPageView"; }

private:
    void updateLayout();
    void notifyShould(int page);
    void notifyDid(int page);
    /// Glides the container to page `index` and makes it current at the end.
    void glideToPage(int index);

    PageCallback didScrollToPage_;
    PageCallback shouldScrollToPage_;
    engine::Vec2 touchStart_;
    engine::Touch* trackedTouch_ = nullptr;
    engine::Color4B indicatorOther_{150, 150, 150, 255};
    engine::Color4B indicatorCurrent_{255, 255, 255, 255};
    engine::Vec2 indicatorCenter_;
    float indicatorSpacing_ = 32;
    float indicatorSize_ = 12;
    bool indicatorShown_ = true;
    float marginRatio_ = 0.0625f;
    int pageCount_ = 0;
    int currentPage_ = 0;
    std::vector<engine::Quad> indicatorQuads_;
};
