/*
 * Checks how the one Application object comes into being and in what order its lifecycle calls
 * reach the game. JournalApp and the event listeners write into one journal owned by the fixture,
 * so a single comparison fixes the order between a callback and its event. Stopping and restarting
 * the frames is checked as well, by stepping the runner and reading the frame counter of
 * SceneRunner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Application.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"

namespace {

using engine::Application;
using engine::SceneRunner;

// An application that stops and restarts the frame loop, as the game's does, and records its
// callbacks into a journal shared with event listeners.
class JournalApp : public Application {
public:
    explicit JournalApp(std::vector<std::string>* journal) : journal_(journal) {}
    bool applicationDidFinishLaunching() override {
        journal_->push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override {
        SceneRunner::instance().stopAnimation();
        journal_->push_back("background");
    }
    void applicationWillEnterForeground() override {
        SceneRunner::instance().startAnimation();
        journal_->push_back("foreground");
    }

private:
    std::vector<std::string>* journal_;
};

class ApplicationTest : public testing::Test {
protected:
    // The factory lambda captures locals of the test by reference, and those are gone by now, so
    // it must not stay installed for the next test.
    void TearDown() override { engine::setApplicationFactory(nullptr); }
    std::vector<std::string> journal;
    engine::HeadlessRunner runner;
};

TEST_F(ApplicationTest, FactoryMakesTheOneApplicationOnce) {
    int made = 0;
    JournalApp* app = nullptr;
    engine::setApplicationFactory([&]() -> Application* {
        ++made;
        app = new JournalApp(&journal);
        return app;
    });
    EXPECT_EQ(Application::instance(), app);
    EXPECT_NE(app, nullptr);
    EXPECT_EQ(Application::instance(), app);
    EXPECT_EQ(made, 1);

    EXPECT_TRUE(app->launch());
    EXPECT_TRUE(app->launch());  // a second launch does not run the app's launch again
    EXPECT_EQ(journal, (std::vector<std::string>{"launch"}));
    EXPECT_TRUE(app->isLaunched());
    // The test owns the application it made. Deleting it has to clear the instance, and the next
    // call returns null instead of running the factory again.
    delete app;
    EXPECT_EQ(Application::instance(), nullptr);
    EXPECT_EQ(made, 1);  // the factory is used once
}

TEST_F(ApplicationTest, LifecycleCallbacksAreFollowedByTheirCustomEvents) {
    JournalApp app(&journal);
    auto* dispatcher = SceneRunner::instance().getEventDispatcher();
    dispatcher->addCustomEventListener("event_come_to_background", [&](engine::EventCustom*) {
        // Reading the loop's state inside the listener shows which came first: "off" means the
        // app's callback had already stopped the frames.
        journal.push_back(std::string("event background, frames ") + (SceneRunner::instance().isAnimating() ? "on" : "off"));
    });
    dispatcher->addCustomEventListener("event_come_to_foreground", [&](engine::EventCustom*) {
        journal.push_back(std::string("event foreground, frames ") + (SceneRunner::instance().isAnimating() ? "on" : "off"));
    });
    app.enterBackground();
    // Five steps while stopped add nothing and the one after the restart adds exactly one, so
    // missed frames are not made up.
    unsigned long long frames = SceneRunner::instance().getFrameCount();
    runner.stepFrames(5);
    EXPECT_EQ(SceneRunner::instance().getFrameCount(), frames);  // the frame loop is stopped
    app.enterForeground();
    runner.stepFrames(1);
    EXPECT_EQ(SceneRunner::instance().getFrameCount(), frames + 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"background", "event background, frames off", "foreground",
                                                 "event foreground, frames on"}));
}

TEST_F(ApplicationTest, ASecondApplicationObjectDoesNotReplaceTheFirst) {
    JournalApp first(&journal);
    {
        // This object dies at the end of the block, and its destruction must leave the first one
        // registered.
        JournalApp second(&journal);
        EXPECT_EQ(Application::instance(), &first);
    }
    EXPECT_EQ(Application::instance(), &first);
}

}  // namespace
