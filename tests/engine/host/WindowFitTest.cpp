// The desktop window of any shape: where the portrait frame sits, and that a resized window
// draws what a fresh start at the new size draws.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/host/WindowFit.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/support/RenderFixture.h"

using namespace engine;

namespace {

TEST(WindowFit, FrameIsTheLargestCentredRegionBetweenThreeByFourAndNineByTwentyOne) {
    struct Case {
        Size window;
        Rect frame;
    };
    const Case cases[] = {
        {{720, 1280}, {0, 0, 720, 1280}},     // 9:16: the whole window
        {{600, 800}, {0, 0, 600, 800}},       // exactly 3:4
        {{900, 2100}, {0, 0, 900, 2100}},     // exactly 9:21
        {{1000, 1000}, {125, 0, 750, 1000}},  // square: bars left and right
        {{1280, 720}, {370, 0, 540, 720}},    // landscape shows the whole portrait game
        {{400, 1200}, {0, 133, 400, 933}},    // taller than 9:21: bars above and below
        {{2880, 1800}, {765, 0, 1350, 1800}},   // a high-density landscape screen, in real pixels
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameRegionForWindow(c.window), c.frame) << c.window.width << " x " << c.window.height;
    }
}

TEST(WindowFit, AKeptShapeIsFittedIntoTheWindowWithBarsAround) {
    constexpr float k9by16 = 9.0f / 16.0f;
    struct Case {
        const char* what;
        Size window;
        float shape;
        Rect frame;
    };
    const Case cases[] = {
        {"the window has the shape", {720, 1280}, k9by16, {0, 0, 720, 1280}},
        {"a narrower window: bars above and below", {540, 1260}, k9by16, {0, 150, 540, 960}},
        {"a wider window: bars left and right", {600, 800}, k9by16, {75, 0, 450, 800}},
        {"landscape", {1280, 720}, k9by16, {437, 0, 405, 720}},
        {"a shape wider than 3:4 is taken as 3:4", {1000, 1000}, 1.0f, {125, 0, 750, 1000}},
        {"a shape taller than 9:21 is taken as 9:21", {900, 2400}, 0.2f, {0, 150, 900, 2100}},
        {"no kept shape: the window's own", {540, 1260}, 0, {0, 0, 540, 1260}},
    };
    for (const Case& c : cases) EXPECT_EQ(frameRegionForWindow(c.window, c.shape), c.frame) << c.what;
}

class WindowResize : public test_support::RenderFixture {
protected:
    // A scene drawn from design units only: a frame of four bands and a centre square, so the
    // fill policy, the visible area and the viewport all show in its pixels.
    void build() {
        fitFrameToWindow(*renderer, *runner->glView());
        runner->setDesignResolution(720, 1280, ResolutionPolicy::NoBorder);
        Scene* scene = newScene();
        auto add = [&](Color4B colour, float x, float y, float w, float h) {
            LayerColor* layer = LayerColor::create(colour, w, h);
            layer->setPosition(x, y);
            scene->addChild(layer);
        };
        add({40, 40, 40, 255}, 0, 0, 720, 1280);
        add({255, 0, 0, 255}, 0, 0, 720, 100);       // bottom band
        add({0, 255, 0, 255}, 0, 1180, 720, 100);    // top band
        add({0, 0, 255, 255}, 0, 0, 60, 1280);       // left band
        add({255, 255, 0, 255}, 660, 0, 60, 1280);   // right band
        add({255, 255, 255, 255}, 310, 590, 100, 100);
        show(scene, 2);
    }
    std::vector<std::uint8_t> window() {
        Image* image = renderer->captureWindow();
        if (!image) return {};
        return std::vector<std::uint8_t>(image->getData(), image->getData() + image->getDataLen());
    }
};

TEST_F(WindowResize, AResizedWindowDrawsWhatAFreshStartAtThatSizeDraws) {
    const Size sizes[] = {{400, 1200}, {450, 800}, {1280, 720}};
    for (const Size& to : sizes) {
        SCOPED_TRACE(::testing::Message() << "to " << to.width << " x " << to.height);
        startRunner(int(to.width), int(to.height));
        build();
        const std::vector<std::uint8_t> fresh = window();
        ASSERT_EQ(fresh.size(), std::size_t(to.width) * std::size_t(to.height) * 4);

        startRunner(720, 1280);
        build();
        renderer->setOffscreenSize(int(to.width), int(to.height));
        fitFrameToWindow(*renderer, *runner->glView());
        runner->stepFrames(1);
        EXPECT_EQ(renderer->getWindowPixelSize(), to);
        EXPECT_EQ(runner->glView()->getFrameSize(), frameRegionForWindow(to).size);
        EXPECT_TRUE(window() == fresh) << "the resized frame differs from a fresh start";
    }
}

TEST_F(WindowResize, ALandscapeWindowShowsTheWholeGateBetweenBars) {
    startRunner(1280, 720);
    build();
    // The frame is 540 x 720 at x = 370; the design area is 720 wide there, so all of its width
    // shows (the left and right bands) and bars fill the window beside it.
    const Rect frame = renderer->getFrameRegion();
    EXPECT_EQ(frame, Rect(370, 0, 540, 720));
    EXPECT_EQ(runner->glView()->getVisibleSize(), Size(720, 960));
    Image* shot = renderer->captureWindow();
    ASSERT_TRUE(shot);
    auto at = [&](int x, int y) {
        const unsigned char* p = shot->getData() + (std::size_t(y) * std::size_t(shot->getWidth()) + std::size_t(x)) * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(test_support::colorNear(at(100, 360), {0, 0, 0, 255})) << "bar";
    EXPECT_TRUE(test_support::colorNear(at(1180, 360), {0, 0, 0, 255})) << "bar";
    EXPECT_TRUE(test_support::colorNear(at(372, 360), {0, 0, 255, 255})) << "left band";
    EXPECT_TRUE(test_support::colorNear(at(907, 360), {255, 255, 0, 255})) << "right band";
    EXPECT_TRUE(test_support::colorNear(at(640, 360), {255, 255, 255, 255})) << "centre";
    // A click at the centre of the window lands at the centre of the design area.
    const Vec2 frameAt = windowPointToFrame(*renderer, {640, 360}, {1280, 720});
    EXPECT_EQ(runner->glView()->convertViewToDesign(frameAt), Vec2(360, 640));
}

}  // namespace
