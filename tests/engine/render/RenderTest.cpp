// Drawing through the renderer: placement, trimming, tint, blending, ordering, scissor, the
// fill policy as drawn, read-back and the pixel formats of textures.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

// The tests share the fixture's renderer and runner: each builds a scene, calls show() to draw it
// and then samples pixels. pixelAtDesign() takes points with y growing upwards, while pixel()
// takes frame pixels with rows counted from the top.
class RenderTest : public test_support::RenderFixture {};

// Black is also what a pixel reads as when nothing was drawn there, so the tests expect it just
// outside a shape's edges.
const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};

/// A node that switches the scissor on around its children, in its place in the frame.
class ClipNode : public Node {
public:
    // The node comes back autoreleased, so the caller adds it to a parent to keep it. It must live
    // until the frame is drawn, because the renderer is given pointers to its two commands.
    static ClipNode* create(Rect box) {
        auto* node = new ClipNode();
        node->box_ = box;
        node->autorelease();
        return node;
    }
    // Queues the begin command, then the children, then the end command. All of this relies on the
    // renderer keeping the order of arrival within one global z: a child with a different global z
    // would be drawn outside the begin/end pair and so not be clipped.
    void visit(Renderer* renderer, const AffineTransform& parent, std::uint32_t flags) override {
        if (!renderer) return;
        // This runs when the renderer reaches the command, not during the visit, so the scissor
        // changes between draws. The state is read back here because the end command has switched
        // the scissor off again by the time show() returns.
        begin_.func = [renderer, this] {
            renderer->setScissorRect(box_);
            renderer->setScissorEnabled(true);
            seenEnabled = renderer->isScissorEnabled();
            seenRect = renderer->getScissorRect();
        };
        end_.func = [renderer] { renderer->setScissorEnabled(false); };
        renderer->addCommand(getGlobalZOrder(), &begin_);
        Node::visit(renderer, parent, flags);
        renderer->addCommand(getGlobalZOrder(), &end_);
    }
    // Stays false if the begin command never ran, so a test that checks it also proves that the
    // command was executed.
    bool seenEnabled = false;
    Rect seenRect;

private:
    Rect box_;
    // Members rather than locals of visit(), since the renderer uses them after visit() has
    // returned.
    CustomCommand begin_, end_;
};

TEST_F(RenderTest, DrawsWithTheGles2BackEnd) {
    EXPECT_EQ(renderer->getBackendName(), "opengles2");
    // Tests that pass fixed positions to pixel(), or count the bytes of a read-back, rely on this
    // default size.
    EXPECT_EQ(renderer->getOutputSize(), Size(100, 100));
}

// By the anchors, red covers x 10..30, y 70..80; green covers x 40..60, y 45..55; blue covers x
// 70..80, y 20..40. Each is sampled just inside opposite corners and just outside an edge, so an
// error of a few points shows.
TEST_F(RenderTest, SpriteSitsByItsAnchorAndTurnsClockwise) {
    Scene* scene = newScene();
    Sprite* plain = Sprite::createWithTexture(solidTexture(20, 10, kRed));
    plain->setAnchorPoint({0, 0});
    plain->setPosition(10, 70);
    Sprite* centred = Sprite::createWithTexture(solidTexture(20, 10, kGreen));
    centred->setPosition(50, 50);  // anchor in the middle
    Sprite* turned = Sprite::createWithTexture(solidTexture(20, 10, kBlue));
    turned->setAnchorPoint({0, 0});
    turned->setPosition(70, 40);
    turned->setRotation(90);  // the width now points down the screen
    scene->addChild(plain);
    scene->addChild(centred);
    scene->addChild(turned);
    show(scene);

    EXPECT_TRUE(colorNear(pixelAtDesign(11, 71), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(29, 79), kRed));
    EXPECT_TRUE(colorNear(pixelAtDesign(31, 75), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(41, 46), kGreen));
    EXPECT_TRUE(colorNear(pixelAtDesign(59, 54), kGreen));
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 57), kBlack));
    // Turning clockwise about the anchor (70, 40) sends the width of 20 down to y 20 and the
    // height of 10 right to x 80. A counter-clockwise turn would cover x 60..70, y 40..60 and
    // leave this point black.
    EXPECT_TRUE(colorNear(pixelAtDesign(71, 39), kBlue));
    EXPECT_TRUE(colorNear(pixelAtDesign(79, 21), kBlue));
    EXPECT_TRUE(colorNear(pixelAtDesign(71, 42), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(81, 30), kBlack));
}

