// The screen geometry: the fill policy's design and visible areas, the gate of each design-size
// mode, and designed canvas positions mapped onto the screen.

#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"

namespace {

using engine::HeadlessRunner;
using engine::Size;
using engine::Vec2;

// ---- Geometry --------------------------------------------------------------------------------

class ZebGeometry : public ::testing::Test {
protected:
    void SetUp() override { zeb_initResetForTests(); }
    void TearDown() override { zeb_initResetForTests(); }
};

TEST_F(ZebGeometry, FillPolicyCoversTheScreenAndCropsTheOverflow) {
    struct Case {
        Size frame;
        Size design;
        Size visible;
        Vec2 origin;
    };
    const Case cases[] = {
        // Landscape 16:9: all of the design area shows.
        {Size(1920, 1080), Size(1280, 720), Size(1280, 720), Vec2(0, 0)},
        // Landscape 2:1: scaled by 2160/1280 = 1.6875, 40 units cut at the top and the bottom.
        {Size(2160, 1080), Size(1280, 720), Size(1280, 640), Vec2(0, 40)},
        // Portrait 9:16.
        {Size(720, 1280), Size(720, 1280), Size(720, 1280), Vec2(0, 0)},
        {Size(1080, 1920), Size(720, 1280), Size(720, 1280), Vec2(0, 0)},
        // A tall phone: scaled by 2400/1280 = 1.875, the sides are cut (1080/1.875 = 576 wide).
        {Size(1080, 2400), Size(720, 1280), Size(576, 1280), Vec2(72, 0)},
        // A squat tablet: scaled by 1536/720 = 2.1333, the top and bottom are cut.
        {Size(1536, 2048), Size(720, 1280), Size(720, 960), Vec2(0, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frame.width << "x" << c.frame.height);
        zeb_initResetForTests();
        HeadlessRunner runner(c.frame);
        zeb_dsAutoSet();
        EXPECT_EQ(zeb_dsSize(), c.design);
        EXPECT_EQ(zeb_dsCenter(), Vec2(c.design.width / 2, c.design.height / 2));
        EXPECT_NEAR(zeb_vsWidth(), c.visible.width, 1e-3f);
        EXPECT_NEAR(zeb_vsHeight(), c.visible.height, 1e-3f);
        EXPECT_NEAR(zeb_vsX(), c.origin.x, 1e-3f);
        EXPECT_NEAR(zeb_vsY(), c.origin.y, 1e-3f);
        // The visible centre is the design centre (the crop is symmetric), the screen's centre.
        EXPECT_NEAR(zeb_vsAt(0.5f, 0.5f).x, c.design.width / 2, 1e-3f);
        EXPECT_NEAR(zeb_vsAt(0.5f, 0.5f).y, c.design.height / 2, 1e-3f);
        const Vec2 topRight = zeb_vsAt(Vec2(1, 1));
        EXPECT_NEAR(topRight.x, c.origin.x + c.visible.width, 1e-3f);
        EXPECT_NEAR(topRight.y, c.origin.y + c.visible.height, 1e-3f);
        EXPECT_NEAR(zeb_vsX(0.25f), c.origin.x + 0.25f * c.visible.width, 1e-3f);
        EXPECT_NEAR(zeb_vsY(0.75f), c.origin.y + 0.75f * c.visible.height, 1e-3f);
        EXPECT_NEAR(zeb_vsSize(0.5f, 2.0f).width, c.visible.width / 2, 1e-3f);
        EXPECT_NEAR(zeb_vsSize(0.5f, 2.0f).height, c.visible.height * 2, 1e-3f);
        // The design area's centre lands on the frame's centre pixel.
        const Vec2 view = runner.glView()->convertDesignToView(zeb_dsCenter());
        EXPECT_NEAR(view.x, c.frame.width / 2, 1e-2f);
        EXPECT_NEAR(view.y, c.frame.height / 2, 1e-2f);
    }
}

TEST_F(ZebGeometry, DesignSizeModesGiveTheirGates) {
    struct Case {
        void (*set)();
        Size frame;
        Size design;
        Size gate;
        Vec2 gateOrigin;
    };
    const Case cases[] = {
        {zeb_gateSetDesignSize1280x720_960, Size(1920, 1080), Size(1280, 720), Size(960, 720), Vec2(160, 0)},
        {zeb_gateSetDesignSize1280x720_960, Size(720, 1280), Size(720, 1280), Size(720, 960), Vec2(0, 160)},
        {zeb_gateSetDesignSize1280x720_1080, Size(1920, 1080), Size(1280, 720), Size(1080, 720), Vec2(100, 0)},
        {zeb_gateSetDesignSize1280x720_1080, Size(720, 1280), Size(720, 1280), Size(720, 1080), Vec2(0, 100)},
        {zeb_gateSetDesignSize1280x768, Size(1280, 768), Size(1280, 768), Size(1024, 720), Vec2(128, 0)},
        {zeb_gateSetDesignSize1280x768, Size(768, 1280), Size(768, 1280), Size(720, 1024), Vec2(24, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.design.width << "x" << c.design.height);
        zeb_initResetForTests();
        HeadlessRunner runner(c.frame);
        c.set();
        EXPECT_EQ(zeb_gateDesignSize(), c.design);
        EXPECT_EQ(zeb_dsSize(), c.design);  // the setter applied it at once
        EXPECT_EQ(zeb_gateSize(), c.gate);
        EXPECT_EQ(zeb_gateOrigin(), c.gateOrigin);
        EXPECT_EQ(zeb_frameIsLandscape(), c.frame.width > c.frame.height);
    }
}

TEST_F(ZebGeometry, TheGateKeepsItsFirstSizeWhenTheModeChanges) {
    HeadlessRunner runner(Size(1920, 1080));
    zeb_dsAutoSet();
    EXPECT_EQ(zeb_gateSize(), Size(960, 720));
    EXPECT_EQ(zeb_gateOrigin(), Vec2(160, 0));
    zeb_gateSetDesignSize1280x720_1080();
    EXPECT_EQ(zeb_dsSize(), Size(1280, 720));
    EXPECT_EQ(zeb_gateSize(), Size(960, 720));
    EXPECT_EQ(zeb_gateOrigin(), Vec2(160, 0));
}

TEST(ScreenPlacement, PackPositionsMapThroughTheGateAndTruncateTowardZero) {
    struct Case {
        Vec2 position, gateOrigin;
        Size gateSize;
        Vec2 visibleOrigin;
        Size visibleSize;
        Vec2 expected;
    };
    const Size portraitGate(720, 960);
    const Vec2 portraitGateOrigin(0, 160);
    const std::vector<Case> cases = {
        // Portrait design shown whole: y stretched by 1280 / 960, 705.33 -> 705.
        {{360, 689}, portraitGateOrigin, portraitGate, {0, 0}, {720, 1280}, {360, 705}},
        // Below the gate: -1.33 truncates to -1, not -2.
        {{10.9f, 159}, portraitGateOrigin, portraitGate, {0, 0}, {720, 1280}, {10, -1}},
        // Landscape, cropped top and bottom: origin (0, 40), 1280 x 640 visible.
        {{640, 360}, {160, 0}, {960, 720}, {0, 40}, {1280, 640}, {640, 360}},
        // A fractional visible origin is truncated after it is added.
        {{100, 100}, {0, 0}, {100, 100}, {0.75f, -0.75f}, {100, 100}, {100, 99}},
        // A zero gate dimension puts that axis at the visible origin.
        {{100, 100}, {0, 0}, {0, 100}, {7, 0}, {100, 100}, {7, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeb_gateMapPackToScreen(c.position, c.gateOrigin, c.gateSize, c.visibleOrigin, c.visibleSize),
                  c.expected)
            << c.position;
    }
}

}  // namespace
