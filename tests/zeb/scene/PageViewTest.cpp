// The page view under real touches: the 70-unit rule with its callbacks, clamping at the ends,
// adding and removing pages, and the page indicators (placement and drawing).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Scene.h"
#include "engine/support/RenderFixture.h"
#include "zeb/scene/ZebPageView.h"

using namespace engine;
using test_support::colorNear;

namespace {

// Records the callbacks as "should 1", "did 1".
class Recorder : public ZebPageViewDelegate {
public:
    // Both callbacks write to one list, so comparing it checks the order of the calls as well as
    // the page numbers.
    void didScrollToPage(ZebPageView*, int page) override { calls.push_back("did " + std::to_string(page)); }
    void shouldScrollToPage(ZebPageView*, int page) override { calls.push_back("should " + std::to_string(page)); }
    std::vector<std::string> calls;
};

// A full-screen pager (720 x 1280, margin 45, page step 765) with three pages, on a frame of one
// design unit per pixel.
class PageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        view = ZebPageView::create(Size(720, 1280));
        view->setPageViewDelegate(&recorder);
        // Adding pages must not call the delegate, as the tests compare the recorded list from its
        // very start.
        view->appendPage(3);
        scene->addChild(view);
        runner.runScene(scene);
    }

    // A horizontal drag by `dx` units of content (after the 8-unit step that arms the drag),
    // released at once.
    void swipe(float dx) {
        runner.touchDown(1, 400, 640);
        runner.stepFrames(1);
        // swipe(-60) goes 400, 392, 332: the first 8 units only arm the drag, and the remaining 60
        // move the content. The frame after the release already runs the first step of the glide.
        float armed = dx < 0 ? 392 : 408;
        runner.touchMove(1, armed, 640);
        runner.stepFrames(1);
        runner.touchMove(1, armed + dx, 640);
        runner.stepFrames(1);
        runner.touchUp(1, armed + dx, 640);
        runner.stepFrames(1);
    }
    // Page i rests at -765 * i, so the value falls as the pages move left.
    float containerX() const { return view->getInnerContentOffset().x; }

    HeadlessRunner runner{Size(720, 1280)};
    ZebPageView* view = nullptr;
    Recorder recorder;
};

TEST_F(PageViewTest, PagesSitInARowWithMargins) {
    EXPECT_EQ(view->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(view->getPageMarginPixels(), 45);
    // 2250 units: three pages of 720 with two margins of 45 between them, and none after the last
    // page.
    EXPECT_FLOAT_EQ(view->getTotalPagesWidth(), 3 * 765 - 45);
    EXPECT_EQ(view->getInnerContentSize(), Size(3 * 765 - 45, 1280));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(view->getPage(i), nullptr);
        EXPECT_EQ(view->getPage(i)->getParent(), view->getContainer());
        EXPECT_EQ(view->getPage(i)->getPosition(), Vec2(765.0f * float(i), 0));
        EXPECT_EQ(view->getPage(i)->getContentSize(), Size(720, 1280));
    }
    struct Case {
        int x, index;
    };
    // The nearest page wins, and the border is half a step, 382.5. So -382 is still page 0 and
    // -383 is page 1. To the right of the first page, 400 gives -1: this lookup does not clamp.
    for (Case c : {Case{0, 0}, Case{-382, 0}, Case{-383, 1}, Case{-1530, 2}, Case{400, -1}, Case{382, 0}})
        EXPECT_EQ(view->getIndexForContainerX(c.x), c.index) << c.x;
}

TEST_F(PageViewTest, ADragOf60GlidesBackWithoutCallbacksAndOf80MovesOnAPage) {
    swipe(-60);
    // The way back of 60 units is spread over 30 frames, 2 units each, so one frame leaves the
    // content at -58.
    EXPECT_FLOAT_EQ(containerX(), -60 + 60.0f / 30);  // one frame of the glide back
    runner.stepFrames(30);
    EXPECT_FLOAT_EQ(containerX(), 0);
    EXPECT_EQ(view->getPageCurrent(), 0);
    EXPECT_TRUE(recorder.calls.empty());

    // 80 units pass the 70-unit limit. "should" comes at the release, while "did" and the new
    // current page wait until the glide has ended.
    swipe(-80);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"should 1"});
    EXPECT_EQ(view->getPageCurrent(), 0);
    runner.stepFrames(30);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"should 1", "did 1"}));
    EXPECT_EQ(view->getPageCurrent(), 1);
    EXPECT_FLOAT_EQ(containerX(), -765);

    // A drag back right from page 1 returns to page 0.
    swipe(75);
    runner.stepFrames(30);
    EXPECT_EQ(view->getPageCurrent(), 0);
    EXPECT_EQ(recorder.calls.back(), "did 0");
}

