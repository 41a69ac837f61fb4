/*
 * Checks the base scene node: mapping points between content, parent and world space, drawing
 * order, cascading opacity and colour, and the timers and actions bound to a node's life in a
 * scene. The transform and child tests use bare nodes with no runner. The life-cycle tests share a
 * fixture whose headless runner already runs a scene, so a node added to that scene starts at once
 * and stepFrames moves its timers and actions on. Created nodes are autoreleased and a frame step
 * drains the pool, so a test holds a node in a RefPtr when it must outlive its removal from the
 * tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// ---- Transforms ----------------------------------------------------------------------------

struct TransformCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, or GoogleTest rejects the suite.
    const char* name;
    Vec2 position;
    Vec2 anchor;
    // When true, the position places the content's lower left corner instead of the anchor;
    // rotation and scale still work around the anchor.
    bool ignoreAnchor;
    Size size;
    Vec2 scale;
    float rotation;
    Vec2 skew;
    // A point in the node's own units, measured from its lower left corner, and the place where it
    // must land in the parent.
    Vec2 contentPoint;
    Vec2 parentPoint;
};

class NodeTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, MapsContentPointsIntoTheParent) {
    const TransformCase& c = GetParam();
    RefPtr<Node> node(Node::create());
    node->setPosition(c.position);
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setContentSize(c.size);
    node->setScale(c.scale.x, c.scale.y);
    node->setRotation(c.rotation);
    node->setSkewX(c.skew.x);
    node->setSkewY(c.skew.y);
    Vec2 mapped = node->getNodeToParentTransform().apply(c.contentPoint);
    EXPECT_TRUE(mapped.nearlyEquals(c.parentPoint, 1e-3f)) << mapped;
    // The way back starts from the computed point, not the expected one, so it tests that the two
    // transforms undo each other.
    Vec2 back = node->getParentToNodeTransform().apply(mapped);
    EXPECT_TRUE(back.nearlyEquals(c.contentPoint, 1e-3f)) << back;
}

// Angles are degrees clockwise with y pointing up. For ScaleThenRotate, (5, 5) scales to (10, 5),
// turns by 180 to (-10, -5) and moves by (10, 0) to (0, -5). For RotationWithIgnoredAnchor the
// corner is at (100, 50), so the anchor is at (120, 60); the content point lies 20 right of it,
// turns to 20 below it and lands on (120, 40).
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    testing::Values(
        TransformCase{"CornerAnchor", {100, 50}, {0, 0}, false, {40, 20}, {1, 1}, 0, {0, 0}, {40, 20}, {140, 70}},
        TransformCase{"CentreAnchor", {100, 50}, {0.5f, 0.5f}, false, {40, 20}, {1, 1}, 0, {0, 0}, {0, 0}, {80, 40}},
        TransformCase{"IgnoredAnchorPlacesTheCorner", {100, 50}, {0.5f, 0.5f}, true, {40, 20}, {1, 1}, 0, {0, 0}, {0, 0}, {100, 50}},
        TransformCase{"ScaleAroundTheAnchor", {100, 50}, {0.5f, 0.5f}, false, {40, 20}, {2, 2}, 0, {0, 0}, {0, 0}, {60, 30}},
        TransformCase{"UnevenScale", {0, 0}, {0, 0}, false, {40, 20}, {2, 3}, 0, {0, 0}, {1, 1}, {2, 3}},
        TransformCase{"RotationTurnsClockwise", {0, 0}, {0, 0}, false, {40, 20}, {1, 1}, 90, {0, 0}, {10, 0}, {0, -10}},
        TransformCase{"RotationAroundTheAnchor", {100, 50}, {0.5f, 0.5f}, false, {40, 20}, {1, 1}, 90, {0, 0}, {40, 10}, {100, 30}},
        TransformCase{"RotationWithIgnoredAnchor", {100, 50}, {0.5f, 0.5f}, true, {40, 20}, {1, 1}, 90, {0, 0}, {40, 10}, {120, 40}},
        TransformCase{"SkewXSlantsVerticals", {0, 0}, {0, 0}, false, {40, 20}, {1, 1}, 0, {45, 0}, {0, 10}, {10, 10}},
        TransformCase{"SkewYSlantsHorizontals", {0, 0}, {0, 0}, false, {40, 20}, {1, 1}, 0, {0, 45}, {10, 0}, {10, 10}},
        TransformCase{"ScaleThenRotate", {10, 0}, {0, 0}, false, {40, 20}, {2, 1}, 180, {0, 0}, {5, 5}, {0, -5}}),
    [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST(NodeConversion, WorldAndNodeSpaceThroughAScaledTurnedParent) {
    RefPtr<Node> parent(Node::create());
    parent->setPosition(100, 100);
    parent->setScale(2);
    parent->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize({20, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    parent->addChild(child);

    // The child's anchor sits at (10, 0) in the parent: scaled to (20, 0), turned to (0, -20).
    EXPECT_TRUE(child->convertToWorldSpaceAR({0, 0}).nearlyEquals({100, 80}, 1e-3f));
    // Content point (10, 10) is the middle of the 20 x 20 child, where its anchor is, so the plain
    // and the anchor-relative conversions must agree.
    EXPECT_TRUE(child->convertToWorldSpace({10, 10}).nearlyEquals({100, 80}, 1e-3f));
    EXPECT_TRUE(child->convertToNodeSpace({100, 80}).nearlyEquals({10, 10}, 1e-3f));
    EXPECT_TRUE(child->convertToNodeSpaceAR({100, 80}).nearlyEquals({0, 0}, 1e-3f));
    // One content unit right of the anchor is two world units down.
    EXPECT_TRUE(child->convertToWorldSpaceAR({1, 0}).nearlyEquals({100, 78}, 1e-3f));

    // Moving the parent moves the child's world place.
    parent->setPosition(0, 0);
    // The conversions above have already run with the old parent position, so a world transform
    // kept from then would show up here.
    EXPECT_TRUE(child->convertToWorldSpaceAR({0, 0}).nearlyEquals({0, -20}, 1e-3f));
}

TEST(NodeConversion, BoundingBoxIsInParentSpace) {
    RefPtr<Node> node(Node::create());
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    node->setRotation(90);
    engine::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.minX(), 90, 1e-3);
    EXPECT_NEAR(box.minY(), 80, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
}

// ---- Children, order, look -----------------------------------------------------------------

// Records the order in which nodes draw.
class DrawProbe : public Node {
public:
    // The log is not owned and must outlive the node; the tests declare it before the root for
    // that reason. The caller gets an autoreleased node, so it has to be added to a parent or held
    // in a RefPtr to last.
    static DrawProbe* create(std::string name, std::vector<std::string>* log) {
        auto* node = new DrawProbe(std::move(name), log);
        node->init();
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer*, const engine::AffineTransform&, std::uint32_t) override { log_->push_back(name_); }

private:
    DrawProbe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>* log_;
};

// Children below zero draw before their parent, the rest after it. Equal z keeps the order of
// arrival, so a comes before d, and a hidden node takes its whole subtree out of the walk.
TEST(NodeChildren, VisitOrderIsZThenArrivalWithTheParentBetween) {
    std::vector<std::string> log;
    RefPtr<DrawProbe> root(DrawProbe::create("root", &log));
    DrawProbe* a = DrawProbe::create("a", &log);
    root->addChild(a, 1);
    root->addChild(DrawProbe::create("b", &log), -1);
    root->addChild(DrawProbe::create("c", &log), 0);
    root->addChild(DrawProbe::create("d", &log), 1);
    DrawProbe* hidden = DrawProbe::create("hidden", &log);
    hidden->addChild(DrawProbe::create("under-hidden", &log));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    // The probes' draw ignores the renderer, so the walk can do without one.
    root->visit(nullptr, {}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "root", "c", "a", "d"}));

    // A new z-order makes the child the latest arrival at that z.
    log.clear();
    // The value is the same as before, yet setting it still moves a behind d.
    a->setLocalZOrder(1);
    root->visit(nullptr, {}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "root", "c", "d", "a"}));
}

TEST(NodeChildren, TagsNamesAndRefusedAdds) {
    RefPtr<Node> root(Node::create());
    Node* child = Node::create();
    root->addChild(child, 3, 42);
    Node* named = Node::create();
    root->addChild(named, 0, std::string("hero"));
    EXPECT_EQ(root->getChildByTag(42), child);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(root->getChildByName("hero"), named);
    EXPECT_EQ(root->getChildByTag(7), nullptr);

    RefPtr<Node> other(Node::create());
    // Each of the three adds must leave the tree as it was: a second parent, a node under itself,
    // and a cycle through an ancestor.
    other->addChild(child);  // already has a parent
    root->addChild(root.get());
    child->addChild(root.get());  // an ancestor
    EXPECT_EQ(child->getParent(), root.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(child->getChildrenCount(), 0u);

    root->removeChildByTag(42);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

// Displayed values come from a node's own value and its parent's displayed one, but only if the
// parent cascades; the node's own value never changes.
TEST(NodeLook, OpacityAndColourCascadeOnlyWhereEnabled) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // 128 * 128 / 255 is 64.25, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    // The grandchild's own opacity is full, so it shows exactly what its parent displays.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Turning the cascade off must reach down the tree too: the child returns to its own 128, and
    // the grandchild, still under a cascading child, follows it.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    // Each channel is multiplied separately: 255 * 128, 0 * 255 and 128 * 255, each over 255.
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(128, 0, 128));
    // Colour and opacity have separate switches; the child cascades only opacity, so the
    // grandchild stays white.
    EXPECT_EQ(grandchild->getDisplayedColor(), engine::Color3B::white());

    // A child added later takes the cascaded values at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), engine::Color3B(255, 0, 128));
}

// ---- Life cycle ----------------------------------------------------------------------------

class NodeLife : public testing::Test {
protected:
    engine::HeadlessRunner runner{Size(720, 1280)};
    engine::Scene* scene = nullptr;
    // The scene runs before each test body starts, so nodes added to it enter immediately, without
    // a frame step.
    void SetUp() override {
        scene = engine::Scene::create();
        runner.runScene(scene);
    }
};

TEST_F(NodeLife, ChildrenEnterAndExitWithTheTree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    // No frame is stepped after this, so the autoreleased pair still exists when the checks read
    // it.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
}

// Removal without clean-up keeps the timer and only pauses it; removal with clean-up deletes it,
// so adding the node again does not bring it back.
TEST_F(NodeLife, CallbacksRunOnlyWhileRunningAndStopWithCleanup) {
    RefPtr<Node> node(Node::create());
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    EXPECT_TRUE(node->isScheduled("tick"));
    runner.stepFrames(2);
    EXPECT_EQ(ticks, 0);  // not running yet: paused

    scene->addChild(node.get());
    runner.stepFrames(2);
    EXPECT_EQ(ticks, 2);

    node->removeFromParentAndCleanup(false);  // kept, but paused
    runner.stepFrames(2);
    EXPECT_EQ(ticks, 2);
    scene->addChild(node.get());
    runner.stepFrames(1);
    EXPECT_EQ(ticks, 3);

    node->removeFromParent();  // with clean-up: gone for good
    scene->addChild(node.get());
    runner.stepFrames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(node->isScheduled("tick"));
}

// Frames missed while paused are not made up: six frames pass, but only the three after resume
// count.
TEST_F(NodeLife, PauseAndResumeStopTheNodesWork) {
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->pause();
    runner.stepFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(node->isPaused());
    node->resume();
    runner.stepFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(NodeLife, ScheduleOnceAndRepeatCounts) {
    Node* node = Node::create();
    scene->addChild(node);
    int once = 0, repeated = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.05f, "once");
    // The repeat count comes on top of the first call, so 2 gives three calls. A zero interval
    // fires every frame, and ten frames leave ample room for a fourth call if the timer failed to
    // stop.
    node->schedule([&](float) { ++repeated; }, 0.0f, 2, 0.0f, "thrice");
    runner.stepFrames(10);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
}

// Counts updates of a node scheduled for per-frame update.
class Ticker : public Node {
public:
    static Ticker* create() {
        auto* node = new Ticker();
        node->init();
        node->autorelease();
        return node;
    }
    // Sums the time it is given rather than counting calls, so a scaled clock shows in the total.
    void update(float dt) override { total += dt; }
    float total = 0;
};

TEST_F(NodeLife, ScheduleUpdateFollowsAPrivateScheduler) {
    Ticker* ticker = Ticker::create();
    // A private clock, as a board has: its own scheduler, stepped by the global one, at double speed.
    engine::Scheduler* own = engine::Scheduler::create();
    own->setTimeScale(2);
    // The global scheduler steps the private one as if it were an ordinary update target, and the
    // private one passes the scaled time on to the ticker.
    engine::SceneRunner::instance().getScheduler()->scheduleUpdate(own, 0, false, [own](float dt) { own->update(dt); });
    // Must come before scheduleUpdate, so that the update is registered with the private
    // scheduler.
    ticker->setScheduler(own);
    ticker->scheduleUpdate();
    scene->addChild(ticker);
    runner.stepFrames(3, 0.25f);
    // Three frames of 0.25 s at double speed: 3 * 0.25 * 2 = 1.5.
    EXPECT_FLOAT_EQ(ticker->total, 1.5f);
    ticker->removeFromParent();
    // The lambda holds the private scheduler as a bare pointer, so its entry is taken out before
    // the test ends.
    engine::SceneRunner::instance().getScheduler()->unscheduleUpdate(own);
}

TEST_F(NodeLife, ADestroyedNodeLeavesNothingScheduled) {
    engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler();
    // Compared as a difference, since the shared scheduler may hold timers that are not this
    // test's.
    std::size_t before = scheduler->getTimerCount();
    {
        // When the block ends the autorelease pool still holds a reference, so the node and its
        // timer last until the next frame.
        RefPtr<Node> node(Node::create());
        node->schedule([](float) {}, "tick");
        EXPECT_EQ(scheduler->getTimerCount(), before + 1);
    }
    runner.stepFrames(1);  // drains the pool: the node goes
    EXPECT_EQ(scheduler->getTimerCount(), before);
}

}  // namespace

namespace {

// Frames last 1/60 s, so 30 of them cover half of the one-second move, 30 of its 60 units. Taking
// the node out without clean-up freezes the action there, and the remaining half runs once the
// node is back.
TEST_F(NodeLife, ActionsWaitForTheSceneAndStopWithCleanup) {
    engine::RefPtr<Node> node(Node::create());
    auto* move = engine::MoveBy::create(1.0f, {60, 0});
    move->setTag(5);
    EXPECT_EQ(node->runAction(move), move);
    EXPECT_EQ(node->getActionByTag(5), move);
    runner.stepFrames(30);
    EXPECT_EQ(node->getPositionX(), 0);  // not running: the action waits

    scene->addChild(node.get());
    runner.stepFrames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->removeFromParentAndCleanup(false);
    runner.stepFrames(10);
    scene->addChild(node.get());
    runner.stepFrames(30);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);  // done and dropped

    // This action never ends by itself, so only the clean-up on removal can bring the count to
    // zero.
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90)));
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The delay lasts about six frames, then the node leaves its parent while its own actions are
// being stepped. That stepping must survive losing the node it is working on.
TEST_F(NodeLife, AnActionMayRemoveItsOwnNode) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(engine::Sequence::create({engine::DelayTime::create(0.1f), engine::RemoveSelf::create()}));
    runner.stepFrames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
