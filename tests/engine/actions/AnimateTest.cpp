// Frame animations: frames follow their delays, loops restart from the first frame, and the
// original frame comes back when asked.

#include <gtest/gtest.h>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

// Holds three 10 by 10 frames of plain red, green and blue and a sprite that starts on a white
// one. The four colours differ, so a pixel read from the sprite's middle tells which frame is
// drawn.
class AnimateTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        for (Color4B c : {Color4B{255, 0, 0, 255}, Color4B{0, 255, 0, 255}, Color4B{0, 0, 255, 255}}) {
            Texture2D* t = solidTexture(10, 10, c);
            frames.push_back(SpriteFrame::createWithTexture(t, Rect(0, 0, 10, 10)));
            // The vector beside it stores bare pointers; this RefPtr holds the reference that
            // keeps them valid once stepping frames begins.
            kept.emplace_back(frames.back());
        }
        original = SpriteFrame::createWithTexture(solidTexture(10, 10, {255, 255, 255, 255}), Rect(0, 0, 10, 10));
        kept.emplace_back(original);
        sprite = Sprite::createWithSpriteFrame(original);
        sprite->setPosition(50, 50);
        Scene* scene = newScene();
        scene->addChild(sprite);
        show(scene);
    }
    std::vector<SpriteFrame*> frames;
    std::vector<RefPtr<SpriteFrame>> kept;  // the frames outlive the frame they were made in
    SpriteFrame* original = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FramesFollowTheirDelaysAndLoops) {
    // Three frames of 0.1 s make one loop of 0.3 s, and two loops make the 0.6 s the action must
    // report.
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    AnimationCache::instance().addAnimation(animation, "blink");
    Animate* animate = Animate::create(AnimationCache::instance().getAnimation("blink"));
    ASSERT_TRUE(animate);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    struct Step {
        int frames;  // 1/60 s each, from the start
        int shown;   // index into frames, or -1 for the original
    };
    int stepped = 0;
    // At 60 steps a second a delay of 0.1 s is six steps, so these points fall in the middle of a
    // delay, where rounding cannot tip the result. Step 21 is 0.35 s, which is 0.05 s into the
    // second loop and shows frame 0 again; step 40 is past 0.6 s, so the original is back.
    for (Step s : {Step{3, 0}, Step{9, 1}, Step{15, 2}, Step{21, 0}, Step{27, 1}, Step{33, 2}, Step{40, -1}}) {
        // The table counts from the start, so only the difference is stepped: 3, then 6, and so
        // on.
        runner->stepFrames(s.frames - stepped);
        stepped = s.frames;
        SpriteFrame* expected = s.shown < 0 ? original : frames[std::size_t(s.shown)];
        EXPECT_TRUE(sprite->isFrameDisplayed(expected)) << "after " << s.frames << " frames";
    }
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), {255, 255, 255, 255}));
    // The cache is a shared instance, so "blink" would otherwise stay in it for later tests.
    AnimationCache::instance().removeAll();
}

TEST_F(AnimateTest, ReverseRunsTheFramesBackwardsAndEmptyAnimationsAreRefused) {
    Animate* backwards = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f))->reverse();
    sprite->runAction(backwards);
    // Three steps are 0.05 s, still inside the first delay, so the last frame, the blue one, must
    // be showing.
    runner->stepFrames(3);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), {0, 0, 255, 255}));
    captureLog();
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // One line for the animation without frames and one for the null pointer.
    EXPECT_EQ(logLines.size(), 2u);
}

}  // namespace