TEST_F(RenderTest, TrimmedFrameDrawsWhereItSatBeforeTrimming) {
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(solidTexture(10, 10, kGreen), Rect(0, 0, 10, 10), false, {5, -5}, Size(40, 40));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(20, 20);
    // The size is the untrimmed one, so anchoring and layout do not depend on how much was trimmed
    // away.
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    // The part is centred in the untrimmed size and then shifted: (40 - 10) / 2 + 5 = 20 across
    // and (40 - 10) / 2 - 5 = 10 up.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(20, 10));
    Scene* scene = newScene();
    scene->addChild(sprite);
    show(scene);
    // Untrimmed centre (40, 40) moved by (5, -5): the part covers x 40..50, y 30..40.
    EXPECT_TRUE(colorNear(pixelAtDesign(41, 31), kGreen));
    EXPECT_TRUE(colorNear(pixelAtDesign(49, 39), kGreen));
    // Without the shift the part would cover x 35..45, y 35..45 and this point would be green.
    EXPECT_TRUE(colorNear(pixelAtDesign(38, 35), kBlack));
    EXPECT_TRUE(colorNear(pixelAtDesign(45, 41), kBlack));
}

TEST_F(RenderTest, TintAndOpacityMultiplyThePicture) {
    Scene* scene = newScene();
    // A white texture makes the drawn colour equal to the tint itself.
    Sprite* tinted = Sprite::createWithTexture(solidTexture(30, 30, {255, 255, 255, 255}));
    tinted->setAnchorPoint({0, 0});
    tinted->setColor({255, 128, 0});
    Sprite* faded = Sprite::createWithTexture(solidTexture(30, 30, {255, 255, 255, 255}));
    faded->setAnchorPoint({0, 0});
    faded->setPosition(50, 50);
    faded->setColor({0, 0, 255});
    faded->setOpacity(128);
    scene->addChild(tinted);
    scene->addChild(faded);
    show(scene);
    EXPECT_TRUE(colorNear(pixelAtDesign(15, 15), {255, 128, 0, 255}));
    // Blue 255 at opacity 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_TRUE(colorNear(pixelAtDesign(65, 65), {0, 0, 128, 255}));
}

TEST_F(RenderTest, EachBlendFunctionOverAKnownBackground) {
    struct Case {
        BlendFunc blend;
        Color4B expected;
    };
    // The texel (200, 100, 0) at alpha 128 is kept premultiplied as (100, 50, 0); the
    // background is opaque (0, 0, 200).
    const Case cases[] = {
        {BlendFunc::normal(), {50, 25, 100, 255}},
        {BlendFunc::premultiplied(), {100, 50, 100, 255}},
        {BlendFunc::additive(), {100, 50, 200, 255}},
        {BlendFunc::opaque(), {100, 50, 0, 255}},
    };
    // Normal multiplies the stored colour by alpha once more: 100 * 128 / 255 is about 50, and the
    // background keeps 200 * 127 / 255, about 100. Premultiplied takes the stored colour as it is
    // over the same faded background. Additive keeps the whole background, so blue stays 200.
    // Opaque drops the background, so blue is 0.
    for (const Case& c : cases) {
        Scene* scene = newScene();
        scene->addChild(LayerColor::create({0, 0, 200, 255}, 100, 100));
        Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, {200, 100, 0, 128}));
        sprite->setPosition(50, 50);
        sprite->setBlendFunc(c.blend);
        scene->addChild(sprite);
        show(scene);
        EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), c.expected))
            << "blend " << int(c.blend.src) << "/" << int(c.blend.dst);
        // This corner lies outside the sprite, which covers 30..70, so it shows that the
        // background was drawn with its own blending whatever the sprite used.
        EXPECT_TRUE(colorNear(pixelAtDesign(5, 5), {0, 0, 200, 255}));
    }
}