TEST_F(PageViewTest, DraggingRightOnPage0StaysOnPage0) {
    // Long enough to turn a page, but there is none before page 0, so the target stays 0 and the
    // delegate hears nothing.
    swipe(100);
    EXPECT_EQ(view->getIndexForNextPage(), 0);
    runner.stepFrames(31);
    EXPECT_FLOAT_EQ(containerX(), 0);
    EXPECT_EQ(view->getPageCurrent(), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PageViewTest, JumpsAndGlidesTellTheDelegate) {
    // A jump makes both calls at once and lands at -2 * 765 = -1530. A glide makes the second call
    // only on arrival.
    view->setCurrentPage(2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"should 2", "did 2"}));
    EXPECT_FLOAT_EQ(containerX(), -1530);
    view->moveToPage(1);
    EXPECT_EQ(recorder.calls.back(), "should 1");
    runner.stepFrames(31);
    EXPECT_EQ(recorder.calls.back(), "did 1");
    EXPECT_EQ(view->getPageCurrent(), 1);
    view->setCurrentPage(3);  // no such page
    view->moveToPage(-1);
    // The four calls are those of the jump and the glide; the two page numbers out of range added
    // none.
    EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST_F(PageViewTest, RemovingTheCurrentLastPageMakesThePreviousOneCurrent) {
    view->setCurrentPage(2);
    // Page 2 was the last, so the view falls back to page 1 and its offset of -765.
    view->removePage(2);
    EXPECT_EQ(view->getPageCount(), 2);
    EXPECT_EQ(view->getPageCurrent(), 1);
    EXPECT_FLOAT_EQ(containerX(), -765);
    EXPECT_EQ(view->getPage(2), nullptr);

    // Inserting at the front moves the others up by one.
    Layer* formerFirst = view->getPage(0);
    // The old page 0 becomes page 1 in every respect: its index, its z-order and its x of 765.
    view->insertPage(0);
    EXPECT_EQ(view->getPageCount(), 3);
    EXPECT_EQ(view->getPage(1), formerFirst);
    EXPECT_EQ(formerFirst->getLocalZOrder(), 1);
    EXPECT_EQ(formerFirst->getPositionX(), 765);

    // With three pages, 7 and 9 are out of range, and both calls leave the count alone.
    view->removePage(7);
    view->insertPage(9);
    EXPECT_EQ(view->getPageCount(), 3);
    // The pages behind a removed one move down, so removing index 0 three times empties the view.
    // The current page then stays at 0 and does not become -1.
    view->removePage(0);
    view->removePage(0);
    view->removePage(0);
    EXPECT_EQ(view->getPageCount(), 0);
    EXPECT_EQ(view->getPageCurrent(), 0);
    EXPECT_FLOAT_EQ(containerX(), 0);
}

TEST_F(PageViewTest, WithoutPagesTouchesAreNotClaimed) {
    view->removePage(0);
    view->removePage(0);
    view->removePage(0);
    runner.touchDown(1, 400, 640);
    runner.stepFrames(1);
    // An empty view has nothing to scroll and leaves the touch to others.
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
    runner.touchUp(1, 400, 640);
    runner.stepFrames(1);
}

TEST_F(PageViewTest, FourIndicatorSquaresOnA1280WideViewAreCentred32Apart) {
    ZebPageView* wide = ZebPageView::create(Size(1280, 720));
    wide->appendPage(4);
    // The row is centred across the width and sits at an eighth of the height: 720 / 8 = 90 here,
    // and 1280 / 8 = 160 for the fixture's view.
    EXPECT_EQ(wide->getIndicatorCenter(), Vec2(640, 90));
    for (int i = 0; i < 4; ++i) {
        Rect square = wide->getIndicatorSquare(i);
        EXPECT_FLOAT_EQ(square.size.width, 12);
        EXPECT_FLOAT_EQ(square.size.height, 12);
        // Four centres 32 apart span 96 units, so the first one lies at 640 - 48 = 592.
        EXPECT_FLOAT_EQ(square.midX(), 592.0f + 32.0f * float(i));
        EXPECT_FLOAT_EQ(square.midY(), 90);
    }
    // A view as big as the design area centres its indicators on the visible area.
    EXPECT_EQ(view->getIndicatorCenter(), Vec2(360, 160));
}

class PageViewDrawTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        // The frame size has to be in place before the base SetUp runs.
        frameWidth = 200;
        frameHeight = 200;
        RenderFixture::SetUp();
    }
};

TEST_F(PageViewDrawTest, IndicatorsShowTheCurrentPageWhiteAndTheOthersGrey) {
    const Color4B white{255, 255, 255, 255}, grey{150, 150, 150, 255}, black{0, 0, 0, 255};
    Scene* scene = newScene();
    ZebPageView* view = ZebPageView::create(Size(190, 100));  // at (5, 50); indicator row at y 62.5
    scene->addChild(view);
    show(scene);
    // The row's centre is at x = 5 + 95 = 100, where a single page would have its square.
    EXPECT_TRUE(colorNear(pixelAtDesign(100, 62), black)) << "a square without pages";

    view->appendPage(4);
    view->setCurrentPage(1);
    runner->stepFrames(1);
    // The four squares are centred at 100 - 48 = 52, then 84, 116 and 148. Page 1 is current, so
    // the second one is white.
    EXPECT_TRUE(colorNear(pixelAtDesign(52, 62), grey));
    EXPECT_TRUE(colorNear(pixelAtDesign(84, 62), white));
    EXPECT_TRUE(colorNear(pixelAtDesign(116, 62), grey));
    EXPECT_TRUE(colorNear(pixelAtDesign(148, 62), grey));
    // Each square is 12 wide, so x = 68 falls in the gap between the first two. Likewise y = 72 is
    // above the row, which ends at 68.5.
    EXPECT_TRUE(colorNear(pixelAtDesign(68, 62), black));
    EXPECT_TRUE(colorNear(pixelAtDesign(84, 72), black));

    view->setIndicatorVisible(false);
    runner->stepFrames(1);
    EXPECT_TRUE(colorNear(pixelAtDesign(84, 62), black));
}

}  // namespace
