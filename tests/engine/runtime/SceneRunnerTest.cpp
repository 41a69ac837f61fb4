/*
 * Checks the frame loop of SceneRunner: when scenes switch, which life cycle calls they get and in
 * what order, and what runs inside a frame. A change of the running scene takes effect as a frame
 * ends, so the tests ask for it, step the HeadlessRunner and compare what the JournalScene objects
 * wrote. The later tests cover transitions, frame and purge hooks, a replaced scheduler and what
 * the end of the runner lets go of.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace {

using engine::HeadlessRunner;
using engine::Scene;
using engine::SceneRunner;

// Records the life cycle of named scenes into one shared journal.
class JournalScene : public Scene {
public:
    // The pool holds the only reference to the new scene, so it has to be handed to the runner, or
    // to a transition, before the next frame ends.
    static JournalScene* create(std::string name, std::vector<std::string>* journal) {
        auto* scene = new JournalScene(std::move(name), journal);
        scene->init();
        scene->autorelease();
        return scene;
    }
    // Here and in the overrides below the base class goes first, so an entry means that Scene's
    // own part of the step is done.
    void onEnter() override {
        Scene::onEnter();
        journal_->push_back(name_ + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        journal_->push_back(name_ + ".entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        journal_->push_back(name_ + ".leaving");
    }
    void onExit() override {
        Scene::onExit();
        journal_->push_back(name_ + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        journal_->push_back(name_ + ".cleanup");
    }

private:
    JournalScene(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    std::string name_;
    std::vector<std::string>* journal_;
};

class SceneRunnerTest : public testing::Test {
protected:
    JournalScene* scene(const char* name) { return JournalScene::create(name, &journal); }
    // Hands over the entries and leaves the journal empty, so each comparison covers only what
    // happened since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    // Declared first so that it outlives the scenes the runner's reset exits.
    std::vector<std::string> journal;
    HeadlessRunner runner{engine::Size(720, 1280)};
    SceneRunner& scenes = SceneRunner::instance();
};

using Journal = std::vector<std::string>;

TEST_F(SceneRunnerTest, SwitchesHappenAtTheEndOfTheFrame) {
    JournalScene* a = scene("A");
    scenes.runWithScene(a);
    EXPECT_EQ(scenes.getRunningScene(), nullptr);
    EXPECT_EQ(scenes.getNextScene(), a);
    runner.stepFrames(1);
    EXPECT_EQ(scenes.getRunningScene(), a);
    EXPECT_EQ(scenes.getNextScene(), nullptr);
    EXPECT_EQ(take(), (Journal{"A.enter", "A.entered"}));
}

TEST_F(SceneRunnerTest, ReplaceExitsAndCleansUpTheOldScene) {
    runner.runScene(scene("A"));
    take();
    scenes.replaceScene(scene("B"));
    // The flag tells whether the outgoing scene gets a cleanup at the switch: set by a replace,
    // clear after a push, where the old scene is still needed.
    EXPECT_TRUE(scenes.isSendCleanupToScene());
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"A.leaving", "A.exit", "A.cleanup", "B.enter", "B.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 1u);
}

TEST_F(SceneRunnerTest, PushKeepsTheCoveredSceneAndPopBringsItBack) {
    runner.runScene(scene("A"));
    take();
    scenes.pushScene(scene("B"));
    EXPECT_FALSE(scenes.isSendCleanupToScene());
    runner.stepFrames(1);
    // A has no cleanup here because it stays on the stack under B.
    EXPECT_EQ(take(), (Journal{"A.leaving", "A.exit", "B.enter", "B.entered"}));
    scenes.popScene();
    runner.stepFrames(1);
    // B is off the stack for good and is cleaned up, while the same A object enters a second time.
    EXPECT_EQ(take(), (Journal{"B.leaving", "B.exit", "B.cleanup", "A.enter", "A.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 1u);
}

TEST_F(SceneRunnerTest, PopToLevelBounds) {
    runner.runScene(scene("A"));
    scenes.pushScene(scene("B"));
    runner.stepFrames(1);
    scenes.pushScene(scene("C"));
    runner.stepFrames(1);
    take();

    scenes.popToSceneStackLevel(3);  // at the stack size: nothing
    scenes.popToSceneStackLevel(7);
    scenes.popToSceneStackLevel(-1);  // refused
    EXPECT_EQ(scenes.getSceneStack().size(), 3u);
    EXPECT_EQ(scenes.getNextScene(), nullptr);

    scenes.popToSceneStackLevel(1);  // covered B goes at once, running C after the frame
    EXPECT_EQ(take(), (Journal{"B.cleanup"}));
    // The pending scene is A, the bottom of the stack; C goes on running until the frame ends.
    EXPECT_EQ(scenes.getNextScene(), scenes.getSceneStack().front());
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"C.leaving", "C.exit", "C.cleanup", "A.enter", "A.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 1u);

    scenes.popToSceneStackLevel(0);  // ends the runner
    runner.stepFrames(1);
    EXPECT_TRUE(scenes.hasEnded());
    EXPECT_EQ(scenes.getRunningScene(), nullptr);
    EXPECT_EQ(take(), (Journal{"A.leaving", "A.exit", "A.cleanup"}));
}

TEST_F(SceneRunnerTest, PoppingTheLastSceneEnds) {
    runner.runScene(scene("A"));
    // With nothing left underneath to return to, the pop ends the runner.
    scenes.popScene();
    runner.stepFrames(1);
    EXPECT_TRUE(scenes.hasEnded());
    runner.stepFrames(3);
    // One frame showed A and one carried out the end; the three steps after that count for
    // nothing.
    EXPECT_EQ(scenes.getFrameCount(), 2u);  // no frames after the end
}

TEST_F(SceneRunnerTest, AutoreleasedObjectNobodyRetainedIsGoneAfterItsFrame) {
    runner.runScene(scene("A"));
    auto before = engine::Ref::liveCount();
    // Nobody retains this scene, so the pointer is dangling after the step below and only the
    // object count may be looked at.
    engine::Scene* loose = Scene::create();
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    (void)loose;
    runner.stepFrames(1);
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace

namespace {

TEST_F(SceneRunnerTest, ReplaceThroughATransitionEntersFirstAndExitsAtTheEnd) {
    JournalScene* a = scene("A");
    runner.runScene(a);
    take();
    JournalScene* b = scene("B");
    auto* transition = engine::TransitionScene::create(0.5f, b);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getOutScene(), a);
    scenes.replaceScene(transition);
    runner.stepFrames(1);
    EXPECT_EQ(scenes.getRunningScene(), transition);
    // The transition itself is the running scene now. B enters at its start, while A has only been
    // told that it is leaving, since both are still shown.
    EXPECT_EQ(take(), (Journal{"A.leaving", "B.enter"}));
    // Events are off while the transition runs and come back on once B has taken over.
    EXPECT_FALSE(scenes.getEventDispatcher()->isEnabled());

    runner.stepFrames(31);  // 0.5 s and the switch frame
    EXPECT_EQ(scenes.getRunningScene(), b);
    // A gets its cleanup last, with the switch from the transition to B, because this was a
    // replace.
    EXPECT_EQ(take(), (Journal{"A.exit", "B.entered", "A.cleanup"}));
    EXPECT_TRUE(scenes.getEventDispatcher()->isEnabled());
    // B has taken the place of the transition, which leaves no entry of its own.
    EXPECT_EQ(scenes.getSceneStack(), (std::vector<Scene*>{b}));
}

TEST_F(SceneRunnerTest, PushThroughATransitionKeepsTheCoveredScenesWork) {
    JournalScene* a = scene("A");
    runner.runScene(a);
    take();
    scenes.pushScene(engine::TransitionScene::create(0.1f, scene("B")));
    // At 60 frames a second 0.1 s is 6 frames, so 10 leave room for the switches at both ends.
    runner.stepFrames(10);
    // Unlike the replace above there is no cleanup for A: it is covered, not dropped.
    EXPECT_EQ(take(), (Journal{"A.leaving", "B.enter", "A.exit", "B.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 2u);
    scenes.popScene();
    runner.stepFrames(1);
    EXPECT_EQ(scenes.getRunningScene(), a);
}

TEST_F(SceneRunnerTest, PopToLevelThroughATransitionLeavesTheTopSceneAtItsEnd) {
    JournalScene* root = scene("R");
    runner.runScene(root);
    scenes.pushScene(scene("A"));
    runner.stepFrames(1);
    take();
    // The way a pop with a mirrored transition is made: the transition is built on the target,
    // the stack popped, the pending switch dropped and the top replaced by the transition.
    auto* transition = engine::TransitionScene::create(0.1f, root);
    scenes.popToSceneStackLevel(1);
    scenes.setNextScene(nullptr);
    scenes.replaceScene(transition);
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"A.leaving", "R.enter"}));
    runner.stepFrames(10);
    EXPECT_EQ(scenes.getRunningScene(), root);
    // A is cleaned up even though the pop had taken it off the stack before the transition began.
    EXPECT_EQ(take(), (Journal{"A.exit", "R.entered", "A.cleanup"}));
    EXPECT_EQ(scenes.getSceneStack(), (std::vector<Scene*>{root}));
}

TEST_F(SceneRunnerTest, ATransitionToTheRunningSceneIsRefused) {
    JournalScene* a = scene("A");
    runner.runScene(a);
    // Both refusals give null and not a transition that does nothing, so a caller has to check the
    // result before passing it to replaceScene.
    EXPECT_EQ(engine::TransitionScene::create(0.5f, a), nullptr);
    EXPECT_EQ(engine::TransitionScene::create(0.5f, nullptr), nullptr);
}

// No scene is run in this test: hooks, the scheduler and the notification node get their turn in a
// frame without one.
TEST_F(SceneRunnerTest, FrameOrderHooksSchedulerVisitPoolSwitch) {
    std::vector<std::string> order;
    int hook = scenes.addFrameHook([&] { order.push_back("hook"); });
    engine::RefPtr<engine::Node> target(engine::Node::create());
    scenes.getScheduler()->schedule([&](float) { order.push_back("scheduler"); }, target.get(), 0,
                                    engine::Scheduler::kRepeatForever, 0, false, "probe");
    // Its draw call marks the point in the frame where the notification node is drawn.
    struct Probe : engine::Node {
        std::vector<std::string>* order;
        void draw(engine::Renderer*, const engine::AffineTransform&, std::uint32_t) override { order->push_back("notify"); }
    };
    auto* probe = new Probe();
    probe->order = &order;
    scenes.setNotificationNode(probe);
    // The runner keeps its own reference to the node, so the one from new is given up here.
    probe->release();
    runner.stepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "scheduler", "notify", "hook", "scheduler", "notify"}));

    order.clear();
    scenes.removeFrameHook(hook);
    scenes.pause();
    runner.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"notify"}));  // paused: no scheduler, still drawn
    scenes.resume();
    // Stopping goes further than pausing: a paused runner still draws, a stopped one does not even
    // do that.
    scenes.stopAnimation();
    order.clear();
    runner.stepFrames(3);
    EXPECT_TRUE(order.empty());  // the frame loop is stopped
    scenes.startAnimation();
    runner.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"scheduler", "notify"}));
}

TEST_F(SceneRunnerTest, HooksAddedOrRemovedWhileHooksRunAreSafe) {
    int first = 0, second = 0;
    int secondId = 0;
    // The first hook registers the second while the runner is going through its hooks, the case
    // where a list changed under its own loop would break.
    int firstId = scenes.addFrameHook([&] {
        ++first;
        // The id doubles as a guard: without the check each further frame would add one more hook.
        if (!secondId) secondId = scenes.addFrameHook([&] { ++second; });
    });
    runner.stepFrames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // added during the pass: from the next frame on
    runner.stepFrames(1);
    EXPECT_EQ(second, 1);
    scenes.removeFrameHook(firstId);
    scenes.removeFrameHook(secondId);
    runner.stepFrames(1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(SceneRunnerTest, PurgeRunsEveryRegisteredHookAndSettingsKeepTheirValues) {
    int purged = 0;
    scenes.addPurgeHook([&] { ++purged; });
    scenes.purgeCachedData();
    EXPECT_EQ(purged, 1);
    scenes.setAnimationInterval(1.0 / 30);
    // A negative interval is refused and the 1/30 set before it stays.
    scenes.setAnimationInterval(-1);
    EXPECT_DOUBLE_EQ(scenes.getAnimationInterval(), 1.0 / 30);
    scenes.setDisplayStats(true);
    EXPECT_TRUE(scenes.isDisplayStats());
}

TEST_F(SceneRunnerTest, SceneLeftHooksRunOnceInTheFrameAfterEachSwitchWithTheOldSceneGone) {
    // Hooks stay for the process: this one reads only statics.
    static int calls = 0;
    static std::int64_t liveAtCall = -1;
    // A static is initialised once per process, so the hook is added a single time even if the
    // test is repeated. The lambda uses this only while it is being called, and the hook itself
    // captures nothing from the fixture.
    static const bool added = [this] {
        scenes.addSceneLeftHook([] {
            ++calls;
            liveAtCall = engine::Ref::liveCount();
        });
        return true;
    }();
    ASSERT_TRUE(added);
    runner.runScene(scene("A"));  // switched at the end of its frame
    // Drops whatever was counted up to here. The switch to A came at the end of the frame just
    // run, so its hook call is still due and falls into the next step.
    calls = 0;
    runner.stepFrames(1);
    EXPECT_EQ(calls, 1);
    runner.stepFrames(3);
    EXPECT_EQ(calls, 1) << "once per switch";

    scenes.replaceScene(scene("B"));
    runner.stepFrames(1);  // the switch
    EXPECT_EQ(calls, 1);
    runner.stepFrames(1);
    EXPECT_EQ(calls, 2);
    runner.stepFrames(2);
    // The count taken inside the hook equals the count two frames later, so nothing was left to be
    // freed after the hook ran.
    EXPECT_EQ(liveAtCall, engine::Ref::liveCount()) << "the old scene and what it let go of were gone already";
}

TEST_F(SceneRunnerTest, AReplacedSchedulerDrivesTheFrame) {
    struct CappedScheduler : engine::Scheduler {
        // A step longer than 0.2 s is treated as one ordinary frame of 1/60 s, so a long stall
        // does not make everything jump.
        void update(float dt) override { Scheduler::update(dt > 0.2f ? 1.0f / 60 : dt); }
    };
    runner.runScene(scene("A"));
    auto* capped = new CappedScheduler();
    // The pool's reference goes with the frame, and from then on the scheduler lives by the one
    // the runner took in setScheduler.
    capped->autorelease();
    scenes.setScheduler(capped);
    float seen = 0;
    engine::RefPtr<engine::Node> target(engine::Node::create());
    capped->scheduleUpdate(target.get(), 0, false, [&](float dt) { seen = dt; });
    // Nodes made from now on use the new scheduler, and their actions advance with it.
    engine::Node* node = engine::Node::create();
    EXPECT_EQ(node->getScheduler(), capped);
    scenes.getRunningScene()->addChild(node);
    node->runAction(engine::MoveBy::create(1.0f, {60, 0}));
    // The step of 2 s reaches the scheduler as 1/60 s, so the move of 60 units in one second
    // advances by 60 / 60 = 1 unit.
    runner.stepFrames(1, 2.0f);
    EXPECT_FLOAT_EQ(seen, 1.0f / 60);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3);
}

}  // namespace

namespace {

TEST_F(SceneRunnerTest, TheEndDropsTheNotificationNodeAndEveryScheduledCallback) {
    runner.runScene(scene("A"));
    // Reports its own destruction through a flag owned by the test, which can still be read when
    // the node is gone.
    struct Watched : engine::Node {
        bool* gone;
        ~Watched() override { *gone = true; }
    };
    bool nodeGone = false, holderGone = false;
    auto* node = new Watched();
    node->gone = &nodeGone;
    scenes.setNotificationNode(node);
    node->release();
    // The node counts as running as soon as it is set, without being the child of a scene.
    EXPECT_TRUE(node->isRunning());
    // A callback that holds an object until the scheduler lets it go.
    auto* held = new Watched();
    held->gone = &holderGone;
    // The target is kept alive by the test, so the callback can only go because the scheduler
    // drops it, not because its target died.
    engine::RefPtr<engine::Node> key(engine::Node::create());
    // The captured RefPtr becomes the last owner of the object once the test releases its own
    // reference, so holderGone turns true exactly when the callback is destroyed.
    scenes.getScheduler()->schedule([holder = engine::RefPtr<Watched>(held)](float) {}, key.get(), 1, true, "keep");
    held->release();

    // This only asks for the end: the node is still there afterwards, and the next frame does the
    // letting go.
    scenes.end();
    EXPECT_FALSE(nodeGone);
    runner.stepFrames(1);
    EXPECT_TRUE(scenes.hasEnded());
    EXPECT_TRUE(nodeGone);
    EXPECT_TRUE(holderGone);
    EXPECT_EQ(scenes.getNotificationNode(), nullptr);
}

}  // namespace
