// Bar progress timers: the shown part at 0, 50 and 100 percent, across and upwards.

#include <gtest/gtest.h>

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

// Draws a white picture through a progress timer and reads pixels back to find where the lit part
// ends. Each test places the bar so that its edges fall on known design coordinates, then samples
// just inside and just outside the expected end. Pixels come from the last drawn frame, so a
// changed percentage shows only after another frame is stepped.
class ProgressTimerTest : public test_support::RenderFixture {};

const Color4B kWhite{255, 255, 255, 255};
const Color4B kBlack{0, 0, 0, 255};

TEST_F(ProgressTimerTest, HorizontalBarFillsFromTheLeft) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(40, 10, kWhite)));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(30, 50);  // covers x 10..50, y 45..55
    Scene* scene = newScene();
    scene->addChild(bar);
    show(scene);
    struct Case {
        float percentage;
        float litUpTo;  // design x where the lit part ends
    };
    for (Case c : {Case{0, 10}, Case{50, 30}, Case{100, 50}}) {
        bar->setPercentage(c.percentage);
        runner->stepFrames(1);
        EXPECT_EQ(bar->getShownFraction().size.width, c.percentage / 100) << c.percentage;
        // At 0 percent litUpTo equals the bar's left edge at 10, so there is no lit pixel to
        // sample; at 100 percent it equals the right edge at 50 and the dark sample is skipped.
        if (c.litUpTo > 10) EXPECT_TRUE(colorNear(pixelAtDesign(c.litUpTo - 0.5f, 50), kWhite)) << c.percentage;
        EXPECT_TRUE(colorNear(pixelAtDesign(10.5f, 50), c.percentage > 0 ? kWhite : kBlack)) << c.percentage;
        if (c.litUpTo < 50) EXPECT_TRUE(colorNear(pixelAtDesign(c.litUpTo + 0.5f, 50), kBlack)) << c.percentage;
    }
}

TEST_F(ProgressTimerTest, VerticalBarFillsUpwardsAndClampsItsPercentage) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(10, 40, kWhite)));
    bar->setMidpoint({0.5f, 0});
    bar->setBarChangeRate({0, 1});
    bar->setPosition(50, 50);  // covers y 30..70
    // Half of the 40 units above the bottom edge at 30 lights y 30..50, which the samples at 49
    // and 51 bracket.
    bar->setPercentage(50);
    Scene* scene = newScene();
    scene->addChild(bar);
    show(scene);
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 31), kWhite));
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 49), kWhite));
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 51), kBlack));
    bar->setPercentage(250);
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(-4);
    EXPECT_EQ(bar->getPercentage(), 0);
}

}  // namespace
