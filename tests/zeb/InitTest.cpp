// Framework start-up: the capped scheduler, the version checks and zeb_init's one-time run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Version.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "support/FreshProcess.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::HeadlessRunner;
using engine::SceneRunner;
using engine::Size;
using engine::Vec2;

// The scheduler tests compare against this with EXPECT_EQ, so it has to be the very float the
// scheduler passes on, not merely a value close to 1/60.
constexpr float kOneSixtieth = 0.016666668f;

// ---- MyScheduler -----------------------------------------------------------------------------

TEST(MyScheduler, StepsLongerThanAFifthOfASecondAdvanceOneSixtieth) {
    struct Case {
        float dt;
        float seen;
    };
    // The limit is exclusive and the step is replaced, not clamped: 0.2 passes unchanged, while
    // 0.2001 becomes 1/60 rather than 0.2. A zero step stays zero.
    const Case cases[] = {{2.0f, kOneSixtieth}, {0.2f, 0.2f}, {0.2001f, kOneSixtieth}, {0.05f, 0.05f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        engine::RefPtr<MyScheduler> scheduler(MyScheduler::create());
        engine::Scene* target = engine::Scene::createWithSize(Size(1, 1));
        // No case expects -1, so a callback that never ran fails the comparisons below.
        float perFrame = -1;
        float timer = -1;
        // The same step is observed by two routes, a per-frame update and a timer with interval 0,
        // because both have to receive the capped value.
        scheduler->scheduleUpdate(target, 0, false, [&](float dt) { perFrame = dt; });
        scheduler->schedule([&](float dt) { timer = dt; }, target, 0, false, "every-frame");
        scheduler->update(c.dt);
        EXPECT_EQ(perFrame, c.seen) << "dt " << c.dt;
        EXPECT_EQ(timer, c.seen) << "dt " << c.dt;
        // The callbacks hold references to this iteration's locals, so they are removed before
        // those go out of scope.
        scheduler->unscheduleAllForTarget(target);
    }
}

TEST(MyScheduler, AStallMovesRunningActionsBy160thOfTheirWay) {
    HeadlessRunner runner;
    SceneRunner& scenes = SceneRunner::instance();
    MyScheduler* scheduler = MyScheduler::create();
    scenes.setScheduler(scheduler);
    engine::ActionManager* actions = scenes.getActionManager();
    // Actions move only when something calls the manager's update. Registering it on this
    // scheduler makes the capped step the one that drives them.
    scheduler->scheduleUpdate(actions, engine::Scheduler::kPrioritySystem, false,
                              [actions](float dt) { actions->update(dt); });

    engine::Scene* scene = engine::Scene::create();
    runner.runScene(scene);
    scene->runAction(engine::MoveBy::create(10.0f, Vec2(600, 0)));  // 60 units a second
    runner.stepFrames(1, 2.0f);
    EXPECT_NEAR(scene->getPositionX(), 1.0f, 1e-3f);  // 1/60 s, not two seconds
    // A step of exactly 0.2 s is not capped: 60 units a second for 0.2 s adds 12 to the 1 already
    // travelled, giving 13.
    runner.stepFrames(1, 0.2f);
    EXPECT_NEAR(scene->getPositionX(), 13.0f, 1e-3f);
}

// ---- Version checks --------------------------------------------------------------------------

TEST(ZebVersion, OnlyTheEngineBuiltForThisFrameworkMatches) {
    EXPECT_STREQ(engine::engineVersion(), "Blockgrin Engine 3.4 zeb V3.406");
    EXPECT_TRUE(zeb_engineVersionMatches(engine::engineVersion()));
    // The whole string has to match: a different release number, a different engine name and a
    // single trailing space are each refused, as are empty and null.
    for (const char* other : {"Blockgrin Engine 3.4 zeb V3.405", "Other Engine 3.4 zeb V3.406",
                              "Blockgrin Engine 3.4 zeb V3.406 ", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(zeb_engineVersionMatches(other)) << (other ? other : "null");
    }
}

TEST(ZebVersion, ACallerBuiltForAnotherReleaseStopsTheApp) {
    HeadlessRunner runner;
    // Recorded message boxes outlive a test, and this one has no fixture to reset them, so it
    // clears them before and after.
    zeb_osClearRecordedMsgBoxes();
    zeb_checkVersion(3, 406);
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
    EXPECT_FALSE(SceneRunner::instance().isEndRequested());

    zeb_checkVersion(3, 405);
    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].title, zeb_utf8ToWchar("头文件和库文件不匹配"));
    // The text names the library's own version first, then the version the caller passed in.
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, zeb_utf8ToWchar("头文件和库文件不匹配；库 = v3.406, 头文件 = v3.405"));
    EXPECT_TRUE(SceneRunner::instance().isEndRequested());
    zeb_osClearRecordedMsgBoxes();
}

