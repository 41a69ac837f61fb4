// The scroll view under real touches: the drag threshold and its arming step, pulling past an
// edge, the fling and the bounce back, the touches it claims, its window in world space, and
// clipping as drawn.

#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/support/RenderFixture.h"
#include "zeb/scene/ZebScrollView.h"

using namespace engine;
using test_support::colorNear;

namespace {

// A 720 x 1280 frame, one design unit per pixel; a 400 x 400 vertical view centred on it, over a
// 400 x 1200 content. The view's window is (160, 440)-(560, 840).
class ScrollViewTest : public ::testing::Test {
protected:
    // The direction and content are set before the scene runs, so a test starts at rest with the
    // content's top showing, at offset 400 - 1200 = -800.
    void SetUp() override {
        scene = Scene::create();
        view = ZebScrollView::create(Size(400, 400));
        view->setDirection(ZebScrollView::VERTICAL);
        view->setInnerContentSize(Size(400, 1200));
        view->setScrollEndedCallback([this](ZebScrollView*) { ++scrollEnded; });
        scene->addChild(view);
        runner.runScene(scene);
    }

    // Touches in design units (the runner takes view pixels, y down).
    void down(int id, float x, float y) { runner.touchDown(id, x, 1280 - y); }
    void move(int id, float x, float y) { runner.touchMove(id, x, 1280 - y); }
    void up(int id, float x, float y) { runner.touchUp(id, x, 1280 - y); }
    void frame() { runner.stepFrames(1); }
    float offsetY() const { return view->getInnerContentOffset().y; }

    HeadlessRunner runner{Size(720, 1280)};
    Scene* scene = nullptr;
    ZebScrollView* view = nullptr;
    int scrollEnded = 0;
};

TEST_F(ScrollViewTest, NewContentShowsItsTopEdgeAtTheViewsTop) {
    EXPECT_EQ(view->getPosition(), Vec2(160, 440));
    EXPECT_EQ(view->getContentSize(), Size(400, 400));
    EXPECT_EQ(view->getInnerContentOffset(), Vec2(0, -800));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -800));
    // A new size puts the content's top edge back at the view's top: 400 - 600 = -200.
    view->setInnerContentSize(Size(400, 600));
    EXPECT_EQ(view->getInnerContentOffset(), Vec2(0, -200));
}

TEST_F(ScrollViewTest, DragStartsAfterSevenSixtiethsOfAnInchAndItsFirstStepOnlyArms) {
    struct Case {
        float dpi;
        float below;  // a move that stays under the threshold
        float above;  // the move that crosses it
    };
    // The moves bracket 7 units at 160 dpi and 14 units at 320 dpi, so the threshold is 7 * dpi /
    // 160 and grows with the density.
    for (Case c : {Case{160, 6.9f, 7.1f}, Case{320, 13.9f, 14.1f}}) {
        SCOPED_TRACE(c.dpi);
        runner.glView()->setDpi(c.dpi);
        // The offset can run from -800 to 0, so starting at -400 keeps both edges out of the way.
        view->setInnerContentOffset(Vec2(0, -400), false, false);
        down(1, 300, 600);
        frame();
        ASSERT_EQ(view->getHeldTouchCount(), 1u);
        move(1, 300, 600 + c.below);
        frame();
        EXPECT_EQ(offsetY(), -400);
        EXPECT_FALSE(view->isTouchMoved());
        move(1, 300, 600 + c.above);
        frame();
        EXPECT_EQ(offsetY(), -400) << "the arming step moved the content";
        EXPECT_TRUE(view->isTouchMoved());
        // Only the 25 units after the arming step count: -400 + 25 = -375. The distance spent on
        // reaching the threshold is never made up.
        move(1, 300, 600 + c.above + 25);
        frame();
        EXPECT_FLOAT_EQ(offsetY(), -375);
        move(1, 330, 600 + c.above + 35);  // sideways parts are dropped in a vertical view
        frame();
        EXPECT_FLOAT_EQ(offsetY(), -365);
        EXPECT_FLOAT_EQ(view->getInnerContentOffset().x, 0);
        up(1, 330, 600 + c.above + 35);
        // A second of frames lets the fling from this release fade, so that it does not move the
        // content during the next case.
        runner.stepFrames(60);
    }
}

