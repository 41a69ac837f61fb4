// Framework start-up: the capped scheduler, the fill-policy geometry, the version checks and
// zeb_init's one-time run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Version.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "zeb/ZebGate.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebText.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::HeadlessRunner;
using engine::SceneRunner;
using engine::Size;
using engine::Vec2;

constexpr float kOneSixtieth = 0.016666668f;

// ---- MyScheduler -----------------------------------------------------------------------------

TEST(MyScheduler, StepsLongerThanAFifthOfASecondAdvanceOneSixtieth) {
    struct Case {
        float dt;
        float seen;
    };
    const Case cases[] = {{2.0f, kOneSixtieth}, {0.2f, 0.2f}, {0.2001f, kOneSixtieth}, {0.05f, 0.05f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        engine::RefPtr<MyScheduler> scheduler(MyScheduler::create());
        engine::Scene* target = engine::Scene::createWithSize(Size(1, 1));
        float perFrame = -1;
        float timer = -1;
        scheduler->scheduleUpdate(target, 0, false, [&](float dt) { perFrame = dt; });
        scheduler->schedule([&](float dt) { timer = dt; }, target, 0, false, "every-frame");
        scheduler->update(c.dt);
        EXPECT_EQ(perFrame, c.seen) << "dt " << c.dt;
        EXPECT_EQ(timer, c.seen) << "dt " << c.dt;
        scheduler->unscheduleAllForTarget(target);
    }
}

TEST(MyScheduler, AStallMovesRunningActionsBy160thOfTheirWay) {
    HeadlessRunner runner;
    SceneRunner& scenes = SceneRunner::instance();
    MyScheduler* scheduler = MyScheduler::create();
    scenes.setScheduler(scheduler);
    engine::ActionManager* actions = scenes.getActionManager();
    scheduler->scheduleUpdate(actions, engine::Scheduler::kPrioritySystem, false,
                              [actions](float dt) { actions->update(dt); });

    engine::Scene* scene = engine::Scene::create();
    runner.runScene(scene);
    scene->runAction(engine::MoveBy::create(10.0f, Vec2(600, 0)));  // 60 units a second
    runner.stepFrames(1, 2.0f);
    EXPECT_NEAR(scene->getPositionX(), 1.0f, 1e-3f);  // 1/60 s, not two seconds
    runner.stepFrames(1, 0.2f);
    EXPECT_NEAR(scene->getPositionX(), 13.0f, 1e-3f);
}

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

TEST_F(ZebGeometry, MemoryUsageCountsEveryTextureInItsFormat) {
    using engine::Texture2D;
    engine::TextureCache& cache = engine::TextureCache::instance();
    cache.removeAllTextures();
    const std::vector<std::uint8_t> pixels(256 * 256 * 4, 200);
    const auto add = [&](int width, int height, Texture2D::PixelFormat format, const char* key) {
        Texture2D::setDefaultPixelFormat(format);
        engine::Image* image = engine::Image::create();
        ASSERT_TRUE(image->initWithRawData(pixels.data(), std::size_t(width) * height * 4, width, height));
        ASSERT_NE(cache.addImage(image, key), nullptr);
    };
    add(256, 256, Texture2D::PixelFormat::RGBA8888, "big");     // 262,144 bytes
    add(256, 128, Texture2D::PixelFormat::RGBA4444, "small");   //  65,536 bytes
    Texture2D::setDefaultPixelFormat(Texture2D::PixelFormat::RGBA8888);
    EXPECT_FLOAT_EQ(zeb_gateGetMemoryUsage(), 0.3125f);
    cache.removeAllTextures();
    EXPECT_EQ(zeb_gateGetMemoryUsage(), 0.0f);
    engine::AutoreleasePool::instance().drain();  // no frame ran to drain the images
}

// ---- Version checks --------------------------------------------------------------------------

TEST(ZebVersion, OnlyTheEngineBuiltForThisFrameworkMatches) {
    EXPECT_STREQ(engine::engineVersion(), "Blockgrin Engine 3.4 zeb V3.406");
    EXPECT_TRUE(zeb_engineVersionMatches(engine::engineVersion()));
    for (const char* other : {"Blockgrin Engine 3.4 zeb V3.405", "Other Engine 3.4 zeb V3.406",
                              "Blockgrin Engine 3.4 zeb V3.406 ", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(zeb_engineVersionMatches(other)) << (other ? other : "null");
    }
}

TEST(ZebVersion, ACallerBuiltForAnotherReleaseStopsTheApp) {
    HeadlessRunner runner;
    zeb_osClearRecordedMsgBoxes();
    zeb_checkVersion(3, 406);
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
    EXPECT_FALSE(SceneRunner::instance().isEndRequested());

    zeb_checkVersion(3, 405);
    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].title, zeb_utf8ToWchar("头文件和库文件不匹配"));
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, zeb_utf8ToWchar("头文件和库文件不匹配；库 = v3.406, 头文件 = v3.405"));
    EXPECT_TRUE(SceneRunner::instance().isEndRequested());
    zeb_osClearRecordedMsgBoxes();
}

