// Keys: names, delivery order and its stops, listeners of nodes that are not running, keys in
// order with touches, and keys in input scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/HostOptions.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::EventListenerKeyboard;
using engine::KeyCode;
using engine::SceneRunner;
using Journal = std::vector<std::string>;

// Runs an empty scene in a headless runner and collects what listeners hear in one journal, so a
// test compares order and content in a single check. The runner must exist before the scene is run
// and the dispatcher is asked for.
class KeyTest : public testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        runner.runScene(scene);
    }
    engine::EventDispatcher* dispatcher() { return SceneRunner::instance().getEventDispatcher(); }

    // Makes a listener that notes key presses and releases under the given name but does not
    // register it; the test chooses its priority or node. With stop set it ends the delivery of
    // presses only, after noting them.
    EventListenerKeyboard* listen(const std::string& name, bool stop = false) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        // The name is captured by value, as the parameter is gone by the time a key arrives.
        listener->onKeyPressed = [this, name, stop](KeyCode key, engine::Event* event) {
            journal.push_back(name + " down " + engine::keyName(key));
            if (stop) event->stopPropagation();
        };
        listener->onKeyReleased = [this, name](KeyCode key, engine::Event*) {
            journal.push_back(name + " up " + engine::keyName(key));
        };
        return listener;
    }

    engine::HeadlessRunner runner;
    engine::Scene* scene = nullptr;
    Journal journal;
};

TEST(KeyNames, RoundTripAndUnknownNames) {
    for (const char* name : {"escape", "backspace", "enter", "space", "left", "right", "up", "down", "semicolon", "tab", "0", "7", "a", "m", "z"})
        EXPECT_EQ(engine::keyName(engine::keyFromName(name)), name);
    // Letter names are read without regard to case, though a key's own name is the small letter.
    EXPECT_EQ(engine::keyFromName("M"), KeyCode::M);
    // Digit keys have one-character names, so "10" is no key. Unknown names give None, and so does
    // the word "none" itself.
    for (const char* name : {"", "none", "esc", "10", "-", "F1"}) EXPECT_EQ(engine::keyFromName(name), KeyCode::None) << name;
    EXPECT_EQ(engine::keyForDigit(10), KeyCode::None);
    EXPECT_EQ(engine::keyForLetter('!'), KeyCode::None);
}

// The listeners are added out of order on purpose. Negative priorities come first, then nodes from
// the highest z order down, then positive priorities, so the expected order cannot come from the
// order of adding.
TEST_F(KeyTest, FixedPrioritiesThenNodesAndAStopEndsTheDelivery) {
    engine::Node* front = engine::Node::create();
    engine::Node* back = engine::Node::create();
    scene->addChild(back, 1);
    scene->addChild(front, 2);
    dispatcher()->addEventListenerWithFixedPriority(listen("late"), 5);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("back"), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("front"), front);
    dispatcher()->addEventListenerWithFixedPriority(listen("first"), -1);
    // Queues a press and a release; both are delivered within the one frame stepped next, the
    // press to all four listeners before the release.
    runner.pressKey(KeyCode::Space);
    runner.stepFrames(1);
    EXPECT_EQ(journal, (Journal{"first down space", "front down space", "back down space", "late down space",
                                "first up space", "front up space", "back up space", "late up space"}));

    journal.clear();
    // Priority -2 comes before the -1 of "first", so stopping here silences all the others.
    dispatcher()->addEventListenerWithFixedPriority(listen("stopper", true), -2);
    // Dispatching directly delivers at once, with no frame to step.
    dispatcher()->dispatchKeyboardEvent(KeyCode::M, true);
    EXPECT_EQ(journal, (Journal{"stopper down m"}));
}

TEST_F(KeyTest, NodesOffStageOrPausedHearNothingAndNoneIsDropped) {
    engine::Node* away = engine::Node::create();  // never added
    engine::Node* paused = engine::Node::create();
    scene->addChild(paused);
    paused->pause();
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("away"), away);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("paused"), paused);
    dispatcher()->addEventListenerWithFixedPriority(listen("app"), 1);
    // None is not a key and must not reach even the "app" listener, which hears the escape that
    // follows.
    dispatcher()->dispatchKeyboardEvent(KeyCode::None, true);
    dispatcher()->dispatchKeyboardEvent(KeyCode::Escape, true);
    EXPECT_EQ(journal, (Journal{"app down escape"}));
}

// The first listener removes the second while the same key is still on its way to it. The second
// must miss that key already, not only the next one. On the second key the removal is repeated and
// must change nothing.
TEST_F(KeyTest, AListenerRemovedDuringDeliveryHearsNothingMore) {
    EventListenerKeyboard* second = listen("second");
    EventListenerKeyboard* first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](KeyCode, engine::Event*) {
        journal.push_back("first");
        dispatcher()->removeEventListener(second);
    };
    dispatcher()->addEventListenerWithFixedPriority(first, 1);
    dispatcher()->addEventListenerWithFixedPriority(second, 2);
    dispatcher()->dispatchKeyboardEvent(KeyCode::A, true);
    dispatcher()->dispatchKeyboardEvent(KeyCode::A, true);
    EXPECT_EQ(journal, (Journal{"first", "first"}));
}

// Both listeners have the same priority, so the order in the journal can come only from the order
// in which the input was queued: key down, touch, key up.
TEST_F(KeyTest, QueuedKeysKeepTheirPlaceAmongTouches) {
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        journal.push_back("touch");
        // True claims the touch for this listener.
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(touches, 1);
    dispatcher()->addEventListenerWithFixedPriority(listen("keys"), 1);
    runner.keyDown(KeyCode::D);
    runner.touchDown(0, 10, 10);
    runner.keyUp(KeyCode::D);
    runner.stepFrames(1);
    EXPECT_EQ(journal, (Journal{"keys down d", "touch", "keys up d"}));
}

// A script line starts with its frame number, then the kind of input. A key line needs exactly one
// known key name after that.
TEST(InputScript, KeyLinesAndTheirErrors) {
    std::vector<engine::ScriptedTouch> events;
    std::string error;
    ASSERT_TRUE(engine::parseTouchScript("3 key escape\n4 down 0 1 2\n5 key M\n", events, error)) << error;
    // Fatal, because the checks below index the list.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, engine::ScriptedTouch::Kind::Key);
    EXPECT_EQ(events[0].key, KeyCode::Escape);
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[1].kind, engine::ScriptedTouch::Kind::Down);
    EXPECT_EQ(events[2].key, KeyCode::M);
    // In turn: no name, an unknown name, a word too many, and a frame that is no number. Each
    // message must give the line and the expected form.
    for (const char* bad : {"1 key\n", "1 key esc\n", "1 key space extra\n", "x key space\n"}) {
        EXPECT_FALSE(engine::parseTouchScript(bad, events, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        EXPECT_NE(error.find("FRAME key NAME"), std::string::npos) << error;
    }
}

}  // namespace
