/*
 * Feeds synthetic touches to a headless runner and checks which listeners the event dispatcher
 * calls, and in what order. Touches are queued by touchDown, touchMove and touchUp and delivered
 * by flushTouches or a stepped frame. Most tests put overlapping squares in the scene, attach
 * listeners that write to a shared journal, drag a finger and compare the journal. The rest cover
 * batches of several touches, changes made during dispatch, and custom events sent by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Event;
using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::SceneRunner;
using engine::Size;
using engine::Touch;
using engine::Vec2;
using Journal = std::vector<std::string>;

// A 720 x 1280 frame showing a 720 x 1280 design: view y = 1280 - design y.
class TouchTest : public testing::Test {
protected:
    void SetUp() override {
        runner.setDesignResolution(720, 1280);
        scene = engine::Scene::create();
        runner.runScene(scene);
    }

    // A 200 x 200 node at (100, 100)-(300, 300) in design space.
    Node* square(int z) {
        Node* node = Node::create();
        node->setContentSize({200, 200});
        node->setPosition(100, 100);
        scene->addChild(node, z);
        return node;
    }

    // A one-by-one listener on `node` that claims touches inside it when `claims` is true.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, node, name, claims](Touch* touch, Event*) {
            // Written before the claim is decided, so a listener that refuses the touch still
            // leaves its "began" in the journal.
            journal.push_back(name + ".began");
            // The test is made in the node's own space. A touch at design (200, 200) on a square
            // placed at (100, 100) becomes (100, 100), which is inside the 0 to 200 range.
            Vec2 p = node->convertTouchToNodeSpace(touch);
            return claims && p.x >= 0 && p.y >= 0 && p.x <= 200 && p.y <= 200;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + ".ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + ".cancelled"); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    void drag(int id) {
        runner.touchDown(id, 200, 1080);  // design (200, 200): inside both squares
        // Queued together with the touch down, so one flush delivers both. The move goes to design
        // (210, 210), still inside the squares. A listener that claims the touch sees began, moved
        // and ended, in that order.
        runner.touchMove(id, 210, 1070);
        runner.flushTouches();
        runner.touchUp(id, 210, 1070);
        runner.flushTouches();
    }

    // Hands over the entries and leaves the journal empty, so each drag can be compared on its
    // own.
    Journal take() {
        Journal out;
        out.swap(journal);
        return out;
    }

    // Declared first so that it outlives the listeners the runner's reset cancels.
    Journal journal;
    // Members are initialised in declaration order, so the runner exists before the dispatcher
    // below is fetched from the SceneRunner.
    engine::HeadlessRunner runner{Size(720, 1280)};
    engine::EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    engine::Scene* scene = nullptr;
};

TEST_F(TouchTest, LocationsKeepViewPixelsAndConvertToDesignUnits) {
    runner.setDesignResolution(360, 640, engine::ResolutionPolicy::NoBorder);  // two pixels per unit
    Vec2 start, previous, now, delta;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        start = touch->getStartLocation();
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, Event*) {
        previous = touch->getPreviousLocationInView();
        now = touch->getLocation();
        delta = touch->getDelta();
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // At two pixels per unit, view (100, 1200) is design (50, (1280 - 1200) / 2) = (50, 40). The
    // move to (120, 1180) gives (60, 50). The view's y falls by 20 pixels while the design's y
    // rises by 10, so the delta is (10, 10).
    runner.touchDown(3, 100, 1200);
    runner.touchMove(3, 120, 1180);
    runner.flushTouches();
    EXPECT_EQ(start, Vec2(50, 40));
    EXPECT_EQ(previous, Vec2(100, 1200));
    EXPECT_EQ(now, Vec2(60, 50));
    EXPECT_EQ(delta, Vec2(10, 10));
}

// One combination of answers from two overlapping squares, with the journal that a single drag
// should leave. The back listener's swallow flag is not varied, since no other listener sits
// behind it.
struct ClaimCase {
    const char* name;
    bool frontClaims, frontSwallows, backClaims;
    Journal expected;
};

class TouchClaims : public TouchTest, public testing::WithParamInterface<ClaimCase> {};

TEST_P(TouchClaims, FrontMostNodeDecidesFirst) {
    const ClaimCase& c = GetParam();
    Node* back = square(0);
    Node* front = square(1);
    // The back square is registered first, so a front-first result comes from the z order and not
    // from the order of registration.
    listen(back, "back", c.backClaims, true);
    listen(front, "front", c.frontClaims, c.frontSwallows);
    drag(1);
    EXPECT_EQ(take(), c.expected);
}

// Swallowing counts only for a claimed touch: in RefusedByTheFront the front has its swallow flag
// set, yet the back still gets the touch. Moves and ends go just to listeners that claimed the
// touch, so ClaimedByNobody stops after the two begins. The case names become part of the test
// names, for which googletest accepts letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchClaims,
    testing::Values(
        ClaimCase{"SwallowedByTheFront", true, true, true, {"front.began", "front.moved", "front.ended"}},
        ClaimCase{"SharedWhenNotSwallowed", true, false, true,
                  {"front.began", "back.began", "front.moved", "back.moved", "front.ended", "back.ended"}},
        ClaimCase{"RefusedByTheFront", false, true, true, {"front.began", "back.began", "back.moved", "back.ended"}},
        ClaimCase{"ClaimedByNobody", false, true, false, {"front.began", "back.began"}}),
    [](const testing::TestParamInfo<ClaimCase>& info) { return info.param.name; });

TEST_F(TouchTest, ZOrderGlobalZAndFixedPrioritiesSetTheOrder) {
    Node* a = square(0);
    Node* b = square(1);
    // The listeners in this test all refuse the touch, so nothing is swallowed and each drag lists
    // the whole order as a row of begins.
    listen(a, "a", false, false);
    listen(b, "b", false, false);
    auto* early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("fixed-1.began");
        return false;
    };
    // Negative fixed priorities come before the listeners attached to nodes, positive ones after
    // them, whatever the z order of the nodes.
    dispatcher->addEventListenerWithFixedPriority(early, -1);
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("fixed+1.began");
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(late, 1);

    drag(1);
    EXPECT_EQ(take(), (Journal{"fixed-1.began", "b.began", "a.began", "fixed+1.began"}));
    // The order was already used by the first drag, so the dispatcher has to notice the change and
    // sort again.
    b->setLocalZOrder(-1);  // now behind a
    drag(1);
    EXPECT_EQ(take(), (Journal{"fixed-1.began", "a.began", "b.began", "fixed+1.began"}));
    // Global z outranks local z: b still has local z -1, behind a, but is asked first.
    b->setGlobalZOrder(5);  // drawn after everything again
    drag(1);
    EXPECT_EQ(take(), (Journal{"fixed-1.began", "b.began", "a.began", "fixed+1.began"}));
}

TEST_F(TouchTest, ListenersOfRemovedPausedOrHiddenFromTheSceneNodesDoNotFire) {
    Node* node = square(0);
    listen(node, "node", true, true);
    node->pause();
    drag(1);
    EXPECT_TRUE(take().empty());
    node->resume();

    // Removal from the scene drops the parent's reference. This one keeps the node alive through
    // both removals below and is given back at the end.
    node->retain();
    // Without clean-up the listener stays registered and is merely silent while the node is out of
    // the scene, so adding the node again is enough to make it fire.
    node->removeFromParentAndCleanup(false);  // kept, but not running
    drag(1);
    EXPECT_TRUE(take().empty());
    scene->addChild(node);
    drag(1);
    EXPECT_EQ(take(), (Journal{"node.began", "node.moved", "node.ended"}));

    node->removeFromParent();  // clean-up unregisters the listener
    EXPECT_EQ(dispatcher->getSceneGraphOneByOneListener(node), nullptr);
    // The node runs again but stays silent, which shows that the clean-up removed the listener
    // rather than suspending it.
    scene->addChild(node);
    drag(1);
    EXPECT_TRUE(take().empty());
    node->release();
}

TEST_F(TouchTest, ADestroyedNodesListenerIsGone) {
    std::size_t before = dispatcher->getListenerCount();
    {
        engine::RefPtr<Node> node(Node::create());
        listen(node.get(), "node", true, true);
        EXPECT_EQ(dispatcher->getListenerCount(), before + 1);
    }
    // Leaving the block drops the RefPtr's reference. The count is read after one more frame,
    // which leaves room for anything released or removed at the end of a frame.
    runner.stepFrames(1);
    EXPECT_EQ(dispatcher->getListenerCount(), before);
    drag(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(TouchTest, MultiTouchSwitchDropsASecondFingerWhileOff) {
    std::vector<int> began, moved, ended;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) began.push_back(t->getId());
    };
    listener->onTouchesMoved = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) moved.push_back(t->getId());
    };
    listener->onTouchesEnded = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) ended.push_back(t->getId());
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // While off, a finger is accepted only if no other is down. Finger 1 gets in, and 2 and 3 are
    // dropped along with the later move and lift of 3. Once 1 is lifted, 4 is accepted.
    dispatcher->setMultiTouchEnabled(false);
    runner.touchDown(1, 10, 10);
    runner.touchDown(2, 20, 20);  // same frame: dropped too
    runner.stepFrames(1);
    runner.touchDown(3, 30, 30);
    runner.touchMove(3, 31, 31);
    runner.touchMove(1, 11, 11);
    runner.touchUp(3, 31, 31);
    runner.touchUp(1, 11, 11);
    runner.stepFrames(1);
    runner.touchDown(4, 40, 40);  // nothing is down now: accepted
    runner.stepFrames(1);
    EXPECT_EQ(began, (std::vector<int>{1, 4}));
    EXPECT_EQ(moved, (std::vector<int>{1}));
    EXPECT_EQ(ended, (std::vector<int>{1}));

    dispatcher->setMultiTouchEnabled(true);
    // Finger 4 is still down, so this is a second simultaneous touch. It is accepted now, and the
    // active count is 2.
    runner.touchDown(5, 50, 50);
    runner.stepFrames(1);
    EXPECT_EQ(began, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 2u);
}

TEST_F(TouchTest, AllAtOnceListenerGetsTheTouchesOfOneFrameTogether) {
    std::vector<std::size_t> batches;
    // Leaves the touch mode alone, so the layer receives touches through the all-at-once
    // callbacks.
    struct Board : engine::Layer {
        std::vector<std::size_t>* batches;
        void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override { batches->push_back(touches.size()); }
    };
    auto* board = new Board();
    board->init();
    // Hands the reference from new over to the pool. After addChild the scene keeps the board
    // alive.
    board->autorelease();
    board->batches = &batches;
    board->setTouchEnabled(true);
    scene->addChild(board);

    runner.touchDown(1, 100, 100);
    runner.touchDown(2, 300, 300);
    // Both fingers went down before this step, so they arrive in one call of size 2. The third
    // comes in the next frame as a call of size 1.
    runner.stepFrames(1);
    runner.touchDown(3, 500, 500);
    runner.stepFrames(1);
    EXPECT_EQ(batches, (std::vector<std::size_t>{2, 1}));
}

TEST_F(TouchTest, LayerInOneByOneModeClaimsAndSwallows) {
    // Has no onTouchMoved of its own, which is why the journals below hold no "pad.moved" although
    // the pad claims the touch.
    struct Pad : engine::Layer {
        Journal* journal;
        bool onTouchBegan(Touch*, Event*) override {
            journal->push_back("pad.began");
            return true;
        }
        void onTouchEnded(Touch*, Event*) override { journal->push_back("pad.ended"); }
    };
    auto* pad = new Pad();
    pad->init();
    pad->autorelease();
    pad->journal = &journal;
    pad->setTouchMode(engine::Layer::TouchMode::OneByOne);
    pad->setTouchEnabled(true);
    scene->addChild(pad, 1);
    Node* below = square(0);
    listen(below, "below", true, true);
    drag(1);
    EXPECT_EQ(take(), (Journal{"pad.began", "pad.ended"}));
    // Changed while the layer is already listening, and it applies to the next drag. The first
    // drag swallowed the touch without being told to, so that is how the layer starts out. Now the
    // square below gets its share after the pad.
    pad->setSwallowsTouches(false);
    drag(1);
    EXPECT_EQ(take(), (Journal{"pad.began", "below.began", "below.moved", "pad.ended", "below.ended"}));
}

TEST_F(TouchTest, AClaimedTouchCanChangeOwner) {
    Node* button = square(1);
    Node* view = square(0);
    EventListenerTouchOneByOne* from = listen(button, "button", true, true);
    EventListenerTouchOneByOne* to = listen(view, "view", true, true);
    EXPECT_EQ(dispatcher->getSceneGraphOneByOneListener(button), from);

    // On its first move the button hands the touch to the view: the view sees a begin and a
    // move from the start point, the button a cancel.
    from->onTouchMoved = [&](Touch* touch, Event* event) {
        journal.push_back("button.moved");
        Vec2 previous = touch->getPreviousLocationInView();
        Vec2 current = touch->getLocationInView();
        // Puts the touch back to where it went down, so the view decides on its claim at the
        // starting point instead of at the current position.
        touch->setPreviousLocationInView(touch->getStartLocationInView());
        touch->setLocationInView(touch->getStartLocationInView());
        // Calling the handler directly asks the view but does not tell the dispatcher. The
        // ownership itself changes in moveClaimedTouch below, which is why later moves reach the
        // view and not the button.
        ASSERT_TRUE(to->onTouchBegan(touch, event));
        from->onTouchCancelled(touch, event);
        ASSERT_TRUE(dispatcher->moveClaimedTouch(touch, from, to));
        // Replays the path in two steps. On a first move the previous position is the start, view
        // (200, 1080), so the first step covers no distance and the second goes on to (210, 1070).
        // After that the touch has its real positions back.
        touch->setLocationInView(previous);
        to->onTouchMoved(touch, event);
        touch->setPreviousLocationInView(previous);
        touch->setLocationInView(current);
        to->onTouchMoved(touch, event);
    };
    runner.touchDown(1, 200, 1080);
    runner.touchMove(1, 210, 1070);
    runner.flushTouches();
    // Delivered to the view alone, as its third "moved". The dispatcher does not pass the handover
    // move on to the new owner by itself, or there would be four.
    runner.touchMove(1, 220, 1060);
    runner.touchUp(1, 220, 1060);
    runner.flushTouches();
    EXPECT_EQ(take(), (Journal{"button.began", "button.moved", "view.began", "button.cancelled", "view.moved",
                               "view.moved", "view.moved", "view.ended"}));
    // The lifted touch must be gone from both lists, from the old owner through the handover and
    // from the new one through the end.
    EXPECT_TRUE(from->getClaimedTouches().empty());
    EXPECT_TRUE(to->getClaimedTouches().empty());
}

TEST_F(TouchTest, ListenersAddedOrRemovedDuringDispatchTakeEffectAfterIt) {
    Node* node = square(0);
    EventListenerTouchOneByOne* first = listen(node, "first", false, false);
    EventListenerTouchOneByOne* second = nullptr;
    first->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("first.began");
        if (!second) second = listen(node, "second", false, false);
        // The listener removes itself while its own callback is running, so it has to stay alive
        // until that returns. The second listener, added during the same dispatch, misses this
        // touch and gets the next one.
        dispatcher->removeEventListener(first);
        return false;
    };
    drag(1);
    EXPECT_EQ(take(), (Journal{"first.began"}));
    drag(2);
    EXPECT_EQ(take(), (Journal{"second.began"}));
}

TEST_F(TouchTest, TransitionsAndTheDisabledDispatcherDeliverNothing) {
    Node* node = square(0);
    listen(node, "node", true, true);
    dispatcher->setEnabled(false);
    drag(1);
    EXPECT_TRUE(take().empty());
    // A touch that arrives while the dispatcher is off is not remembered. Otherwise the next drag
    // with id 1 would count as already down and be ignored.
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u);
    dispatcher->setEnabled(true);
    drag(1);
    EXPECT_EQ(take().size(), 3u);
}

TEST_F(TouchTest, UnknownOrRepeatedIdsAreIgnored) {
    Node* node = square(0);
    listen(node, "node", true, true);
    runner.touchMove(9, 200, 1080);  // never began
    runner.touchUp(9, 200, 1080);
    runner.flushTouches();
    EXPECT_TRUE(take().empty());
    runner.touchDown(1, 200, 1080);
    runner.flushTouches();
    // A repeated down for an id that is still active is dropped, so the journal holds a single
    // begin. The finger is never lifted, which leaves a claimed touch for cancelAllTouches to
    // cancel.
    runner.touchDown(1, 200, 1080);  // already down
    runner.flushTouches();
    EXPECT_EQ(take(), (Journal{"node.began"}));
    dispatcher->cancelAllTouches();
    EXPECT_EQ(take(), (Journal{"node.cancelled"}));
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u);
}

// ---- Custom events -------------------------------------------------------------------------

TEST_F(TouchTest, CustomEventsReachTheirListenersByName) {
    Journal seen;
    void* data = nullptr;
    auto* a = dispatcher->addCustomEventListener("ping", [&](engine::EventCustom* e) {
        seen.push_back("a:" + e->getEventName());
        data = e->getUserData();
    });
    dispatcher->addCustomEventListener("ping", [&](engine::EventCustom*) { seen.push_back("b"); });
    dispatcher->addCustomEventListener("pong", [&](engine::EventCustom*) { seen.push_back("pong"); });
    int token = 7;
    // The data pointer reaches the listener as it is, so it must stay valid during the dispatch.
    // Both "ping" listeners run in the order they were added, and "pong" is left out.
    dispatcher->dispatchCustomEvent("ping", &token);
    EXPECT_EQ(seen, (Journal{"a:ping", "b"}));
    EXPECT_EQ(data, &token);

    dispatcher->removeEventListener(a);
    seen.clear();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(seen, (Journal{"b"}));

    // Removes the remaining listener by name. Sending an event that has no listeners is allowed
    // and does nothing.
    dispatcher->removeCustomEventListeners("ping");
    seen.clear();
    dispatcher->dispatchCustomEvent("ping");
    dispatcher->dispatchCustomEvent("nobody listens");
    EXPECT_TRUE(seen.empty());
}

TEST_F(TouchTest, CustomListenerOfANodeFiresOnlyWhileItRuns) {
    int calls = 0;
    auto* listener = engine::EventListenerCustom::create("tick", [&](engine::EventCustom*) { ++calls; });
    Node* node = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // The node has no parent yet and so is not running, and its listener is skipped. Adding it to
    // the running scene is enough to make the same listener fire.
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ(calls, 1);
}

}  // namespace