// ---- zeb_init --------------------------------------------------------------------------------

class ZebInitRun : public ::testing::Test {
protected:
    void SetUp() override {
        zeb_initResetForTests();
        zeb_gateResetRecordsForTests();
        zeb_osClearRecordedMsgBoxes();
        zeb_osSetLogHook([this](const std::string& line) { log_.push_back(line); });
        engine::AudioEngine::instance().recorder().clear();
    }
    void TearDown() override {
        zeb_osSetLogHook(nullptr);
        zeb_setUTF82GBKFunction(nullptr);
        zeb_setComilePlistFunc(nullptr);
        zeb_setComilePlistTextureFunc(nullptr);
        engine::Texture2D::setDefaultPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
        zeb_gateResetRecordsForTests();
        zeb_initResetForTests();
        zeb_osClearRecordedMsgBoxes();
    }

    int count(const char* what, const std::string& file = "") const {
        int n = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().recorder().calls())
            if (call.what == what && (file.empty() || call.file == file)) ++n;
        return n;
    }
    int versionLines() const {
        int n = 0;
        for (const std::string& line : log_)
            if (line.find("V3.406") != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> log_;
};

TEST_F(ZebInitRun, BringsTheFrameworkUpOnce) {
    HeadlessRunner runner(Size(1080, 1920));
    engine::EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    dispatcher->setMultiTouchEnabled(true);

    zeb_init();
    EXPECT_TRUE(zeb_isInited());
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());  // the C library prints GBK as it is
    EXPECT_EQ(count("playEffect", "nothing2play.wav"), 1);
    EXPECT_EQ(versionLines(), 1);
    EXPECT_FALSE(dispatcher->isMultiTouchEnabled());
    EXPECT_EQ(zeb_getUTF82GBKFunction(), &zeb_utf8ToGbk);
    EXPECT_TRUE(engine::SpriteFrameCache::instance().hasPlistLoadHook());
    EXPECT_TRUE(engine::SpriteFrameCache::instance().hasPlistWithTextureLoadHook());
    EXPECT_EQ(engine::Texture2D::getDefaultPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(zeb_dsSize(), Size(720, 1280));
    EXPECT_EQ(runner.glView()->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder);
    // The resource scan marked the loose pictures of the resource list.
    EXPECT_EQ(zeb_gateGetPlistForPng1("nothing2play.wav"), "");
    EXPECT_EQ(zeb_gateGetPlistForPng1("circle_01.png"), ZEB_GATE_PHYSICAL_FILE);

    auto* scheduler = dynamic_cast<MyScheduler*>(SceneRunner::instance().getScheduler());
    ASSERT_NE(scheduler, nullptr);
    EXPECT_TRUE(scheduler->isUpdateScheduled(SceneRunner::instance().getActionManager()));

    // A second run changes nothing: no second sound, log line, scheduler or hook.
    dispatcher->setMultiTouchEnabled(true);
    zeb_init();
    EXPECT_TRUE(dispatcher->isMultiTouchEnabled());
    EXPECT_EQ(SceneRunner::instance().getScheduler(), scheduler);
    EXPECT_EQ(count("playEffect", "nothing2play.wav"), 1);
    EXPECT_EQ(versionLines(), 1);

    dispatcher->dispatchCustomEvent(engine::Application::kEventBackground);
    EXPECT_TRUE(SceneRunner::instance().isPaused());
    EXPECT_EQ(count("pauseBackgroundMusic"), 1);
    dispatcher->dispatchCustomEvent(engine::Application::kEventForeground);
    EXPECT_FALSE(SceneRunner::instance().isPaused());
    EXPECT_EQ(count("resumeBackgroundMusic"), 1);
}

TEST_F(ZebInitRun, MakesAGLViewWhenTheHostHasNone) {
    HeadlessRunner runner;
    engine::RefPtr<engine::GLView> hostView(SceneRunner::instance().getGLView());
    SceneRunner::instance().setGLView(nullptr);
    zeb_init();
    ASSERT_NE(SceneRunner::instance().getGLView(), nullptr);
    EXPECT_EQ(SceneRunner::instance().getGLView()->getName(), "My Game");
    SceneRunner::instance().setGLView(hostView.get());
}

}  // namespace