TEST_F(RenderTest, AdditiveBlendingFadesWithOpacity) {
    Scene* scene = newScene();
    scene->addChild(LayerColor::create({0, 0, 100, 255}, 100, 100));
    Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, {200, 200, 200, 255}));
    sprite->setPosition(50, 50);
    sprite->setBlendFunc(BlendFunc::additive());
    sprite->setOpacity(0x80);
    scene->addChild(sprite);
    show(scene);
    // Opacity 0x80 halves the grey from 200 to 100 before it is added, so blue becomes 100 + 100 =
    // 200 while red and green start from 0.
    EXPECT_TRUE(colorNear(pixelAtDesign(50, 50), {100, 100, 200, 255}));
}

TEST_F(RenderTest, GlobalZOrderComesBeforeSceneOrder) {
    Scene* scene = newScene();
    LayerColor* red = LayerColor::create(kRed, 60, 60);
    // Red is added first, so scene order alone would put blue over it where they overlap, at
    // 20..60. Only the global z brings red to the front.
    red->setGlobalZOrder(1);
    LayerColor* blue = LayerColor::create(kBlue, 60, 60);
    blue->setPosition(20, 20);
    LayerColor* green = LayerColor::create(kGreen, 20, 20);
    green->setPosition(70, 70);
    scene->addChild(red);
    scene->addChild(blue);
    scene->addChild(green);
    show(scene);
    EXPECT_TRUE(colorNear(pixelAtDesign(40, 40), kRed));    // later in the scene, higher global z
    EXPECT_TRUE(colorNear(pixelAtDesign(75, 75), kGreen));  // same z as blue, later in the scene
    EXPECT_TRUE(colorNear(pixelAtDesign(70, 30), kBlue));
}

// Sprites of two textures: a run may join an earlier batch of its texture only past quads it
// does not overlap, so the calls drop to one per texture while every overlap keeps its order.
TEST_F(RenderTest, QuadsJoinTheirTexturesBatchOnlyPastWhatTheyDoNotOverlap) {
    // A sprite's texture choice and its box in points, with x and y at the bottom left corner.
    struct Place {
        bool red;
        float x, y, w, h;
    };
    struct Case {
        const char* name;
        std::vector<Place> sprites;
        std::size_t drawCalls;
        std::vector<std::pair<Vec2, Color4B>> pixels;
    };
    // In the first case the rows touch at their edges but do not overlap, so five sprites fold
    // into two calls. In the second, the last red (40..60) lies over blue (25..75); joining the
    // first red would put it under blue, so it needs a third call. In the third, the last red
    // (20..40) is clear of blue (60..90) and can move back past it.
    const std::vector<Case> cases = {
        {"rows of alternating textures side by side",
         {{true, 0, 0, 100, 20}, {false, 0, 20, 100, 20}, {true, 0, 40, 100, 20}, {false, 0, 60, 100, 20}, {true, 0, 80, 100, 20}},
         2,
         {{{50, 10}, kRed}, {{50, 30}, kBlue}, {{50, 50}, kRed}, {{50, 70}, kBlue}, {{50, 90}, kRed}}},
        {"a red over the blue it overlaps stays over it",
         {{true, 0, 0, 50, 50}, {false, 25, 25, 50, 50}, {true, 40, 40, 20, 20}},
         3,
         {{{30, 30}, kBlue}, {{45, 45}, kRed}, {{70, 70}, kBlue}, {{10, 10}, kRed}}},
        {"a red that overlaps only the first red joins it",
         {{true, 0, 0, 50, 50}, {false, 60, 60, 30, 30}, {true, 20, 20, 20, 20}},
         2,
         {{{30, 30}, kRed}, {{75, 75}, kBlue}}},
    };
    // All sprites of a colour share one texture object, since batches are formed per texture.
    Texture2D* red = solidTexture(4, 4, kRed);
    Texture2D* blue = solidTexture(4, 4, kBlue);
    for (const Case& c : cases) {
        Scene* scene = newScene();
        for (const Place& p : c.sprites) {
            Sprite* sprite = Sprite::createWithTexture(p.red ? red : blue);
            sprite->setAnchorPoint({0, 0});
            sprite->setPosition(p.x, p.y);
            // The textures are 4 by 4, so a width of 100 needs a scale of 25.
            sprite->setScale(p.w / 4, p.h / 4);
            scene->addChild(sprite);
        }
        show(scene);
        // The count must match exactly: more calls mean a missed join, and fewer in the second
        // case mean that an overlap lost its order.
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawCalls) << c.name;
        for (const auto& [at, color] : c.pixels)
            EXPECT_TRUE(colorNear(pixelAtDesign(at.x, at.y), color)) << c.name << " at " << at;
    }
}