TEST_F(ScrollViewTest, PastTheEdgeTheContentFollowsAt35PercentThenBouncesBackIn015Seconds) {
    down(1, 300, 700);
    move(1, 300, 690);  // arms
    frame();
    frame();
    // The step begins at the resting edge and not beyond it, so all 100 units apply: -800 - 100 =
    // -900.
    move(1, 300, 590);  // from the resting edge: followed fully
    frame();
    EXPECT_FLOAT_EQ(offsetY(), -900);
    // The content is now past the edge, so another 100 units count as 35: -900 - 35 = -935.
    move(1, 300, 490);  // beyond the edge: 35 %
    frame();
    EXPECT_FLOAT_EQ(offsetY(), -935);
    // The count is compared with its value just before the release, so calls made earlier do not
    // matter.
    int endedBefore = scrollEnded;
    up(1, 300, 490);
    frame();
    EXPECT_GT(scrollEnded, endedBefore);
    // The fling leaves the inset at once (-935 - 35 < -880), and the bounce back starts.
    EXPECT_FLOAT_EQ(offsetY(), -970);
    runner.stepFrames(4);  // 4 / 60 s of 0.15 s
    EXPECT_GT(offsetY(), -970);
    EXPECT_LT(offsetY(), -800);
    // Together with the four frames above this makes 10 / 60 s, just past the 0.15 s of the
    // bounce, so the content must be exactly at its edge.
    runner.stepFrames(6);
    EXPECT_FLOAT_EQ(offsetY(), -800);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, AFlingSlowsBy95PercentAFrame) {
    view->setInnerContentOffset(Vec2(0, -600), false, false);
    down(1, 300, 600);
    move(1, 300, 610);  // arms
    frame();
    frame();
    // The arming step moved nothing, so these two moves of 20 bring the offset from -600 to -560,
    // and the last of them sets the speed of the fling.
    move(1, 300, 630);
    frame();
    move(1, 300, 650);
    frame();
    ASSERT_FLOAT_EQ(offsetY(), -560);
    up(1, 300, 650);
    std::vector<float> positions{offsetY()};
    for (int i = 0; i < 4; ++i) {
        frame();
        positions.push_back(offsetY());
    }
    // The first frame after the release repeats the last drag step of 20 in full; the slowing
    // starts with the next one, giving 19, then 18.05.
    EXPECT_NEAR(positions[1] - positions[0], 20, 1e-3);
    for (std::size_t i = 2; i < positions.size(); ++i)
        EXPECT_NEAR((positions[i] - positions[i - 1]) / (positions[i - 1] - positions[i - 2]), 0.95, 1e-4);
    runner.stepFrames(120);  // the fling runs out inside the content and stays there
    // The steps 20 + 19 + 18.05 + ... approach 20 / 0.05 = 400, so the content can come no further
    // than -160 and never meets the edge at 0. The lower bound asks for 240 units of travel.
    EXPECT_GT(offsetY(), -560 + 20 * 12);
    EXPECT_LE(offsetY(), -560 + 20 / (1 - 0.95) + 1e-3);
}

TEST_F(ScrollViewTest, ClaimsAtMostTwoTouchesAndOnlyInsideItsWindow) {
    auto* listener = SceneRunner::instance().getEventDispatcher()->getSceneGraphOneByOneListener(view);
    ASSERT_NE(listener, nullptr);
    down(1, 100, 600);  // left of the window
    frame();
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
    up(1, 100, 600);
    // All three touches fall inside the window, so the third is refused for the limit of two and
    // not for its position.
    down(1, 200, 500);
    down(2, 400, 700);
    down(3, 300, 600);
    frame();
    EXPECT_EQ(view->getHeldTouchCount(), 2u);
    EXPECT_EQ(listener->getClaimedTouches().size(), 2u);
    // Two fingers pinch: no drag.
    move(1, 190, 490);
    move(2, 410, 710);
    frame();
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(offsetY(), -800);
    up(1, 190, 490);
    up(2, 410, 710);
    up(3, 300, 600);
    frame();
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
}

