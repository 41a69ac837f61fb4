// Sprite frames from sheets (formats 0 to 2, trimmed and rotated), the hooks that take sheet
// loading over, flips, and damaged sheets.

#include <gtest/gtest.h>

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

// Writes small property-list sheets and one painted PNG into the test's folder, loads them through
// the shared sprite frame cache, and checks both the parsed frame data and the pixels that sprites
// draw from it. The frame and texture caches are process-wide, so the fixture empties them around
// each test; otherwise a frame name such as red.png, used by several tests, could be found from an
// earlier load. The flip test goes round the sheets and builds its sprites straight from a
// texture.
const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kWhite{255, 255, 255, 255};

// Wraps the given entries in a minimal property list. The metadata text lands in the root
// dictionary beside "frames", so it must bring its own key; an empty string leaves the sheet
// without metadata.
std::string sheet(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames + "</dict>" +
           metadata + "</dict></plist>";
}

// Gives each test empty caches, no load hooks and a freshly written sheet.png. Tests write their
// own plists beside it, because a sheet's texture name is resolved to that same folder.
class SpriteTest : public test_support::RenderFixture {
protected:
    // The base SetUp comes first because it creates the runner and the renderer.
    void SetUp() override {
        RenderFixture::SetUp();
        SpriteFrameCache::instance().removeSpriteFrames();
        SpriteFrameCache::instance().setPlistLoadHook(nullptr);
        SpriteFrameCache::instance().setPlistWithTextureLoadHook(nullptr);
        TextureCache::instance().removeAllTextures();
        // A 64 x 32 sheet: the left half red above, green below; a rotated 8 x 16 picture (red
        // top row, the rest blue) stored turned clockwise at (40, 0) as a 16 x 8 block.
        writePng("sheet.png", 64, 32, [](int x, int y) {
            // Rows count from the top of the image, so y < 16 is the upper half.
            if (x < 32) return y < 16 ? kRed : kGreen;
            if (x >= 40 && x < 56 && y < 8) return x >= 55 ? kRed : kBlue;  // picture's top row ends up rightmost
            return Color4B{0, 0, 0, 0};
        });
    }
    // Hooks set by a test capture its local variables by reference, so they are cleared here
    // before another test can trigger them. The caches are emptied before the base TearDown, while
    // the renderer still exists.
    void TearDown() override {
        SpriteFrameCache::instance().setPlistLoadHook(nullptr);
        SpriteFrameCache::instance().setPlistWithTextureLoadHook(nullptr);
        SpriteFrameCache::instance().removeSpriteFrames();
        TextureCache::instance().removeAllTextures();
        RenderFixture::TearDown();
    }
};