TEST_F(RenderTest, ScissorClipsInPointsAndAnswersItsQuery) {
    startRunner(200, 200);
    runner->setDesignResolution(100, 100, ResolutionPolicy::NoBorder);  // two pixels per point
    EXPECT_FALSE(renderer->isScissorEnabled());
    Scene* scene = newScene();
    ClipNode* clip = ClipNode::create(Rect(10, 20, 30, 40));
    clip->addChild(LayerColor::create(kRed, 100, 100));
    scene->addChild(clip);
    scene->addChild(LayerColor::create(kBlue, 10, 10));  // after the clip ends: not clipped
    show(scene);
    EXPECT_TRUE(clip->seenEnabled);
    EXPECT_EQ(clip->seenRect, Rect(10, 20, 30, 40));
    EXPECT_FALSE(renderer->isScissorEnabled());
    // At two pixels per point the box covers columns 20..79 and, counted from the bottom, rows
    // 40..119. Rows are passed from the top, hence the 200 minus. The two red samples lie just
    // inside opposite corners; the black ones lie just past the right and top edges.
    EXPECT_TRUE(colorNear(pixel(21, 200 - 41), kRed));   // design (10.5, 20.5)
    EXPECT_TRUE(colorNear(pixel(79, 200 - 119), kRed));  // design (39.5, 59.5)
    EXPECT_TRUE(colorNear(pixel(81, 100), kBlack));
    EXPECT_TRUE(colorNear(pixel(30, 200 - 121), kBlack));
    // The blue square lies wholly outside the box, so it shows only if the scissor was switched
    // off before it was drawn.
    EXPECT_TRUE(colorNear(pixel(5, 195), kBlue));
}

TEST_F(RenderTest, EmptyScissorBoxDrawsNothing) {
    Scene* scene = newScene();
    ClipNode* clip = ClipNode::create(Rect(10, 10, 0, 0));
    clip->addChild(LayerColor::create(kRed, 100, 100));
    scene->addChild(clip);
    show(scene);
    // Red here would mean that an empty box was taken for no scissor at all.
    EXPECT_TRUE(colorNear(pixel(50, 50), kBlack));
    // This is the pixel at the box's own corner, (10, 10) from the bottom left, which would light
    // up if a zero size were rounded up to one pixel.
    EXPECT_TRUE(colorNear(pixel(10, 89), kBlack));
}

