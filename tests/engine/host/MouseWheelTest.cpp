// The mouse wheel: delivery in the dispatch order with its stop, listeners of nodes off stage,
// queued turns among touches, and wheel lines in input scripts (and the size lines beside them).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/host/HostOptions.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::EventListenerMouse;
using Journal = std::vector<std::string>;

// Runs an empty scene in a headless runner and keeps a journal of the wheel turns listeners hear.
// Listeners are made here and registered by the tests, which pick the priority or node.
class MouseWheel : public testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        runner.runScene(scene);
    }
    engine::EventDispatcher* dispatcher() { return engine::SceneRunner::instance().getEventDispatcher(); }

    // The callback keeps its own copy of the name and writes the turn before it stops anything, so
    // a stopping listener still shows up in the journal.
    EventListenerMouse* listen(const std::string& name, bool stop = false) {
        EventListenerMouse* listener = EventListenerMouse::create();
        listener->onMouseScroll = [this, name, stop](float x, float y, engine::Event* event) {
            // The casts drop fractions to keep the entries short, so the tests that use this turn
            // the wheel by whole steps.
            journal.push_back(name + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
            if (stop) event->stopPropagation();
        };
        return listener;
    }

    engine::HeadlessRunner runner;
    engine::Scene* scene = nullptr;
    Journal journal;
};

TEST_F(MouseWheel, ReachesListenersInOrderUntilOneStopsIt) {
    engine::Node* front = engine::Node::create();
    engine::Node* away = engine::Node::create();  // never added
    scene->addChild(front);
    dispatcher()->addEventListenerWithFixedPriority(listen("late"), 5);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("front"), front);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("away"), away);
    dispatcher()->addEventListenerWithFixedPriority(listen("first"), -1);
    // A turn of zero on both axes is not delivered, so the journal starts with the next one.
    dispatcher()->dispatchMouseScrollEvent(0, 0);  // no turn at all
    dispatcher()->dispatchMouseScrollEvent(0, -2);
    // Fixed priority -1 comes before the node and 5 after it; the node outside the scene hears
    // nothing.
    EXPECT_EQ(journal, (Journal{"first 0,-2", "front 0,-2", "late 0,-2"}));

    journal.clear();
    // Sits on the same node as "front" but was added later, so "front" still hears the turn first
    // and only "late" is cut off.
    dispatcher()->addEventListenerWithSceneGraphPriority(listen("stopper", true), front);
    dispatcher()->dispatchMouseScrollEvent(1, 0);
    EXPECT_EQ(journal, (Journal{"first 1,0", "front 1,0", "stopper 1,0"}));
}

TEST_F(MouseWheel, QueuedTurnsKeepTheirPlaceAmongTouches) {
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        journal.push_back("touch");
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(touches, 1);
    dispatcher()->addEventListenerWithFixedPriority(listen("wheel"), 1);
    // Two opposite turns around a touch, so the journal shows which turn came before it and which
    // after.
    runner.scrollWheel(0, 1);
    runner.touchDown(0, 10, 10);
    runner.scrollWheel(0, -1);
    // Input given to the runner waits in its queue until a frame is stepped.
    EXPECT_TRUE(journal.empty());
    runner.stepFrames(1);
    EXPECT_EQ(journal, (Journal{"wheel 0,1", "touch", "wheel 0,-1"}));
}

// Each one-line script of `bad` is refused with its line named and the form it should have.
void expectRefused(std::initializer_list<const char*> bad, const char* form) {
    // One list and one message string serve the whole loop, as the parser takes both by reference.
    std::vector<engine::ScriptedTouch> events;
    std::string error;
    for (const char* script : bad) {
        EXPECT_FALSE(engine::parseTouchScript(script, events, error)) << script;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        EXPECT_NE(error.find(form), std::string::npos) << error;
    }
}

// A wheel line takes exactly two numbers, which may be negative or fractional. They arrive in the
// event's x and y, so "5 wheel 1.5 0" gives x 1.5.
TEST(InputScript, WheelLinesAndTheirErrors) {
    std::vector<engine::ScriptedTouch> events;
    std::string error;
    ASSERT_TRUE(engine::parseTouchScript("3 wheel 0 -1\n4 down 0 1 2\n5 wheel 1.5 0\n", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, engine::ScriptedTouch::Kind::Wheel);
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[0].y, -1);
    EXPECT_EQ(events[2].x, 1.5f);
    // Besides missing, extra and misplaced words, this covers numbers that parse but are unusable:
    // nan, and 1e99, which is beyond the range of a float.
    expectRefused({"1 wheel\n", "1 wheel 1\n", "1 wheel 1 2 3\n", "1 wheel nan 0\n", "x wheel 0 1\n", "1 wheel 0 1e99\n"},
                  "FRAME wheel DX DY");
}

// A size line carries width and height in the same x and y fields. Unlike wheel amounts, they must
// be whole and positive.
TEST(InputScript, SizeLinesAndTheirErrors) {
    std::vector<engine::ScriptedTouch> events;
    std::string error;
    ASSERT_TRUE(engine::parseTouchScript("3 size 540 1260\n4 down 0 1 2\n", events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, engine::ScriptedTouch::Kind::Size);
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[0].x, 540);
    EXPECT_EQ(events[0].y, 1260);
    // The first three have the wrong number of values; the rest have the right number but a zero,
    // a fraction, a height above what is accepted, or a negative width.
    expectRefused({"1 size\n", "1 size 540\n", "1 size 540 1260 1\n", "1 size 0 1260\n", "1 size 540.5 1260\n",
                   "1 size 540 99999\n", "1 size -5 10\n"},
                  "FRAME size W H");
}

}  // namespace
