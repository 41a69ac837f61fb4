/*
 * Checks when scenes are switched and in which order their life-cycle calls come, without a
 * window. Each JournalScene adds its name and the call to a journal that the fixture owns. A test
 * asks the runner for a switch, steps a frame so that it takes place, and compares the journal
 * through take(), which also empties it for the next comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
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
    // The autorelease pool holds the new scene, so a caller does not delete it, but must hand it
    // to the runner before stepping a frame if it is to live on.
    static JournalScene* create(std::string name, std::vector<std::string>* journal) {
        auto* scene = new JournalScene(std::move(name), journal);
        scene->init();
        scene->autorelease();
        return scene;
    }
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
    // Comes only when a scene leaves for good; a scene covered by a push exits without it.
    void cleanup() override {
        Scene::cleanup();
        journal_->push_back(name_ + ".cleanup");
    }

private:
    JournalScene(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    std::string name_;
    // Not owned; it has to outlive every call the scene may still receive.
    std::vector<std::string>* journal_;
};

class SceneRunnerTest : public testing::Test {
protected:
    JournalScene* scene(const char* name) { return JournalScene::create(name, &journal); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    HeadlessRunner runner{engine::Size(720, 1280)};
    SceneRunner& scenes = SceneRunner::instance();
    std::vector<std::string> journal;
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
    // Drops A's own entering lines, so the next comparison starts at the replacement.
    take();
    scenes.replaceScene(scene("B"));
    EXPECT_TRUE(scenes.isSendCleanupToScene());
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"A.leaving", "A.exit", "A.cleanup", "B.enter", "B.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 1u);
}

TEST_F(SceneRunnerTest, PushKeepsTheCoveredSceneAndPopBringsItBack) {
    runner.runScene(scene("A"));
    take();
    scenes.pushScene(scene("B"));
    // A stays on the stack and will come back, so it must not be cleaned up on leaving.
    EXPECT_FALSE(scenes.isSendCleanupToScene());
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"A.leaving", "A.exit", "B.enter", "B.entered"}));
    scenes.popScene();
    runner.stepFrames(1);
    EXPECT_EQ(take(), (Journal{"B.leaving", "B.exit", "B.cleanup", "A.enter", "A.entered"}));
    EXPECT_EQ(scenes.getSceneStack().size(), 1u);
}

TEST_F(SceneRunnerTest, PopToLevelBounds) {
    runner.runScene(scene("A"));
    scenes.pushScene(scene("B"));
    // The frame between the two pushes lets B really run, and so exit, before C covers it.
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
    // B left the screen when C was pushed, so cleanup is the one call it still lacks; leaving and
    // exit are not repeated.
    EXPECT_EQ(take(), (Journal{"B.cleanup"}));
    // The level is the number of scenes that remain: 1 keeps just the bottom one, A.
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
    scenes.popScene();
    runner.stepFrames(1);
    EXPECT_TRUE(scenes.hasEnded());
    runner.stepFrames(3);
    // The first frame comes from runScene and the second from the step that ends the runner; the
    // three steps after it add nothing.
    EXPECT_EQ(scenes.getFrameCount(), 2u);  // no frames after the end
}

TEST_F(SceneRunnerTest, AutoreleasedObjectNobodyRetainedIsGoneAfterItsFrame) {
    runner.runScene(scene("A"));
    // Taken once A is running, so the difference below comes from the loose scene alone.
    auto before = engine::Ref::liveCount();
    engine::Scene* loose = Scene::create();
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    (void)loose;
    // The pool, its sole holder, is drained with the frame, which brings the count back to where
    // it was.
    runner.stepFrames(1);
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace
