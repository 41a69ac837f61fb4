/*
 * Tests of the sprite, label and layer wrappers on a headless engine: where a new sprite stands,
 * which picture it takes, how label text is converted, when hints exist and how touches reach the
 * hooks. The fixture sets up a screen, empties the caches and indexes the resource tree before the
 * test body, so sheets and textures load on demand. A test then creates wrappers, puts them in a
 * scene if drawing or input matters, steps the runner, and compares what the node, the caches or a
 * recording subclass report. Touch tests bind the hooks to a listener and register it with the
 * dispatcher before sending input.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"
#include "support/FreshProcess.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebLayer.h"
#include "zeb/scene/ZebSprite.h"

namespace {

using engine::Size;
using engine::Vec2;

// A headless runner with the framework's portrait design area on a phone screen of the given
// size, the real resource tree indexed as the start-up scan does, and clean caches around.
class WrapperTest : public test_state::FreshProcess {
protected:
    // This screen has the size of the design area, so a test that keeps it can treat design units
    // and view pixels as equal, apart from the direction of y.
    void SetUp() override {
        FreshProcess::SetUp();
        useScreen(Size(720, 1280));
    }
    // The pool is drained first, so that autoreleased sprites let go of their frames and textures
    // before the caches are emptied. The gate's records and the frame cache are cleared together,
    // so that they cannot disagree about which sheets are loaded.
    static void clearCaches() {
        engine::AutoreleasePool::instance().drain();
        zeb_gateResetRecordsForTests();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
    }
    // The frame size goes in before the resets and zeb_dsAutoSet(), so that what they work out
    // belongs to the new screen. It may be called again within a test, but the drain in
    // clearCaches() can free sprites made earlier, so their pointers must not be used afterwards.
    void useScreen(Size pixels) {
        runner().glView()->setFrameSize(pixels);
        runner().reset();
        zeb_initResetForTests();
        zeb_dsAutoSet();
        clearCaches();
        zeb_fileClearDirCache();
        // Has to follow clearCaches(), which resets the gate's records. The index is what leads
        // from a piece name such as p1-08.png1 to its sheet.
        ASSERT_FALSE(zeb_fileEnumResource(zeb_gateIndexResource)) << "the scan never stops early";
    }
};

// Each round starts with useScreen(), so the sheet is unloaded again and the second screen tests
// loading on demand as well.
TEST_F(WrapperTest, Png1PieceStandsAtItsDesignedPlaceAndAPlainNameAtTheCentre) {
    // The origin is the lower left corner of the visible part of the design area. For 1080 x 2400
    // the height decides the scale: 2400 / 1280 = 1.875, so 1080 / 1.875 = 576 units of width are
    // visible and (720 - 576) / 2 = 72 are cut off on the left.
    struct Screen {
        Size pixels;
        Vec2 visibleOrigin;
    };
    // A 9:16 phone shows the whole design area; a taller one crops 72 units on each side.
    for (const Screen& screen : {Screen{Size(720, 1280), Vec2(0, 0)}, Screen{Size(1080, 2400), Vec2(72, 0)}}) {
        SCOPED_TRACE(screen.pixels);
        useScreen(screen.pixels);
        ASSERT_EQ(zeb_vsOrigin(), screen.visibleOrigin);
        ASSERT_EQ(zeb_gateGetPlistForPng1("p1-08.png1"), "sheets/title.plist");

        // The play button: centre (360, 640 + 49) on the canvas, its trimmed piece 456 x 124.
        ZebSprite* piece = ZebSprite::create("p1-08.png1");
        EXPECT_TRUE(zeb_gateIsPlistCompiled("sheets/title.plist")) << "the sheet was loaded on demand";
        EXPECT_EQ(piece->getContentSize(), Size(456, 124));
        // This is the place on the design canvas, so it is the same for both screens; only the
        // screen position below depends on the visible area.
        EXPECT_EQ(zeb_positionOfPng1InPack("p1-08.png1"), Vec2(360, 689));
        // x: 360 - 0 scaled by the visible width over 720, plus the origin; y: (689 - 160) x 1280 / 960.
        const float visibleWidth = zeb_vsWidth();
        // Fractions are dropped twice, after scaling and after adding the origin. On the first
        // screen x is 360 + 0; on the second it is 360 * 576 / 720 = 288, plus 72, which is 360
        // again. For y, 529 * 1280 / 960 = 705.33 becomes 705.
        const float x = std::trunc(std::trunc(360 * visibleWidth / 720) + screen.visibleOrigin.x);
        EXPECT_EQ(piece->getPosition(), Vec2(x, 705));
        EXPECT_EQ(piece->getPosition(), zeb_gateGetPositionOfPng1InScreen("p1-08.png1"));

        // The ending of the name picks the behaviour: .png1 gives the trimmed piece at its
        // designed place, .png gives the picture at its full size in the middle of the visible
        // area.
        ZebSprite* whole = ZebSprite::create("p1-08.png");
        EXPECT_EQ(whole->getContentSize(), Size(720, 1280)) << "the untrimmed frame";
        EXPECT_EQ(whole->getPosition(), zeb_vsAt(0.5f, 0.5f));
    }
}

TEST_F(WrapperTest, FrameOfTheCacheWinsOverAPictureFileOfTheSameName) {
    // The resource tree has loose pictures; give one of them's name to a cached frame.
    const std::string name = "p1-01.png";
    // Proves that a file of this name really exists; without it the test would pass even if there
    // were no choice to make between file and frame.
    ASSERT_FALSE(engine::FileUtils::instance().fullPathForFilename(name).empty());
    // Two by two pixels of four bytes each. Their colour does not matter, because the textures are
    // compared by pointer.
    const std::uint8_t pixels[2 * 2 * 4] = {};
    engine::Texture2D* texture = engine::Texture2D::createWithData(pixels, 2, 2);
    engine::SpriteFrameCache::instance().addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 2, 2)), name);
    // Counted after the frame is in place, so a later rise could only come from creating the
    // sprite.
    const std::size_t texturesBefore = engine::TextureCache::instance().getTextureCount();

    ZebSprite* sprite = ZebSprite::create(name);
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_EQ(engine::TextureCache::instance().getTextureCount(), texturesBefore) << "the file was not loaded";

    // Without the frame the file is loaded.
    ZebSprite* file = ZebSprite::create("p1-11.png");
    ASSERT_NE(file->getTexture(), nullptr);
    // Comparing with the cache entry shows that the file went through the shared texture cache,
    // under the very name given to create().
    EXPECT_EQ(file->getTexture(), engine::TextureCache::instance().getTextureForKey("p1-11.png"));
    EXPECT_EQ(file->getPosition(), zeb_vsAt(0.5f, 0.5f));
}

// A failed lookup still has to give a sprite that callers can use without a null check; only its
// texture is missing.
TEST_F(WrapperTest, MissingPicturesGiveEmptySpritesWithOneReport) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* name : {"no-such-picture.png", "no-such-piece.png1", ""}) {
        SCOPED_TRACE(name);
        lines.clear();
        ZebSprite* sprite = ZebSprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        // Checked before the second sprite is made, since looking up "x" may log a line of its
        // own. The limit is an upper one: no line at all passes too.
        EXPECT_LE(lines.size(), 1u);
        ZebSprite* byFrame = ZebSprite::create("x");
        // Initialising by frame name tells of a miss through its result, whereas create() returns
        // a sprite either way.
        EXPECT_FALSE(byFrame->initZebWithSpriteFrameName(name));
    }
}

// A label's text can be read as GBK, as wide text and as the UTF-8 that the engine draws.
// Whichever form was set last is the source of the others, so each step below sets one form and
// reads the rest.
TEST_F(WrapperTest, LabelTextFormsStayLazilyInSync) {
    const std::string gbkHello = zeb_utf8ToGbk("你好 Blockgrin");
    ZebLabel* label = ZebLabel::createWithBMFont("fonts/e-32.fnt", gbkHello);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getUtf8String(), "你好 Blockgrin") << "the engine gets UTF-8";
    EXPECT_EQ(label->getString(), gbkHello);
    EXPECT_EQ(label->getWString(), L"你好 Blockgrin");

    // The GBK text from creation is out of date from here on, and getString() must not return it.
    label->setWString(L"世界");
    EXPECT_EQ(label->getUtf8String(), "世界");
    EXPECT_EQ(label->getString(), zeb_utf8ToGbk("世界")) << "rebuilt as GBK from the wide text";
    EXPECT_EQ(label->getWString(), L"世界");

    // The opposite direction: the wide text of the previous step has to give way to the new narrow
    // one.
    label->setString(zeb_utf8ToGbk("分数"));
    EXPECT_EQ(label->getWString(), L"分数") << "rebuilt from the narrow text set last";
    EXPECT_EQ(label->getUtf8String(), "分数");

    // ASCII (including bytes a GBK decoder would have to look at) reaches the engine unchanged.
    const std::string ascii = "Score: 12.34\" ~{}";
    label->setString(ascii);
    EXPECT_EQ(label->getUtf8String(), ascii);
    EXPECT_EQ(label->getWString(), L"Score: 12.34\" ~{}");
}

TEST_F(WrapperTest, LabelKeepsItsLogicalPositionAndScale) {
    ZebLabel* label = ZebLabel::createWithBMFont("fonts/e-32.fnt", "Hi", engine::TextHAlignment::Center, 300);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPosition(), zeb_vsAt(0.5f, 0.5f));
    EXPECT_EQ(label->getScale(), 1.0f);
    EXPECT_EQ(label->getScaleY(), 1.0f);

    label->setPositionX(10.25f);
    label->setPositionY(-3);
    // Each setter changes one axis and leaves the other alone, and the fraction in 10.25 is kept,
    // unlike the whole numbers that a .png1 sprite gets at creation.
    EXPECT_EQ(label->getPosition(), Vec2(10.25f, -3));
    float x = 0, y = 0, z = 0;
    label->setPosition3D(1, 2, 3);
    label->getPosition3D(&x, &y, &z);
    EXPECT_EQ(Vec2(x, y), Vec2(1, 2));
    EXPECT_EQ(z, 3);
    // The qualified call goes past the label's own getter and reads the engine node, so a position
    // remembered only by the label would be noticed.
    EXPECT_EQ(label->engine::Node::getPosition(), Vec2(1, 2)) << "the node moves too";

    label->setScale(2, 3);
    EXPECT_EQ(label->getScale(), 2.0f);
    EXPECT_EQ(label->getScaleY(), 3.0f);
    EXPECT_EQ(label->engine::Node::getScaleY(), 3.0f);
    // The form with one argument replaces both of the unequal factors set before.
    label->setScale(0.5f);
    EXPECT_EQ(label->getScaleX(), 0.5f);
    EXPECT_EQ(label->getScaleY(), 0.5f);
}

TEST_F(WrapperTest, CreationSitesAreEmptyHereSoNoHintIsAttached) {
    // Kept as a reference, not a copy, because its address is compared below.
    const ZebStackInfo& site = ZebStackInfo::getInfoByStackLevel(0);
    EXPECT_EQ(site.file, "");
    EXPECT_EQ(site.line, 0);
    EXPECT_EQ(&ZebStackInfo::getInfoByAddr(nullptr), &site) << "one shared empty record";

    ZebSprite* sprite = ZebSprite::create("p1-08.png1");
    EXPECT_EQ(sprite->getStackHint(), nullptr);
    const Vec2 before = sprite->getPosition();
    // Level 0 leads to the empty record again, so the call must neither attach a hint nor move the
    // sprite.
    sprite->assignStackLevel(0);
    EXPECT_EQ(sprite->getStackHint(), nullptr);
    EXPECT_EQ(sprite->getPosition(), before);

    // An explicit site attaches a hint; a new one replaces it; a negative level detaches it.
    sprite->attachStackHint("ZebSprite", ZebStackInfo{"PageMain.cpp", 12});
    ASSERT_NE(sprite->getStackHint(), nullptr);
    EXPECT_EQ(sprite->getStackHint()->getDescription(), "ZebSprite PageMain.cpp:12");
    // Holding a reference keeps the first hint alive after it is replaced, so its address and
    // count can still be read. That reference is part of the count in held, which therefore drops
    // by exactly one when the sprite lets go.
    engine::RefPtr<ZebStackHint> old(sprite->getStackHint());
    const auto held = old->referenceCount();
    sprite->attachStackHint("ZebSprite", ZebStackInfo{"PageMain.cpp", 13});
    EXPECT_NE(sprite->getStackHint(), old.get());
    EXPECT_EQ(old->referenceCount(), held - 1) << "the old hint was released";
    sprite->assignStackLevel(-1);
    EXPECT_EQ(sprite->getStackHint(), nullptr);
}

TEST_F(WrapperTest, ShowingHintOutlinesTheNodeWhenDrawn) {
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createOffscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->attachToSceneRunner();
    engine::Scene* scene = engine::Scene::create();
    ZebLayer* layer = ZebLayer::create();
    scene->addChild(layer);
    // The site is given by hand, because creation attaches no hint here.
    layer->attachStackHint("ZebLayer", ZebStackInfo{"PageMode.cpp", 40});
    runner().runScene(scene);

    // Reads red, green and blue of one pixel close to the left edge, at byte (640 * 720 + 1) * 4 =
    // 1843204. If the image is too small the result is empty, so the comparison fails instead of
    // reading past the end.
    auto leftEdge = [&] {
        const std::vector<std::uint8_t> pixels = renderer->readPixels();
        const std::size_t i = (640u * 720u + 1u) * 4u;  // x 1, half-way down
        return pixels.size() > i + 2 ? std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]} : std::vector<int>{};
    };
    runner().stepFrames(1);
    EXPECT_EQ(leftEdge(), (std::vector<int>{0, 0, 0})) << "a hint starts hidden";

    layer->getStackHint()->setShowing(true);
    runner().stepFrames(1);
    const std::vector<int> shown = leftEdge();
    ASSERT_EQ(shown.size(), 3u);
    // Strong red and blue with little green is a magenta outline. Limits are used in place of
    // exact values, so slight differences in blending do not fail the test.
    EXPECT_GT(shown[0], 150);
    EXPECT_LT(shown[1], 50);
    EXPECT_GT(shown[2], 150);
    // Done while the renderer still exists; the unique_ptr destroys it at the end of the test.
    renderer->detachFromSceneRunner();
}

// A sprite that claims touches inside its box and records what its hooks saw.
class TouchSprite : public ZebSprite {
public:
    // The reference from new is handed to the pool, so the sprite outlives the next drain only if
    // a parent or another owner has taken it by then.
    static TouchSprite* create(const std::string& name) {
        auto* sprite = new TouchSprite();
        sprite->initZeb(name);
        sprite->autorelease();
        return sprite;
    }
    // The call is recorded before the box is tested, so a refused touch still leaves "began". The
    // bounding box is in the parent's coordinates, hence the conversion through getParent(), which
    // requires the sprite to be in a scene.
    bool onTouchBeganZeb(engine::Touch* touch, engine::Event*) override {
        events.push_back("began");
        return getBoundingBox().containsPoint(getParent()->convertToNodeSpace(touch->getLocation()));
    }
    void onTouchMovedZeb(engine::Touch*, engine::Event*) override { events.push_back("moved"); }
    void onTouchEndedZeb(engine::Touch*, engine::Event*) override { events.push_back("ended"); }
    void onTouchCancelledZeb(engine::Touch*, engine::Event*) override { events.push_back("cancelled"); }
    std::vector<std::string> events;
};

// A layer that counts the touches that reach it through its own hooks.
class CountingLayer : public ZebLayer {
public:
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Claims whatever it is offered, so the count tells how many touches got past the nodes in
    // front.
    bool onTouchBeganZeb(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// The node gives the listener its place in the scene order and hooks receives the callbacks; the
// tests pass the same sprite for both. Swallowing keeps a claimed touch from the listeners behind,
// while a refused one travels on.
engine::EventListenerTouchOneByOne* listenTo(engine::Node* node, ZebTouchable<ZebSprite>* hooks) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    hooks->bindTouchListenerZeb(listener);
    engine::SceneRunner::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

// Three listeners stand one behind another: the plain sprite at order 2, the button at 1 and the
// layer at 0. What the layer counts shows whether the button claimed the touch.
TEST_F(WrapperTest, HooksBoundToAListenerFollowRealTouches) {
    engine::Scene* scene = engine::Scene::create();
    CountingLayer* behind = CountingLayer::create();
    scene->addChild(behind, 0);
    auto* layerListener = engine::EventListenerTouchOneByOne::create();
    behind->bindTouchListenerZeb(layerListener);
    engine::SceneRunner::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(layerListener, behind);

    TouchSprite* button = TouchSprite::create("p1-08.png1");  // 456 x 124 around (360, 705)
    scene->addChild(button, 1);
    listenTo(button, button);
    ZebSprite* plain = ZebSprite::create("p1-09.png1");  // default hooks: never claims
    scene->addChild(plain, 2);
    listenTo(plain, plain);
    runner().runScene(scene);
    EXPECT_EQ(button->getTouchNodeZeb(), button);
    EXPECT_EQ(button->_touchEnabled, 1);

    // On the button (view pixels, y down: design y 705 is view y 575): claimed and followed.
    runner().touchDown(1, 360, 575);
    runner().stepFrames(1);
    runner().touchMove(1, 370, 580);
    runner().stepFrames(1);
    runner().touchUp(1, 370, 580);
    runner().stepFrames(1);
    EXPECT_EQ(button->events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(behind->began, 0) << "the button swallowed it";

    // Far from it: asked, not claimed, so the layer behind gets the touch; the plain sprite's
    // default hook let it through as well.
    button->events.clear();
    // View y 100 is design y 1180, well above the button's upper edge at 767.
    runner().tap(2, 360, 100);
    EXPECT_EQ(button->events, (std::vector<std::string>{"began"}));
    EXPECT_EQ(behind->began, 1);

    // A claimed touch that the host cancels ends in the cancel hook.
    button->events.clear();
    runner().touchDown(3, 360, 575);
    runner().stepFrames(1);
    runner().touchCancel(3, 360, 575);
    runner().stepFrames(1);
    EXPECT_EQ(button->events, (std::vector<std::string>{"began", "cancelled"}));
}

// CountingLayer would count and claim a touch if its hook were called, so a count of zero shows
// that being in the scene is not enough without a bound listener.
TEST_F(WrapperTest, UnboundWrappersTakeNoTouches) {
    engine::Scene* scene = engine::Scene::create();
    CountingLayer* layer = CountingLayer::create();
    scene->addChild(layer);
    scene->addChild(ZebSprite::create("p1-08.png1"));
    int reached = 0;
    auto* below = engine::EventListenerTouchOneByOne::create();
    // Counts and claims in one expression, as the raised counter is above zero from the first call
    // on.
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++reached > 0; };
    engine::SceneRunner::instance().getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    runner().runScene(scene);

    // The same point hits the button in the test before. With no listener bound to the sprite or
    // the layer, the tap goes to the fixed-priority listener.
    runner().tap(1, 360, 575);
    EXPECT_EQ(reached, 1) << "the wrappers register nothing themselves";
    EXPECT_EQ(layer->began, 0);
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0)) << "a layer keeps the engine's position";
}

}  // namespace