TEST_F(ScrollViewTest, TouchSwitchedOffClaimsNothingAndEndsADrag) {
    down(1, 300, 600);
    frame();
    // A held touch already counts as dragging, before it has moved; isTouchMoved is what reports
    // that the threshold was crossed.
    ASSERT_TRUE(view->isDragging());
    // Switching touch off lets go of the held touch within the call, so the checks below need no
    // frame.
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
    up(1, 300, 600);
    down(2, 300, 600);
    frame();
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
}

TEST_F(ScrollViewTest, WindowInWorldSpaceFollowsTheScalesOfItsAncestors) {
    struct Case {
        float parentScaleX, parentScaleY;
        Rect expected;
    };
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    ZebScrollView* inner = ZebScrollView::create(Size(100, 50));
    inner->setPosition(5, 5);
    parent->addChild(inner);
    // With scales 2 and 3 the corner is (10 + 5 * 2, 20 + 5 * 3) = (20, 35) and the size 200 x
    // 150. With -1 in x the window runs from 10 - 5 = 5 to 10 - 105 = -95, and the rectangle must
    // still start at the smaller value with a positive width.
    for (Case c : {Case{1, 1, Rect(15, 25, 100, 50)}, Case{2, 3, Rect(20, 35, 200, 150)},
                   Case{-1, 1, Rect(-95, 25, 100, 50)}}) {
        parent->setScale(c.parentScaleX, c.parentScaleY);
        Rect r = inner->getViewRect();
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-3) << c.expected;
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-3) << c.expected;
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3) << c.expected;
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3) << c.expected;
    }
}

TEST_F(ScrollViewTest, NodeVisibilityFollowsTheOffset) {
    Node* top = Node::create();
    top->setContentSize(Size(50, 50));
    top->setPosition(10, 1100);
    Node* bottom = Node::create();
    bottom->setContentSize(Size(50, 50));
    bottom->setPosition(10, 10);
    // Children given to the view end up in its container, so they move with the offset; the parent
    // check below depends on this.
    view->addChild(top);
    view->addChild(bottom);
    EXPECT_EQ(top->getParent(), view->getContainer());
    // At offset -800 the top node lies at 1100 - 800 = 300, inside the 400 high window, and the
    // bottom one at -790. At offset 0 they lie at 1100 and 10, so the answers swap.
    EXPECT_TRUE(view->isNodeVisible(top));
    EXPECT_FALSE(view->isNodeVisible(bottom));
    view->setInnerContentOffset(Vec2(0, 0), false, false);
    EXPECT_FALSE(view->isNodeVisible(top));
    EXPECT_TRUE(view->isNodeVisible(bottom));
}

// Uses the rendering fixture, because the clipping has to be read from pixels; the 200 x 200 frame
// puts a centred 100 x 60 view at (50, 70).
class ScrollViewDrawTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        frameWidth = 200;
        frameHeight = 200;
        RenderFixture::SetUp();
    }
};

TEST_F(ScrollViewDrawTest, ClipsItsContentToItsWindowEvenWithTouchOff) {
    const Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255};
    Scene* scene = newScene();
    ZebScrollView* view = ZebScrollView::create(Size(100, 60));  // centred: (50, 70)-(150, 130)
    // Turning touch off must affect input only, so the window has to clip just the same.
    view->setTouchEnabled(false);
    view->addChild(LayerColor::create(red, 300, 300));
    // The shift puts the red layer at (-50, -30)-(250, 270), over the whole frame, so any black
    // pixel is the work of the clipping.
    view->getContainer()->setPosition(-100, -100);
    scene->addChild(view);
    show(scene);
    EXPECT_TRUE(colorNear(pixelAtDesign(52, 72), red));
    EXPECT_TRUE(colorNear(pixelAtDesign(148, 128), red));
    EXPECT_TRUE(colorNear(pixelAtDesign(48, 100), black));
    EXPECT_TRUE(colorNear(pixelAtDesign(100, 132), black));
    EXPECT_TRUE(colorNear(pixelAtDesign(100, 20), black));
}

}  // namespace
