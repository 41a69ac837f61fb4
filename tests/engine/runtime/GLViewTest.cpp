/*
 * Checks how GLView maps a design size onto a frame: scale, visible area, viewport and the
 * conversion of points both ways. Tests set the frame size first and the design size after it,
 * then read the results. One parameterised test covers a table of device shapes, and the others
 * pin down single rules.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/GLView.h"

namespace {

using engine::GLView;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;

// One row of the table: frame, design and policy go in, the rest is expected. The visible size and
// origin are in design units; scale is frame pixels per design unit, the same on both axes.
struct FitCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    Size visibleSize;
    Vec2 visibleOrigin;
    float scale;
};

// No frame runs here, so the fixtures drain the pool of the views they create themselves.
class GLViewTest : public testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

class GLViewFit : public GLViewTest, public testing::WithParamInterface<FitCase> {};

TEST_P(GLViewFit, VisibleAreaAndScale) {
    const FitCase& c = GetParam();
    engine::RefPtr<GLView> view(GLView::create("test"));
    view->setFrameSize(c.frame);
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-3);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-3);
    EXPECT_TRUE(view->getVisibleOrigin().nearlyEquals(c.visibleOrigin, 1e-3f)) << view->getVisibleOrigin();
    EXPECT_NEAR(view->getScaleX(), c.scale, 1e-5);
    EXPECT_NEAR(view->getScaleY(), c.scale, 1e-5);
    // The centre of the frame is the centre of the visible area, whatever is cropped.
    Vec2 centre = view->convertViewToDesign({c.frame.width / 2, c.frame.height / 2});
    Vec2 visibleCentre = c.visibleOrigin + Vec2(c.visibleSize.width / 2, c.visibleSize.height / 2);
    EXPECT_TRUE(centre.nearlyEquals(visibleCentre, 1e-3f)) << centre;
}

// NoBorder takes the larger of the two side ratios and crops the other side evenly. LandscapeWide:
// 2160 / 1280 = 1.6875 beats 1080 / 720 = 1.5, so 1080 / 1.6875 = 640 of the 720 units stay
// visible, with 40 lost below and 40 above. ShowAll takes the smaller ratio, 1.5, and crops
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Policies, GLViewFit,
    testing::Values(
        FitCase{"LandscapeExact", {1920, 1080}, {1280, 720}, ResolutionPolicy::NoBorder, {1280, 720}, {0, 0}, 1.5f},
        FitCase{"LandscapeWide", {2160, 1080}, {1280, 720}, ResolutionPolicy::NoBorder, {1280, 640}, {0, 40}, 1.6875f},
        FitCase{"Portrait", {720, 1280}, {720, 1280}, ResolutionPolicy::NoBorder, {720, 1280}, {0, 0}, 1.0f},
        FitCase{"PortraitTall", {1080, 2340}, {720, 1280}, ResolutionPolicy::NoBorder, {590.7692f, 1280}, {64.6154f, 0}, 1.828125f},
        FitCase{"ShowAllKeepsEverything", {2160, 1080}, {1280, 720}, ResolutionPolicy::ShowAll, {1280, 720}, {0, 0}, 1.5f}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST_F(GLViewTest, ViewPixelsMapToDesignUnitsWithYUp) {
    engine::RefPtr<GLView> view(GLView::create("test"));
    view->setFrameSize({2160, 1080});
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::NoBorder);
    // The frame's top-left corner shows the top-left of the visible area: (0, 680).
    EXPECT_TRUE(view->convertViewToDesign({0, 0}).nearlyEquals({0, 680}, 1e-3f));
    EXPECT_TRUE(view->convertViewToDesign({2160, 1080}).nearlyEquals({1280, 40}, 1e-3f));
    Vec2 back = view->convertDesignToView({320, 200});
    EXPECT_TRUE(view->convertViewToDesign(back).nearlyEquals({320, 200}, 1e-3f));
    // The scaled design is 720 * 1.6875 = 1215 pixels high in a frame of 1080, so the viewport
    // starts at (1080 - 1215) / 2 = -67.5.
    EXPECT_NEAR(view->getViewportRect().origin.y, -67.5f, 1e-3);
}

TEST_F(GLViewTest, FixedPoliciesStretchOneDesignSide) {
    engine::RefPtr<GLView> view(GLView::create("test"));
    view->setFrameSize({1080, 2340});
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    // The width sets the scale, 1080 / 720 = 1.5, and the design height becomes 2340 / 1.5 = 1560.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(720, 1560));
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedHeight);
    // The height sets the scale, 2340 / 1280 = 1.828125, and the width 1080 / 1.828125 = 590.77
    // comes out as the whole number 591.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(591, 1280));
}

TEST_F(GLViewTest, BadSizesAreRefusedAndDpiDefaultsTo160) {
    engine::RefPtr<GLView> view(GLView::create("test"));
    view->setFrameSize({720, 1280});
    view->setDesignResolutionSize(0, 1280, ResolutionPolicy::NoBorder);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(720, 1280));
    EXPECT_FLOAT_EQ(view->getDpi(), 160);
    view->setDpi(-3);
    EXPECT_FLOAT_EQ(view->getDpi(), 160);
}

}  // namespace