// ---- zeb_init --------------------------------------------------------------------------------

// Each test makes the runner of the screen it needs.
class ZebInitRun : public test_state::FreshProcess {
protected:
    // Without a frame size the base makes no runner and runner() throws. A runner local to the
    // test body is destroyed before TearDown resets the globals.
    ZebInitRun() : FreshProcess(std::nullopt) {}
    void SetUp() override {
        FreshProcess::SetUp();
        // Set after the base SetUp, whose reset removes any log hook. The hook captures this
        // fixture, and the reset in TearDown drops it while the fixture still exists.
        zeb_osSetLogHook([this](const std::string& line) { log_.push_back(line); });
    }

    // An empty file name counts the calls to what for every file. The recorder is cleared by the
    // base SetUp, so counts start at zero in each test.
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
    // Switched on first so that finding it off afterwards shows zeb_init did it.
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
    // The base SetUp put the default back to RGBA8888, so this value comes from zeb_init.
    EXPECT_EQ(engine::Texture2D::getDefaultPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);
    // The 1080 x 1920 frame is the 720 x 1280 design scaled by 1.5 on both axes, so nothing is
    // cropped.
    EXPECT_EQ(zeb_dsSize(), Size(720, 1280));
    EXPECT_EQ(runner.glView()->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder);
    // The resource scan marked the loose pictures of the resource list.
    EXPECT_EQ(zeb_gateGetPlistForPng1("nothing2play.wav"), "");
    EXPECT_EQ(zeb_gateGetPlistForPng1("circle_01.png"), ZEB_GATE_PHYSICAL_FILE);

    auto* scheduler = dynamic_cast<MyScheduler*>(SceneRunner::instance().getScheduler());
    ASSERT_NE(scheduler, nullptr);
    // The replacement scheduler has to carry the action manager, or running actions would stand
    // still.
    EXPECT_TRUE(scheduler->isUpdateScheduled(SceneRunner::instance().getActionManager()));

    // A second run changes nothing: no second sound, log line, scheduler or hook.
    dispatcher->setMultiTouchEnabled(true);
    // Multi-touch was switched on again just before; a repeated run of the start-up work would
    // switch it off.
    zeb_init();
    EXPECT_TRUE(dispatcher->isMultiTouchEnabled());
    EXPECT_EQ(SceneRunner::instance().getScheduler(), scheduler);
    EXPECT_EQ(count("playEffect", "nothing2play.wav"), 1);
    EXPECT_EQ(versionLines(), 1);

    // Sending the events by hand exercises the listeners zeb_init added. Counts of exactly one
    // also show that the second zeb_init call added no duplicates.
    dispatcher->dispatchCustomEvent(engine::Application::kEventBackground);
    EXPECT_TRUE(SceneRunner::instance().isPaused());
    EXPECT_EQ(count("pauseBackgroundMusic"), 1);
    dispatcher->dispatchCustomEvent(engine::Application::kEventForeground);
    EXPECT_FALSE(SceneRunner::instance().isPaused());
    EXPECT_EQ(count("resumeBackgroundMusic"), 1);
}

TEST_F(ZebInitRun, MakesAGLViewWhenTheHostHasNone) {
    HeadlessRunner runner;
    // This reference keeps the runner's view alive while the scene runner has none.
    engine::RefPtr<engine::GLView> hostView(SceneRunner::instance().getGLView());
    SceneRunner::instance().setGLView(nullptr);
    zeb_init();
    ASSERT_NE(SceneRunner::instance().getGLView(), nullptr);
    EXPECT_EQ(SceneRunner::instance().getGLView()->getName(), "My Game");
    // The process reset leaves the GL view alone, so the test itself restores the runner's view
    // before the runner is destroyed.
    SceneRunner::instance().setGLView(hostView.get());
}

}  // namespace