TEST_F(RenderTest, FillPolicyAsDrawn) {
    struct Case {
        int frameW, frameH;
        float designW, designH;
        Size visible;
        Vec2 origin;
    };
    // NoBorder scales by the larger ratio and crops the other axis evenly. For 2160x1080 over
    // 1280x720 the ratios are 1.6875 and 1.5, so the visible height is 1080 / 1.6875 = 640 and the
    // origin is (720 - 640) / 2 = 40. The last case is the same upright, with the crop in the
    // width.
    const Case cases[] = {
        {1920, 1080, 1280, 720, {1280, 720}, {0, 0}},
        {2160, 1080, 1280, 720, {1280, 640}, {0, 40}},
        {720, 1280, 720, 1280, {720, 1280}, {0, 0}},
        {1080, 2160, 720, 1280, {640, 1280}, {40, 0}},
    };
    for (const Case& c : cases) {
        startRunner(c.frameW, c.frameH);
        runner->setDesignResolution(c.designW, c.designH, ResolutionPolicy::NoBorder);
        GLView* view = runner->glView();
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getVisibleOrigin(), c.origin);
        Scene* scene = newScene();
        // Red over the whole design area, green over exactly the visible part, blue at its centre.
        scene->addChild(LayerColor::create(kRed, c.designW, c.designH));
        LayerColor* visible = LayerColor::create(kGreen, c.visible.width, c.visible.height);
        visible->setPosition(c.origin);
        scene->addChild(visible);
        LayerColor* centre = LayerColor::create(kBlue, 4, 4);
        // Half the square's size is taken off so that its middle, not its corner, sits at the
        // visible centre.
        centre->setPosition(c.origin + Vec2(c.visible.width / 2 - 2, c.visible.height / 2 - 2));
        scene->addChild(centre);
        show(scene);
        // No red shows anywhere on the frame's edges: the visible part fills the frame.
        for (auto [x, y] : {std::pair{0, 0}, {c.frameW - 1, 0}, {0, c.frameH - 1}, {c.frameW - 1, c.frameH - 1},
                            {c.frameW / 2, 0}, {0, c.frameH / 2}})
            EXPECT_TRUE(colorNear(pixel(x, y), kGreen)) << c.frameW << "x" << c.frameH << " at " << x << "," << y;
        EXPECT_TRUE(colorNear(pixel(c.frameW / 2, c.frameH / 2), kBlue)) << c.frameW << "x" << c.frameH;
    }
}

TEST_F(RenderTest, FrameReadsBackAndSavesAsJpegAndPng) {
    Scene* scene = newScene();
    scene->addChild(LayerColor::create({250, 40, 30, 255}, 50, 100));
    scene->addChild(LayerColor::create({20, 30, 240, 255}, 50, 100));
    scene->getChildren()[1]->setPosition(50, 0);
    show(scene);
    std::vector<std::uint8_t> top = renderer->readPixels(Renderer::RowOrder::TopFirst);
    std::vector<std::uint8_t> bottom = renderer->readPixels(Renderer::RowOrder::BottomFirst);
    ASSERT_EQ(top.size(), 100u * 100u * 4u);
    EXPECT_EQ(top, bottom);  // the picture is the same upside down

    RefPtr<Image> frame(renderer->captureFrame());
    ASSERT_TRUE(frame);
    for (const char* name : {"frame.jpg", "frame.png"}) {
        std::string path = tempDir() + name;
        ASSERT_TRUE(frame->saveToFile(path));
        // Loading into a fresh image makes sure the checked pixels come from the file and not from
        // the captured frame.
        RefPtr<Image> back(Image::create());
        ASSERT_TRUE(back->initWithImageFile(path)) << name;
        EXPECT_EQ(back->getWidth(), 100);
        EXPECT_EQ(back->getHeight(), 100);
        // Both samples stay well away from the colour change at x 50, where JPEG compression can
        // mix the two sides. pixelAt() packs red in the lowest byte, then green, then blue. Alpha
        // is filled in as 255 below, so it is not checked, and the tolerance of 8 allows for JPEG
        // loss.
        std::uint32_t left = back->pixelAt(10, 50), right = back->pixelAt(90, 50);
        EXPECT_TRUE(colorNear({std::uint8_t(left), std::uint8_t(left >> 8), std::uint8_t(left >> 16), 255},
                              {250, 40, 30, 255}, 8))
            << name;
        EXPECT_TRUE(colorNear({std::uint8_t(right), std::uint8_t(right >> 8), std::uint8_t(right >> 16), 255},
                              {20, 30, 240, 255}, 8))
            << name;
    }
}

