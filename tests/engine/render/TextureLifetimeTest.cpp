// How long textures keep what they hold: the decoded pixels of a picture file go once the
// renderer has them (and come back from the file for another renderer), and the texture cache
// lets go of the textures nothing uses beyond its idle budget, the longest idle first.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

const Color4B kRed{255, 0, 0, 255};
const Color4B kWhite{255, 255, 255, 255};

class TextureLifetimeTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        cache.removeAllTextures();
        SpriteFrameCache::instance().removeSpriteFrames();
        cache.setRemovalListener([this](const std::string& key) { removed.push_back(key); });
    }
    void TearDown() override {
        cache.setRemovalListener({});
        cache.setIdleBudget(UINT64_MAX);
        SpriteFrameCache::instance().removeSpriteFrames();
        cache.removeAllTextures();
        RenderFixture::TearDown();
    }

    // A 10 x 10 picture of one colour, as a file.
    std::string picture(const std::string& name, Color4B colour = kRed, int size = 10) {
        return writePng(name, size, size, [colour](int, int) { return colour; });
    }
    // Shows a sprite of `texture` in the middle of a fresh scene; the colour drawn there.
    Color4B drawn(Texture2D* texture) {
        Scene* scene = newScene();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(50, 50);
        scene->addChild(sprite);
        show(scene);
        return pixelAtDesign(50, 50);
    }

    TextureCache& cache = TextureCache::instance();
    std::vector<std::string> removed;
};

TEST_F(TextureLifetimeTest, APictureLetsGoOfItsPixelsOnceDrawnAndDecodesAgainForAnotherRenderer) {
    RefPtr<Texture2D> texture(cache.addImage(picture("red.png")));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixels().size(), 10u * 10u * 4u);
    const Texture2D::Tally before = Texture2D::tally();

    EXPECT_TRUE(colorNear(drawn(texture.get()), kRed));
    EXPECT_TRUE(texture->getPixels().empty()) << "the renderer holds the pixels now";
    EXPECT_EQ(Texture2D::tally().pixelBytes, before.pixelBytes - 400);
    EXPECT_EQ(Texture2D::tally().uploadedBytes, before.uploadedBytes + 400);

    startRunner(100, 100);  // a new renderer: the old upload went with the old one
    EXPECT_TRUE(colorNear(drawn(texture.get()), kRed));
    EXPECT_TRUE(texture->getPixels().empty());

    // Pixels made in memory have no file to come back from: they stay.
    std::vector<std::uint8_t> rgba(10 * 10 * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = rgba[i + 3] = 255;  // green
    RefPtr<Texture2D> made(Texture2D::createWithData(rgba.data(), 10, 10));
    drawn(made.get());
    EXPECT_EQ(made->getPixels().size(), 400u);
    startRunner(100, 100);
    EXPECT_TRUE(colorNear(drawn(made.get()), Color4B{0, 255, 0, 255}));
}

TEST_F(TextureLifetimeTest, APictureWhoseFileWentOrChangedSizeIsReportedOnceAndDrawsAsAnEmptySprite) {
    for (const char* change : {"gone", "resized"}) {
        const std::string path = picture(std::string(change) + ".png");
        RefPtr<Texture2D> texture(cache.addImage(path));
        ASSERT_TRUE(texture);
        drawn(texture.get());
        if (std::string(change) == "gone") std::remove(path.c_str());
        else picture(std::string(change) + ".png", kRed, 12);

        startRunner(100, 100);
        logLines.clear();
        captureLog();
        EXPECT_TRUE(colorNear(drawn(texture.get()), kWhite)) << change << ": drawn as a sprite without a picture";
        runner->stepFrames(3);
        EXPECT_EQ(logLines.size(), 1u) << change;
    }
}

TEST_F(TextureLifetimeTest, IdleTexturesGoTheLongestIdleFirstBeyondTheBudget) {
    // Four pictures of 400 bytes each; the budget keeps two idle ones.
    std::vector<Texture2D*> textures;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) textures.push_back(cache.addImage(picture(name)));
    cache.setIdleBudget(800);
    RefPtr<Sprite> user(Sprite::createWithTexture(textures[3]));  // d is in use
    AutoreleasePool::instance().drain();                            // as every frame does

    EXPECT_EQ(cache.releaseIdleTextures(), 1u);  // a, b and c are idle; a goes (the first found)
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], tempDir() + "a.png");
    EXPECT_EQ(cache.getTextureCount(), 3u);
    EXPECT_EQ(cache.releaseIdleTextures(), 0u) << "two idle ones fit the budget";

    user.reset();  // d is idle now, the latest: b, idle the longest, goes
    EXPECT_EQ(cache.releaseIdleTextures(), 1u);
    EXPECT_EQ(removed.back(), tempDir() + "b.png");
    EXPECT_TRUE(cache.getTextureForKey(tempDir() + "c.png"));
    EXPECT_TRUE(cache.getTextureForKey(tempDir() + "d.png"));

    // A texture asked for again after it went is loaded anew and draws.
    Texture2D* again = cache.addImage(tempDir() + "a.png");
    ASSERT_TRUE(again);
    EXPECT_TRUE(colorNear(drawn(again), kRed));
}

TEST_F(TextureLifetimeTest, ASheetIsIdleWhileOnlyTheFrameCacheHoldsItsFramesAndGoesWithThem) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    Texture2D* sheet = cache.addImage(picture("sheet.png"));
    for (const char* name : {"one", "two"})
        frames.addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 5, 5)), name);
    cache.setIdleBudget(0);
    AutoreleasePool::instance().drain();  // as every frame does

    RefPtr<SpriteFrame> held(frames.getSpriteFrameByName("two"));  // an animation holds a frame
    EXPECT_EQ(cache.releaseIdleTextures(), 0u);
    {
        RefPtr<Sprite> user(Sprite::createWithSpriteFrame(frames.getSpriteFrameByName("one")));
        AutoreleasePool::instance().drain();
        held.reset();
        EXPECT_EQ(cache.releaseIdleTextures(), 0u) << "a sprite draws from the sheet";
    }
    EXPECT_EQ(cache.releaseIdleTextures(), 1u);
    EXPECT_FALSE(frames.hasSpriteFrame("one"));
    EXPECT_FALSE(frames.hasSpriteFrame("two"));
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

}  // namespace
