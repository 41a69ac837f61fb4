// Nested clipping: the scissor stack's intersections, its zero-sized boxes, a scissor test that
// an outer clipper switched on, and clipped layers as drawn.

#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/support/RenderFixture.h"
#include "zeb/scene/ZebScissor.h"

using namespace engine;
using test_support::colorNear;

namespace {

// Checks clipping at two levels: first the shared scissor stack alone, by reading the renderer's
// scissor rectangle after pushes and pops, then clipped layers drawn into a 200 x 200 frame and
// probed by pixel. A push narrows its box to the one below it, and a pop puts the previous box
// back. The stack belongs to the whole process, so pushes and pops must balance within a test,
// which TearDown verifies.
class ScissorTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        // The frame size has to be set before the base SetUp runs.
        frameWidth = 200;
        frameHeight = 200;
        RenderFixture::SetUp();
    }
    void TearDown() override {
        // Nothing may stay on the process-wide stack after a test.
        EXPECT_TRUE(ZebScissorBox::getInstance()->getBoxes().empty());
        RenderFixture::TearDown();
    }
    ZebScissorBox* box = ZebScissorBox::getInstance();
};

const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};

TEST_F(ScissorTest, NestedBoxesIntersectAndPopsRestoreTheParent) {
    ASSERT_FALSE(renderer->isScissorEnabled());
    box->pushBox(0, 0, 100, 100);
    EXPECT_TRUE(renderer->isScissorEnabled());
    EXPECT_EQ(renderer->getScissorRect(), Rect(0, 0, 100, 100));

    // The box spans 50 to 150 on both axes and the parent ends at 100, so a 50 x 50 square is
    // left.
    box->pushBox(50, 50, 100, 100);
    EXPECT_EQ(renderer->getScissorRect(), Rect(50, 50, 50, 50));
    // In x, -20 to 180 is cut to the parent's 50 to 100; in y, 60 to 70 already lies inside, so
    // the result is (50, 60, 50, 10).
    box->pushBox(-20, 60, 200, 10);  // wider than both parents on each side
    EXPECT_EQ(renderer->getScissorRect(), Rect(50, 60, 50, 10));

    box->popBox();
    EXPECT_EQ(renderer->getScissorRect(), Rect(50, 50, 50, 50));
    box->popBox();
    EXPECT_EQ(renderer->getScissorRect(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(renderer->isScissorEnabled());
    box->popBox();
    EXPECT_FALSE(renderer->isScissorEnabled());
    box->popBox();  // an extra pop is ignored
    EXPECT_FALSE(renderer->isScissorEnabled());
}

TEST_F(ScissorTest, BoxesOutsideTheirParentBecomeZeroSized) {
    // The boxes lie to the right of, above, left of and below the parent. For the first, the left
    // edge is 150 and the nearer right edge 100, so a bare subtraction would give a width of -50.
    const Rect outside[] = {{150, 20, 30, 30}, {20, 150, 30, 30}, {-80, 20, 30, 30}, {20, -80, 30, 30}};
    box->pushBox(0, 0, 100, 100);
    for (const Rect& r : outside) {
        box->pushBox(r.origin.x, r.origin.y, r.size.width, r.size.height);
        Rect top = renderer->getScissorRect();
        EXPECT_GE(top.size.width, 0) << r;
        EXPECT_GE(top.size.height, 0) << r;
        // Only the area has to be zero; one side may keep a length as long as the other is 0.
        EXPECT_EQ(top.size.width * top.size.height, 0) << r;
        box->popBox();
    }
    box->popBox();
}

TEST_F(ScissorTest, AScissorTestAlreadyOnStaysOnAfterTheLastPop) {
    renderer->setScissorRect(Rect(10, 10, 180, 180));
    renderer->setScissorEnabled(true);
    box->pushBox(0, 0, 50, 50);
    // The first box on the stack is taken as given and not cut to the rectangle set outside it,
    // which would have moved its corner to (10, 10).
    EXPECT_EQ(renderer->getScissorRect(), Rect(0, 0, 50, 50));
    box->popBox();
    // The stack was not the one to switch the test on, so emptying it leaves the test on.
    EXPECT_TRUE(renderer->isScissorEnabled());
}

TEST_F(ScissorTest, ClippedLayerDrawsItsChildrenOnlyInsideItsRectangle) {
    Scene* scene = newScene();
    ZebLayerRect* clip = ZebLayerRect::create(10, 20, 60, 40);
    clip->setPosition(50, 50);  // the rectangle is in the layer's own space: (60, 70)-(120, 110)
    // The child covers (50, 50)-(250, 250), beyond the window on all sides, so black around the
    // window can only come from clipping. The probes sit two units inside or outside its edges.
    clip->addChild(LayerColor::create(kRed, 200, 200));
    scene->addChild(clip);
    show(scene);

    EXPECT_TRUE(colorNear(pixelAtDesign(62, 72), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(118, 108), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(58, 90), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(122, 90), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(90, 68), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(90, 112), kBlack));
    EXPECT_FALSE(renderer->isScissorEnabled());
}

TEST_F(ScissorTest, NestedClippedLayersDrawWhereBothWindowsOverlap) {
    Scene* scene = newScene();
    ZebLayerRect* outer = ZebLayerRect::create(0, 0, 100, 100);
    ZebLayerRect* inner = ZebLayerRect::create(50, 50, 100, 100);
    // Red would fill the whole frame if nothing clipped it, which leaves the shared square (50,
    // 50)-(100, 100) as the only part these layers may paint.
    inner->addChild(LayerColor::create(kRed, 200, 200));
    outer->addChild(inner);
    scene->addChild(outer);
    // A sibling after the clipped layers draws unclipped.
    LayerColor* after = LayerColor::create(kRed, 20, 20);
    after->setPosition(170, 170);
    scene->addChild(after);
    show(scene);

    EXPECT_TRUE(colorNear(pixelAtDesign(75, 75), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(25, 25), kBlack));   // outer only
    EXPECT_TRUE(colorNear(pixelAtDesign(125, 125), kBlack)); // inner only
    EXPECT_TRUE(colorNear(pixelAtDesign(180, 180), kRed));
}

TEST_F(ScissorTest, ClippedLayerOutsideItsParentDrawsNothing) {
    Scene* scene = newScene();
    ZebLayerRect* outer = ZebLayerRect::create(0, 0, 100, 100);
    ZebLayerRect* inner = ZebLayerRect::create(120, 120, 50, 50);
    inner->addChild(LayerColor::create(kRed, 200, 200));
    outer->addChild(inner);
    scene->addChild(outer);
    show(scene);
    // The three points lie in the outer window, in the inner window and in the gap between them.
    for (Vec2 p : {Vec2(50, 50), Vec2(140, 140), Vec2(110, 110)}) EXPECT_TRUE(colorNear(pixelAtDesign(p.x, p.y), kBlack)) << p;
}

TEST_F(ScissorTest, DefaultClippedLayerShowsTheMiddleOfTheVisibleArea) {
    ZebLayerRect* layer = ZebLayerRect::create();
    Rect r = layer->getVisibleRect();
    // In a visible area of 200, a window of 80 leaves 60 on each side.
    EXPECT_FLOAT_EQ(r.origin.x, 60);
    EXPECT_FLOAT_EQ(r.origin.y, 60);
    EXPECT_FLOAT_EQ(r.size.width, 80);
    EXPECT_FLOAT_EQ(r.size.height, 80);
    layer->setVisibleRect(1, 2, 3, 4);
    EXPECT_EQ(layer->getVisibleRect(), Rect(1, 2, 3, 4));
}

}  // namespace