TEST_F(SpriteTest, LoadsAFormat2SheetWithTrimmedAndRotatedFrames) {
    // The frame of turned.png gives the upright size, 8 x 16, although the block stored in the
    // sheet is 16 x 8. The loader has to swap the sides when it cuts the picture from x 40..56, y
    // 0..8.
    writeFile("a.plist", sheet(R"(
        <key>red.png</key><dict><key>frame</key><string>{{0,0},{32,16}}</string>
            <key>offset</key><string>{4,-2}</string><key>rotated</key><false/>
            <key>sourceSize</key><string>{40,20}</string></dict>
        <key>turned.png</key><dict><key>frame</key><string>{{40,0},{8,16}}</string>
            <key>offset</key><string>{0,0}</string><key>rotated</key><true/>
            <key>sourceSize</key><string>{8,16}</string></dict>)",
                               "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                               "<key>textureFileName</key><string>sheet.png</string></dict>"));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(tempDir() + "a.plist");
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(tempDir() + "a.plist"));
    SpriteFrame* red = cache.getSpriteFrameByName("red.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 32, 16));
    EXPECT_EQ(red->getOffset(), Vec2(4, -2));
    EXPECT_EQ(red->getOriginalSize(), Size(40, 20));
    SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    // Both frames must share the one texture of their sheet.
    EXPECT_EQ(turned->getTexture(), red->getTexture());

    Scene* scene = newScene();
    Sprite* redSprite = Sprite::createWithSpriteFrameName("red.png");
    redSprite->setAnchorPoint({0, 0});
    redSprite->setPosition(10, 60);
    // The sprite takes the untrimmed size, so layout and anchor behave as if the transparent
    // border were still there.
    EXPECT_EQ(redSprite->getContentSize(), Size(40, 20));
    Sprite* turnedSprite = Sprite::createWithSpriteFrameName("turned.png");
    turnedSprite->setAnchorPoint({0, 0});
    turnedSprite->setPosition(70, 10);
    EXPECT_EQ(turnedSprite->getContentSize(), Size(8, 16));
    scene->addChild(redSprite);
    scene->addChild(turnedSprite);
    show(scene);
    // Trimmed 32 x 16 in 40 x 20, centred and moved by (4, -2): x 18..50, y 60..76.
    EXPECT_TRUE(colorNear(pixelAtDesign(19, 61), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(49, 75), kRed));
    // This sample and the next lie inside the 40 x 20 box, which covers x 10..50 and y 60..80, but
    // in the trimmed border, so the background shows.
    EXPECT_TRUE(colorNear(pixelAtDesign(17, 70), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(30, 77), kBlack));
    // The rotated picture stands upright: 8 wide, 16 high, red only along its top row.
    EXPECT_TRUE(colorNear(pixelAtDesign(74, 25.5f), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(74, 12), kBlue));
    EXPECT_TRUE(colorNear(pixelAtDesign(71, 20), kBlue));
    EXPECT_TRUE(colorNear(pixelAtDesign(79, 20), kBlack));
}

TEST_F(SpriteTest, LoadsFormats0And1AndFindsTheTextureByTheSheetName) {
    // Without metadata the sheet counts as format 0, with plain number fields, and the texture is
    // looked up as the plist's own name with .png: sheet.plist leads to sheet.png.
    writeFile("sheet.plist", sheet(R"(
        <key>zero.png</key><dict><key>x</key><real>0</real><key>y</key><real>16</real>
            <key>width</key><real>32</real><key>height</key><real>16</real>
            <key>offsetX</key><real>1</real><key>offsetY</key><real>2</real>
            <key>originalWidth</key><integer>-34</integer><key>originalHeight</key><integer>20</integer></dict>)",
                                   ""));
    writeFile("one.plist", sheet(R"(
        <key>one.png</key><dict><key>frame</key><string>{{0,0},{32,16}}</string>
            <key>offset</key><string>{0,0}</string><key>rotated</key><true/>
            <key>sourceSize</key><string>{32,16}</string></dict>)",
                                 "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>"));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(tempDir() + "sheet.plist");
    SpriteFrame* zero = cache.getSpriteFrameByName("zero.png");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->getRect(), Rect(0, 16, 32, 16));
    EXPECT_EQ(zero->getOffset(), Vec2(1, 2));
    // The sheet stores the width as -34; the loader takes the absolute value.
    EXPECT_EQ(zero->getOriginalSize(), Size(34, 20));
    EXPECT_FALSE(zero->isRotated());
    // Format 1 has no rotation; its texture is named by the caller here.
    cache.addSpriteFramesWithFile(tempDir() + "one.plist", tempDir() + "sheet.png");
    ASSERT_TRUE(cache.getSpriteFrameByName("one.png"));
    EXPECT_FALSE(cache.getSpriteFrameByName("one.png")->isRotated());
}