TEST_F(RenderTest, TexturesHonourTheDefaultPixelFormat) {
    const std::uint8_t pixel4[4] = {0x12, 0x34, 0xC8, 0xFF};
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 6; ++i) data.insert(data.end(), pixel4, pixel4 + 4);
    RefPtr<Texture2D> full(Texture2D::createWithData(data.data(), 3, 2));
    EXPECT_EQ(full->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(full->getMemoryBytes(), 3u * 2u * 4u);
    EXPECT_EQ(full->getPixels()[0], 0x12);

    // The default format is shared static state, applied when a texture is created. It is put back
    // straight after each use so that later textures and tests get RGBA8888.
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA4444);
    RefPtr<Texture2D> small(Texture2D::createWithData(data.data(), 3, 2));
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(small->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(small->getBitsPerPixel(), 16);
    EXPECT_EQ(small->getMemoryBytes(), 3u * 2u * 2u);
    // Four bits a channel: 0x12 -> 0x11, 0x34 -> 0x33, 0xC8 -> 0xCC.
    EXPECT_EQ(small->getPixels()[0], 0x11);
    EXPECT_EQ(small->getPixels()[1], 0x33);
    EXPECT_EQ(small->getPixels()[2], 0xCC);

    // What the cache holds adds up texture by texture.
    TextureCache& cache = TextureCache::instance();
    // The cache is emptied first so that the total below counts this one texture only.
    cache.removeAllTextures();
    std::string path = writePng("p.png", 8, 4, [](int, int) { return Color4B{1, 2, 3, 255}; });
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* loaded = cache.addImage(path);
    // Restored before the assertion, which would leave the test on failure and skip anything after
    // it.
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA8888);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(cache.addImage(path), loaded);
    // The second addImage() returned the same texture, so the total is 8 * 4 * 2 = 64 bytes and
    // not twice that.
    EXPECT_EQ(cache.getTotalMemoryBytes(), 8u * 4u * 2u);
    cache.removeAllTextures();
}

TEST_F(RenderTest, BadPicturesGiveOneReportAndAnEmptySprite) {
    std::string good = writePng("good.png", 16, 16, [](int, int) { return Color4B{9, 9, 9, 255}; });
    std::string bytes = test_support::RenderFixture::tempDir();
    ByteBuffer data = FileUtils::instance().getDataFromFile(good);
    // Half of a real PNG starts like a valid picture and then runs out of data, unlike the text
    // file, which is wrong from its first byte.
    writeFile("truncated.png", std::string(reinterpret_cast<const char*>(data.data()), data.size() / 2));
    writeFile("text.png", "this is no picture");
    for (std::string name : {tempDir() + "missing.png", tempDir() + "truncated.png", tempDir() + "text.png"}) {
        // Cleared for each file so that the count below belongs to this load alone.
        logLines.clear();
        captureLog();
        Sprite* sprite = Sprite::create(name);
        // A failed load still returns a sprite, so callers can position it and add it to a scene
        // without a null check.
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr) << name;
        EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
        // Exactly one line: a failure is neither silent nor reported again by another layer.
        EXPECT_EQ(logLines.size(), 1u) << name;
        Scene* scene = newScene();
        scene->addChild(sprite);
        // No pixel is checked here; the step makes sure that a sprite without a texture can go
        // through a whole frame.
        show(scene);
    }
}

}  // namespace