TEST_F(SpriteTest, HooksTakeEverySheetLoadWhileSet) {
    writeFile("a.plist", sheet("<key>red.png</key><dict><key>frame</key><string>{{0,0},{32,16}}</string>"
                               "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{32,16}</string></dict>",
                               "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                               "<key>textureFileName</key><string>sheet.png</string></dict>"));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    std::vector<std::string> plain, withTexture;
    // The one-argument load goes to the first hook and the load with a texture name to the second,
    // so each list must receive exactly one entry.
    cache.setPlistLoadHook([&](const std::string& plist) { plain.push_back(plist); });
    cache.setPlistWithTextureLoadHook(
        [&](const std::string& plist, const std::string& texture) { withTexture.push_back(plist + "|" + texture); });
    cache.addSpriteFramesWithFile("x.plist");
    cache.addSpriteFramesWithFile("y.plist", "y.png");
    EXPECT_EQ(plain, std::vector<std::string>{"x.plist"});
    EXPECT_EQ(withTexture, std::vector<std::string>{"y.plist|y.png"});
    // Neither plist exists and no frame appeared, since the hooks only record the names.
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);

    // A hook may fall back on the engine's own loading.
    std::string path = tempDir() + "a.plist";
    // The call made inside the hook must reach the engine's loader instead of entering the hook
    // again, or this would recurse without end.
    cache.setPlistLoadHook([&](const std::string& plist) { cache.addSpriteFramesWithFile(plist); });
    cache.addSpriteFramesWithFile(path);
    EXPECT_TRUE(cache.getSpriteFrameByName("red.png"));

    // Without hooks the engine loads by itself.
    cache.removeSpriteFrames();
    cache.setPlistLoadHook(nullptr);
    cache.addSpriteFramesWithFile(path);
    EXPECT_TRUE(cache.getSpriteFrameByName("red.png"));
}

TEST_F(SpriteTest, DamagedSheetsAddNothingWithOneReport) {
    writeFile("notxml.plist", "{ this is json }");
    writeFile("noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
    // The frames here would need gone.png, which is not written, while the format 9 sheet below
    // names a texture that exists, so only its format number stands in the way.
    writeFile("notexture.plist", sheet("<key>a.png</key><dict/>", "<key>metadata</key><dict>"
                                                                  "<key>textureFileName</key><string>gone.png</string></dict>"));
    writeFile("format9.plist", sheet("<key>a.png</key><dict/>", "<key>metadata</key><dict><key>format</key>"
                                                                "<integer>9</integer><key>textureFileName</key>"
                                                                "<string>sheet.png</string></dict>"));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // The cache is not emptied between names, so a frame added by one bad sheet would also fail
    // the checks for those after it.
    for (const char* name : {"missing.plist", "notxml.plist", "noframes.plist", "notexture.plist", "format9.plist"}) {
        logLines.clear();
        captureLog();
        cache.addSpriteFramesWithFile(tempDir() + name);
        EXPECT_EQ(cache.getSpriteFrameCount(), 0u) << name;
        EXPECT_GE(logLines.size(), 1u) << name;
        EXPECT_LE(logLines.size(), 2u) << name;
    }
    logLines.clear();
    // An unknown frame name still yields a sprite, without a texture and with one report, so
    // callers get an object they can use rather than null.
    Sprite* sprite = Sprite::createWithSpriteFrameName("a.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(SpriteTest, FlipsMirrorThePicture) {
    // Left column red, the rest white; top row green.
    RefPtr<Texture2D> texture(Texture2D::createWithImage(paintedImage(10, 10, [](int x, int y) {
        if (y == 0) return kGreen;
        return x == 0 ? kRed : kWhite;
    })));
    struct Case {
        bool flipX, flipY;
        Vec2 redAt, greenAt;
    };
    // At scale 2 the 10 x 10 picture covers 40..60 both ways and each texel is 2 units wide. The
    // red column is x 40..42, or 58..60 when flipped, so 40.5 and 59.5 fall inside it; the green
    // row moves between y 58..60 and 40..42 in the same way.
    const Case cases[] = {
        {false, false, {40.5f, 45}, {45, 59.5f}},
        {true, false, {59.5f, 45}, {45, 59.5f}},
        {false, true, {40.5f, 55}, {45, 40.5f}},
        {true, true, {59.5f, 55}, {55, 40.5f}},
    };
    for (const Case& c : cases) {
        Scene* scene = newScene();
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setScale(2);
        sprite->setPosition(50, 50);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        scene->addChild(sprite);
        show(scene);
        EXPECT_TRUE(colorNear(pixelAtDesign(c.redAt.x, c.redAt.y), kRed)) << c.flipX << c.flipY;
        EXPECT_TRUE(colorNear(pixelAtDesign(c.greenAt.x, c.greenAt.y), kGreen)) << c.flipX << c.flipY;
        EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), kWhite));
    }
}

}  // namespace
