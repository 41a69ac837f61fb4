/*
 * Checks the action system by stepping time in fixed amounts and comparing node state, callback
 * frames and running counts with values worked out by hand. Most tests use a fixture whose nodes
 * share one private action manager, so nothing moves until the test calls update; two others run
 * whole scenes on a headless runner, and one chains schedulers in front of the manager. They go
 * from easing curves through single and composite actions to tags, pausing, ownership and changes
 * made while a pass is under way. Steps are mostly 0.25 s, which floats hold exactly, so many end
 * states are compared for equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace engine;

// Nodes driven by a private action manager that the test steps by hand.
class ActionTest : public ::testing::Test {
protected:
    ActionTest() : manager(ActionManager::create()) {}
    // The order matters: nodes exit and clean up while their manager still exists, then the
    // references go, and the pool is drained last to release the autoreleased objects the test
    // left in it. Nodes a test makes without makeNode are not in this list, so it has to wind them
    // down itself or leave that to their parent.
    ~ActionTest() override {
        for (const RefPtr<Node>& node : nodes) {
            node->onExit();
            node->cleanup();
        }
        nodes.clear();
        manager.reset();
        AutoreleasePool::instance().drain();
    }

    // A running node (entered, so its actions are not paused) on the test's manager.
    Node* makeNode() {
        Node* node = Node::create();
        node->setActionManager(manager.get());
        node->onEnter();
        nodes.push_back(node);
        return node;
    }

    // The counter rises before the update, so a callback that runs in the first pass records frame
    // 1. Calls to manager->update made directly are not counted.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            manager->update(dt);
        }
    }

    RefPtr<ActionManager> manager;
    std::vector<RefPtr<Node>> nodes;
    int frame = 0;
};

// ---------------------------------------------------------------------------------------------
// Easing curves

TEST(Easing, ValuesAtQuarterPoints) {
    struct Case {
        const char* name;
        std::function<float(float)> curve;
        float at0, at25, at50, at75, at1;
    };
    // Sine in-out is (1 - cos(pi * t)) / 2, so t = 0.25 gives (1 - 0.7071) / 2 = 0.1464. Ease in
    // is t to the power of the rate: 0.25 squared is 0.0625, and rate 1 returns t itself.
    const std::vector<Case> cases = {
        {"sine in-out", easing::sineInOut, 0, 0.1464f, 0.5f, 0.8536f, 1},
        {"ease in rate 2", [](float t) { return easing::easeIn(t, 2); }, 0, 0.0625f, 0.25f, 0.5625f, 1},
        {"ease in rate 1 is linear", [](float t) { return easing::easeIn(t, 1); }, 0, 0.25f, 0.5f, 0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0), c.at0, 1e-4);
        EXPECT_NEAR(c.curve(0.25f), c.at25, 1e-4);
        EXPECT_NEAR(c.curve(0.5f), c.at50, 1e-4);
        EXPECT_NEAR(c.curve(0.75f), c.at75, 1e-4);
        // The end has a tighter tolerance than the other points, since an eased action has to land
        // on its target.
        EXPECT_NEAR(c.curve(1), c.at1, 1e-6);
    }
}

TEST_F(ActionTest, EaseActionsReshapeTheInnerProgress) {
    Node* sine = makeNode();
    Node* in = makeNode();
    sine->runAction(EaseSineInOut::create(MoveBy::create(1, Vec2(100, 0))));
    in->runAction(EaseIn::create(MoveTo::create(1, Vec2(100, 0)), 2));
    frames(1, 0.25f);
    // After a quarter of the time the moves stand at the curve values times 100: 14.64 for the
    // sine and 6.25 for rate 2. At three quarters they are 85.36 and 56.25.
    EXPECT_NEAR(sine->getPositionX(), 14.64f, 0.01f);
    EXPECT_NEAR(in->getPositionX(), 6.25f, 0.01f);
    frames(2, 0.25f);
    EXPECT_NEAR(sine->getPositionX(), 85.36f, 0.01f);
    EXPECT_NEAR(in->getPositionX(), 56.25f, 0.01f);
    frames(1, 0.25f);
    EXPECT_EQ(sine->getPositionX(), 100);
    EXPECT_EQ(in->getPositionX(), 100);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Every action kind: state half way, state at the end, and the frame it is done in.

struct NodeState {
    // The defaults are the state expected of a fresh node, so a case names just what its action
    // changes.
    Vec2 position;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    bool visible = true;
};

NodeState stateOf(const Node* node) {
    // The values are matched to the fields by position, so this list has to keep the order of the
    // members in NodeState.
    return {node->getPosition(), node->getScaleX(), node->getScaleY(), node->getRotation(),
            node->getOpacity(), node->isVisible()};
}

void expectState(const NodeState& actual, const NodeState& expected) {
    EXPECT_NEAR(actual.position.x, expected.position.x, 1e-3);
    EXPECT_NEAR(actual.position.y, expected.position.y, 1e-3);
    EXPECT_NEAR(actual.scaleX, expected.scaleX, 1e-4);
    EXPECT_NEAR(actual.scaleY, expected.scaleY, 1e-4);
    EXPECT_NEAR(actual.rotation, expected.rotation, 1e-3);
    // Opacity is a whole number and is compared exactly, which also fixes how a half step is
    // rounded.
    EXPECT_EQ(actual.opacity, expected.opacity);
    EXPECT_EQ(actual.visible, expected.visible);
}

TEST_F(ActionTest, ActionKindsReachTheirEndStateInTheirDuration) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        // An instant action such as hide still takes one frame. With a count of 1 there is no
        // half-way frame, so that case's half state is not checked.
        int framesToDone;  // frames of 0.25 s
        NodeState half;    // after half of those frames
        NodeState end;
    };
    const Vec2 start(10, 20);
    auto at = [&](float x, float y) {
        NodeState s;
        s.position = Vec2(x, y);
        return s;
    };
    // Takes the state by value and returns the changed copy, so base can serve many rows.
    auto with = [](NodeState s, auto change) {
        change(s);
        return s;
    };
    const NodeState base = at(10, 20);
    // Half states follow from the start (10, 20), scale 1 and opacity 255. Fading to 55 passes 255
    // - 100 = 155, while fading out passes 127.5, expected as 128. Scaling by 4 passes 1 + 3 / 2 =
    // 2.5. Rotating to 270 from 0 goes 90 degrees backwards, so it passes -45 and ends at -90, not
    // at 270.
    const std::vector<Case> cases = {
        {"move to", [] { return MoveTo::create(1, Vec2(50, 60)); }, 4, at(30, 40), at(50, 60)},
        {"move by", [] { return MoveBy::create(1, Vec2(-10, 40)); }, 4, at(5, 40), at(0, 60)},
        {"scale to", [] { return ScaleTo::create(1, 3, 0); }, 4,
         with(base, [](NodeState& s) { s.scaleX = 2; s.scaleY = 0.5f; }),
         with(base, [](NodeState& s) { s.scaleX = 3; s.scaleY = 0; })},
        {"scale by", [] { return ScaleBy::create(2, 4); }, 8,
         with(base, [](NodeState& s) { s.scaleX = s.scaleY = 2.5f; }),
         with(base, [](NodeState& s) { s.scaleX = s.scaleY = 4; })},
        {"fade to", [] { return FadeTo::create(1, 55); }, 4,
         with(base, [](NodeState& s) { s.opacity = 155; }), with(base, [](NodeState& s) { s.opacity = 55; })},
        {"fade out", [] { return FadeOut::create(0.5f); }, 2,
         with(base, [](NodeState& s) { s.opacity = 128; }), with(base, [](NodeState& s) { s.opacity = 0; })},
        {"rotate by", [] { return RotateBy::create(1, -270); }, 4,
         with(base, [](NodeState& s) { s.rotation = -135; }), with(base, [](NodeState& s) { s.rotation = -270; })},
        {"rotate to turns the short way", [] { return RotateTo::create(1, 270); }, 4,
         with(base, [](NodeState& s) { s.rotation = -45; }), with(base, [](NodeState& s) { s.rotation = -90; })},
        {"delay changes nothing", [] { return DelayTime::create(1.5f); }, 6, base, base},
        {"hide", [] { return Hide::create(); }, 1, with(base, [](NodeState& s) { s.visible = false; }),
         with(base, [](NodeState& s) { s.visible = false; })},
        {"sequence of a move and a scale", [] {
             // The half-way frame falls on the seam between the two one-second parts: the move is
             // complete and the scale has not changed yet.
             return Sequence::create({MoveBy::create(1, Vec2(40, 0)), ScaleTo::create(1, 2)});
         }, 8, at(50, 20), with(at(50, 20), [](NodeState& s) { s.scaleX = s.scaleY = 2; })},
        {"spawn pads the shorter part", [] {
             // The spawn lasts as long as its longer part, 2 s. The fade is finished at half time
             // and has to hold its opacity of 0 while the move goes on from y = 60 to 100.
             return Spawn::create({MoveBy::create(2, Vec2(0, 80)), FadeTo::create(1, 0)});
         }, 8, with(at(10, 60), [](NodeState& s) { s.opacity = 0; }),
         with(at(10, 100), [](NodeState& s) { s.opacity = 0; })},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 4); }, 8, at(30, 20), at(50, 20)},
        {"ease keeps the end state", [] {
             return EaseSineInOut::create(RotateBy::create(1, 90));
         }, 4, with(base, [](NodeState& s) { s.rotation = 45; }), with(base, [](NodeState& s) { s.rotation = 90; })},
        {"ease in with a rate", [] { return EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 3); }, 4,
         at(22.5f, 20), at(110, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps the start state clean; the nodes of earlier cases stay on
        // the manager but have no actions left to step.
        Node* node = makeNode();
        node->setPosition(start);
        Action* action = node->runAction(c.make());
        ASSERT_NE(action, nullptr);
        for (int i = 1; i <= c.framesToDone; ++i) {
            manager->update(0.25f);
            if (i == c.framesToDone / 2 && c.framesToDone > 1) {
                SCOPED_TRACE("half way");
                expectState(stateOf(node), c.half);
            }
            // The action has to leave the manager in the very update that completes it: one frame
            // early or late fails, even if the end state is right.
            EXPECT_EQ(node->getNumberOfRunningActions(), i < c.framesToDone ? 1u : 0u) << "frame " << i;
        }
        expectState(stateOf(node), c.end);
    }
}

TEST_F(ActionTest, ShowAndRemoveSelf) {
    Node* parent = makeNode();
    Node* child = Node::create();
    parent->addChild(child);
    // The child is not made by makeNode, so it needs the test's manager before runAction. It
    // counts as running because its parent has already entered.
    child->setActionManager(manager.get());
    child->setVisible(false);
    child->runAction(Sequence::create({Show::create(), DelayTime::create(0.5f), RemoveSelf::create()}));
    frames(1, 0.25f);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getParent(), parent);
    // Both ends of the sequence take no time, so it lasts 0.5 s: the child shows in frame 1 and
    // has to be gone in frame 2, when the delay ends.
    frames(1, 0.25f);
    EXPECT_EQ(parent->getChildren().size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Composite timing

TEST_F(ActionTest, SequenceSplitsItsTimeByTheDurationsOfItsParts) {
    Node* node = makeNode();
    // The value is the frame a callback ran in and the sign tells which one: the first pushes it
    // as it is, the second negated. So {4, -16} fixes order, time and number of calls at once.
    std::vector<int> calls;
    auto* sequence = Sequence::create({MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&] { calls.push_back(frame); }),
                                       MoveBy::create(3, Vec2(0, 300)), CallFunc::create([&] { calls.push_back(-frame); })});
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 4);
    node->runAction(sequence);
    frames(2, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-4);
    frames(2, 0.25f);
    EXPECT_EQ(calls, (std::vector<int>{4}));
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    frames(6, 0.25f);
    // Ten frames are 2.5 s. The first second went to the first move, so the second is 1.5 s into
    // its 3 s, half of 300.
    EXPECT_NEAR(node->getPositionY(), 150, 1e-3);
    frames(6, 0.25f);
    EXPECT_EQ(calls, (std::vector<int>{4, -16}));
    EXPECT_EQ(node->getPosition(), Vec2(100, 300));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PartsSkippedInOneLongStepStillRunAndEnd) {
    Node* node = makeNode();
    int calls = 0;
    node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }),
                                      MoveBy::create(0.1f, Vec2(0, 10)), CallFunc::create([&] { ++calls; })}));
    // One step of 5 s passes the whole 0.2 s sequence. Each part still has to reach its end and
    // each callback has to run once, though no frame fell inside any of them.
    frames(1, 5.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(ActionTest, SingleActionSequenceTakesExactlyThatActionsTime) {
    Node* node = makeNode();
    auto* sequence = Sequence::create({MoveTo::create(0.5f, Vec2(8, 8))});
    ASSERT_NE(sequence, nullptr);
    // Nothing may be added to the length when there is just one part. A null part yields no
    // sequence at all, as the last two checks show.
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    node->runAction(sequence);
    frames(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(8, 8));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Sequence::create({nullptr}), nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);
}

TEST_F(ActionTest, SequenceFoldsFromTheLeft) {
    auto* a = DelayTime::create(1);
    auto* b = DelayTime::create(2);
    auto* c = DelayTime::create(3);
    auto* sequence = Sequence::create({a, b, c});
    // A sequence holds two parts, so a list of three nests: {a, b, c} becomes ((a, b), c). Code
    // that walks the parts relies on this shape.
    auto* inner = dynamic_cast<Sequence*>(sequence->getFirstAction());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getFirstAction(), a);
    EXPECT_EQ(inner->getSecondAction(), b);
    EXPECT_EQ(sequence->getSecondAction(), c);
}

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    Node* node = makeNode();
    std::vector<int> calls;
    auto* cycle = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back(frame); })});
    auto* repeat = Repeat::create(cycle, 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 1.5f);
    node->runAction(repeat);
    // Three cycles of 0.5 s are done in frame 6; the four frames left over must add neither a call
    // nor any distance.
    frames(10, 0.25f);
    EXPECT_EQ(calls, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(node->getPositionX(), 30);

    int instant = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 4));
    frames(1, 0.25f);
    // Repeats of an action without duration can't be spread over time, so all four happen in the
    // first frame.
    EXPECT_EQ(instant, 4);
}

TEST_F(ActionTest, RepeatForeverKeepsExactCyclesAtSixtyFramesPerSecond) {
    Node* node = makeNode();
    std::vector<int> calls;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(2.0f), CallFunc::create([&] { calls.push_back(frame); })})));
    frames(600, 1.0f / 60);
    // 1/60 has no exact float value, so 120 frames don't add up to precisely 2 s. Neither rounding
    // nor the restart of a cycle may shift a call by a frame, even after 600 of them.
    EXPECT_EQ(calls, (std::vector<int>{120, 240, 360, 480, 600}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // A long frame runs at most one cycle and carries the rest.
    frames(1, 5.0f);
    // The 5 s frame starts at a cycle boundary and spans the ends at 2 s and 4 s, yet brings one
    // call; the 1 s frame after it brings the next.
    EXPECT_EQ(calls.size(), 6u);
    frames(1, 1.0f);
    EXPECT_EQ(calls.size(), 7u);
}

TEST_F(ActionTest, TargetedActionRunsOnTheOtherNode) {
    Node* runner = makeNode();
    Node* other = makeNode();
    runner->runAction(Sequence::create({TargetedAction::create(other, MoveBy::create(0.5f, Vec2(0, 10))),
                                        MoveBy::create(0.5f, Vec2(10, 0))}));
    // The targeted part takes up the first 0.5 s of the runner's sequence, so the runner itself
    // moves just in the last two frames.
    frames(4, 0.25f);
    EXPECT_EQ(other->getPosition(), Vec2(0, 10));
    EXPECT_EQ(runner->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, ConcurrentMoveBysAddUp) {
    Node* node = makeNode();
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    // Each move has to add its own share per step instead of setting a position computed from its
    // start; otherwise one would overwrite the other's axis.
    frames(4, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(ActionTest, ReverseAndCloneOfComposites) {
    Node* node = makeNode();
    auto* there = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), ScaleBy::create(0.5f, 2)});
    // Reversing swaps the order as well as each part, so the scale is undone first. The whole
    // takes 2 s: scale 2 after frame 4, scale 1 after frame 6, home after frame 8.
    node->runAction(Sequence::create({there, there->reverse()}));
    frames(4, 0.25f);
    EXPECT_EQ(node->getScaleX(), 2);
    frames(2, 0.25f);
    EXPECT_EQ(node->getScaleX(), 1);
    frames(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // A move to a fixed point doesn't know where it will start, so it offers no reverse and
    // returns null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);

    Node* copy = makeNode();
    // The clone carries the settings, not the progress: the original has already run, yet the copy
    // plays in full from its own node's state.
    copy->runAction(there->clone());
    frames(4, 0.25f);
    EXPECT_EQ(copy->getPosition(), Vec2(10, 0));
    EXPECT_EQ(copy->getScaleX(), 2);
}

// The framework builds its own action types on these: a zero-length filler and a sequence type
// of its own, made through the protected construction steps.
class Filler : public FiniteTimeAction {
public:
    static Filler* create() {
        // A new object starts with one reference, and autorelease hands that one to the pool, so
        // callers don't delete the result.
        auto* filler = new Filler();
        filler->autorelease();
        return filler;
    }
    // A filler has no state and no direction, so copy and reverse are both simply another filler.
    // Returning an object from reverse gives OwnSequence::reverse its second part to build with.
    Filler* clone() const override { return create(); }
    Filler* reverse() const override { return create(); }
    // With both steps empty the filler keeps no time of its own. It still has to count as finished
    // after one frame, since its duration is zero.
    void step(float) override {}
    void update(float) override {}
};

class OwnSequence : public Sequence {
public:
    static OwnSequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
        auto* sequence = new OwnSequence();
        // If the set-up fails, the object is deleted directly. That is right only before
        // autorelease; afterwards the pool would release it a second time.
        if (!sequence->initWithTwoActions(a, b)) {
            delete sequence;
            return nullptr;
        }
        sequence->autorelease();
        return sequence;
    }
    // Goes through this class's own factory, so the copy is again an OwnSequence, and clones both
    // parts so that the two sequences share no running state.
    OwnSequence* clone() const override {
        return createWithTwoActions(getFirstAction()->clone(), getSecondAction()->clone());
    }
    OwnSequence* reverse() const override {
        return createWithTwoActions(getSecondAction()->reverse(), getFirstAction()->reverse());
    }
};

TEST_F(ActionTest, SubclassesBuildOnSequenceAndFiniteTimeAction) {
    Node* node = makeNode();
    OwnSequence* sequence = OwnSequence::createWithTwoActions(MoveBy::create(0.5f, Vec2(6, 0)), Filler::create());
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    node->runAction(sequence);
    frames(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(6, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The reverse puts the filler in front of the move. The zero-length first part must not use up
    // a frame, so the node is back at the origin after the same two frames.
    node->runAction(sequence->clone()->reverse());
    frames(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // A filler alone is done at once.
    node->runAction(Filler::create());
    frames(1, 0.25f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The runner's scheduler replaced by one that caps a stalled frame: delays and calls keep their
// rhythm at 60 frames per second, and a two-second stall advances them by 1/60 s only.
class StallCappedScheduler : public Scheduler {
public:
    // The comparison is strict: a frame of exactly 0.2 s passes unchanged, and anything longer is
    // cut to a single 60th.
    void update(float dt) override { Scheduler::update(dt > 0.2f ? 0.016666668f : dt); }
};

TEST(ActionsOnTheRunner, CappedSchedulerDrivesDelaysAndCalls) {
    HeadlessRunner runner(Size(720, 1280));
    SceneRunner& scenes = SceneRunner::instance();
    auto* capped = new StallCappedScheduler();
    ActionManager* actions = scenes.getActionManager();
    // The replacement has to tick the action manager itself, or no action would advance. It is set
    // up before setScheduler; the release that follows gives up the reference from new, leaving
    // the scheduler to its remaining owners.
    capped->scheduleUpdate(actions, Scheduler::kPrioritySystem, false, [actions](float dt) { actions->update(dt); });
    scenes.setScheduler(capped);
    capped->release();

    Scene* scene = Scene::create();
    runner.runScene(scene);
    std::vector<float> calls;
    scene->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(2.0f), CallFunc::create([&] { calls.push_back(2.0f); })})));
    // 119 frames stay just short of the 2 s delay and the 120th has to complete it.
    runner.stepFrames(119);
    EXPECT_TRUE(calls.empty());
    runner.stepFrames(1);
    EXPECT_EQ(calls.size(), 1u);
    runner.stepFrames(120);
    EXPECT_EQ(calls.size(), 2u);

    Node* stalled = Node::create();
    scene->addChild(stalled);
    stalled->runAction(MoveBy::create(1, Vec2(60, 0)));
    runner.stepFrames(1, 2.0f);
    // The two-second frame is passed on as 1/60 s, so a move of 60 units per second covers 1 unit
    // instead of arriving.
    EXPECT_NEAR(stalled->getPositionX(), 1.0f, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// Tween and follow

struct TweenNode : Node, ActionTweenDelegate {
    // Records each value in the order it arrives, so the test can check both the count and the
    // sequence.
    void updateTweenAction(float value, const std::string& key) override { seen.emplace_back(key, value); }
    std::vector<std::pair<std::string, float>> seen;
};

TEST_F(ActionTest, TweenSendsTheValueForItsKey) {
    // The RefPtr adds its own reference to the one from new, so the release below leaves it as the
    // sole owner. As the node skips create, init has to be called by hand.
    RefPtr<TweenNode> node(new TweenNode());
    node->release();
    node->init();
    node->setActionManager(manager.get());
    node->onEnter();
    node->runAction(ActionTween::create(1, "width", 100, 200));
    frames(4, 0.25f);
    // One value per frame, namely 125, 150, 175 and 200; a value sent at the start, before any
    // step, would make it five.
    ASSERT_EQ(node->seen.size(), 4u);
    EXPECT_EQ(node->seen[1], (std::pair<std::string, float>("width", 150)));
    EXPECT_EQ(node->seen[3], (std::pair<std::string, float>("width", 200)));
    // This node is not in the fixture's list, so it exits and cleans up here while the manager
    // still exists.
    node->onExit();
    node->cleanup();

    // A target that takes no tweened values is left alone.
    Node* plain = makeNode();
    plain->runAction(ActionTween::create(0.5f, "width", 0, 1));
    frames(2, 0.25f);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST(Follow, KeepsTheFollowedNodeCentredWithinTheBoundaryUntilItLeaves) {
    HeadlessRunner runner(Size(720, 1280));
    Scene* scene = Scene::create();
    runner.runScene(scene);
    Node* free = Node::create();
    Node* bounded = Node::create();
    Node* hero = Node::create();
    Node* boundedHero = Node::create();
    scene->addChild(free);
    scene->addChild(bounded);
    free->addChild(hero);
    bounded->addChild(boundedHero);
    hero->setPosition(100, 200);
    boundedHero->setPosition(100, 200);
    free->runAction(Follow::create(hero));
    bounded->runAction(Follow::create(boundedHero, Rect(0, 0, 1000, 1500)));
    runner.stepFrames(1);
    // Half of the window is (360, 640), and the followed node sits at (100, 200), so the parent
    // moves to (360 - 100, 640 - 200) = (260, 440).
    EXPECT_EQ(free->getPosition(), Vec2(260, 440));
    EXPECT_EQ(bounded->getPosition(), Vec2(0, 0));  // the boundary's corner stays at the window's
    boundedHero->setPosition(900, 1400);
    runner.stepFrames(1);
    // Centring would need (-540, -760). The boundary allows x down to 720 - 1000 = -280 and y down
    // to 1280 - 1500 = -220, so both are clamped there.
    EXPECT_EQ(bounded->getPosition(), Vec2(-280, -220));

    // Once the followed node has left the scene its follow action has to end by itself; the other
    // one goes on.
    hero->removeFromParent();
    runner.stepFrames(1);
    EXPECT_EQ(free->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bounded->getNumberOfRunningActions(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The manager: tags, pausing, ownership, changes during a pass

TEST_F(ActionTest, StopByTagStopsTheFirstActionWithThatTag) {
    Node* node = makeNode();
    Action* first = MoveBy::create(1, Vec2(10, 0));
    Action* second = MoveBy::create(1, Vec2(0, 10));
    Action* other = RotateBy::create(1, 90);
    first->setTag(7);
    second->setTag(7);
    other->setTag(8);
    node->runAction(first);
    node->runAction(second);
    node->runAction(other);
    // Two actions share tag 7. Lookup and stop both take the one added first, so after one stop
    // the same tag finds the second.
    EXPECT_EQ(node->getActionByTag(7), first);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    frames(4, 0.25f);
    // x stays at 0 because the first move was stopped before any step was made.
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
    EXPECT_EQ(node->getRotation(), 90);

    Node* many = makeNode();
    for (int i = 0; i < 3; ++i) {
        Action* action = DelayTime::create(1);
        // The tags are 1, 2, 1: the two to be removed surround the one that stays, so removal has
        // to carry on past an action that doesn't match.
        action->setTag(i == 1 ? 2 : 1);
        many->runAction(action);
    }
    manager->removeAllActionsByTag(1, many);
    EXPECT_EQ(many->getNumberOfRunningActions(), 1u);
    EXPECT_NE(many->getActionByTag(2), nullptr);
    many->stopAllActions();
    EXPECT_EQ(many->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(many->getActionByTag(2), nullptr);
}

TEST_F(ActionTest, ActionsPauseWithTheirNode) {
    Node* node = makeNode();
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    frames(1, 0.25f);
    node->pause();
    frames(4, 0.25f);
    // The four paused frames add up to a full second, enough to finish the move. They must not
    // count, so the node goes on from 25 to 50 after resume.
    EXPECT_EQ(node->getPositionX(), 25);
    node->resume();
    frames(1, 0.25f);
    EXPECT_EQ(node->getPositionX(), 50);

    // A node that is not running starts its actions paused; entering the scene lets them run.
    Node* offstage = Node::create();
    offstage->setActionManager(manager.get());
    offstage->runAction(MoveBy::create(1, Vec2(100, 0)));
    EXPECT_TRUE(manager->isTargetPaused(offstage));
    frames(2, 0.25f);
    EXPECT_EQ(offstage->getPositionX(), 0);
    offstage->onEnter();
    frames(2, 0.25f);
    EXPECT_EQ(offstage->getPositionX(), 50);
    // Made without makeNode, so the fixture won't wind it down; cleaning up here also ends the
    // half-finished move.
    offstage->onExit();
    offstage->cleanup();
}

struct Counted : DelayTime {
    // Sets its duration here because no factory is used. It keeps a pointer to the caller's
    // counter, so that integer has to outlive the action.
    explicit Counted(int* destroyed) : destroyed_(destroyed) { initWithDuration(0.5f); }
    ~Counted() override { ++*destroyed_; }
    int* destroyed_;
};

TEST_F(ActionTest, RunningActionsAreRetainedAndReleasedWhenDone) {
    Node* node = makeNode();
    int destroyed = 0;
    auto* action = new Counted(&destroyed);
    action->autorelease();
    node->runAction(action);
    // Draining drops the pool's reference, so from here on the running action is kept alive by the
    // manager alone. It has to be destroyed in the pass that completes it, frame 2, without
    // another drain.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(destroyed, 0);
    frames(1, 0.25f);
    EXPECT_EQ(destroyed, 0);
    frames(1, 0.25f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RemovingTheTargetWithCleanupStopsItsActions) {
    Node* parent = makeNode();
    // The RefPtr keeps the child alive after its removal, so its running count can still be read
    // at the end.
    RefPtr<Node> child(Node::create());
    child->setActionManager(manager.get());
    parent->addChild(child.get());
    int calls = 0;
    child->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
    frames(1, 0.25f);
    // Half of the delay is still left here. The four frames that follow would be more than enough
    // to fire the callback if the action were still running.
    parent->removeChild(child.get(), true);
    frames(4, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionMayRemoveItsOwnNodeInTheMiddleOfAStep) {
    // The parent holds the only reference to the child; removing it frees the child, which must
    // wait until its actions have been stepped (checked under ASan).
    Node* parent = makeNode();
    Node* child = Node::create();
    child->setActionManager(manager.get());
    parent->addChild(child);
    // Until this drain the pool also holds the child, which would hide a node freed too early.
    AutoreleasePool::instance().drain();
    bool after = false;
    // The removal comes from the first part of a sequence that still has a move to play, and
    // another action of the same node is waiting behind it in the same pass. Neither may run
    // afterwards.
    child->runAction(Sequence::create({CallFunc::create([&] { parent->removeChild(child, true); }),
                                       MoveBy::create(0.5f, Vec2(1, 1))}));
    child->runAction(CallFunc::create([&] { after = true; }));
    frames(2, 0.25f);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_FALSE(after);  // stopped with its node
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionAddedDuringAPassFirstStepsInTheNextFrame) {
    Node* first = makeNode();
    Node* second = makeNode();
    std::vector<int> moves;
    // The callback adds one action to a node whose turn is still to come and one to the node being
    // stepped. Both have to wait for frame 2, where a quarter of 4 gives 1.
    first->runAction(CallFunc::create([&] {
        second->runAction(MoveBy::create(1, Vec2(4, 0)));
        first->runAction(MoveBy::create(1, Vec2(4, 0)));
    }));
    frames(1, 0.25f);
    EXPECT_EQ(first->getPositionX(), 0);
    EXPECT_EQ(second->getPositionX(), 0);
    frames(1, 0.25f);
    EXPECT_EQ(first->getPositionX(), 1);
    EXPECT_EQ(second->getPositionX(), 1);
}

TEST_F(ActionTest, ActionRemovedDuringAPassIsNotSteppedAgain) {
    Node* node = makeNode();
    Action* later = MoveBy::create(1, Vec2(4, 0));
    // The callback runs first and stops the action that is next in the same pass, so that one must
    // be skipped before its first step.
    node->runAction(CallFunc::create([&] { node->stopAction(later); }));
    node->runAction(later);
    frames(2, 0.25f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionAlreadyRunningIsRefused) {
    Node* a = makeNode();
    Node* b = makeNode();
    Action* move = MoveBy::create(1, Vec2(4, 0));
    a->runAction(move);
    // An action keeps progress for one target, so the second runAction must have no effect: b gets
    // nothing and the run on a is not disturbed.
    b->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    frames(4, 0.25f);
    EXPECT_EQ(a->getPositionX(), 4);
    EXPECT_EQ(b->getPositionX(), 0);
}

TEST_F(ActionTest, PrivateClockRunsItsActionsFasterWithItsTimeScale) {
    // A board's own scheduler, ticked by the global one, ticks its own action manager at the
    // system priority.
    RefPtr<Scheduler> global(Scheduler::create());
    RefPtr<Scheduler> own(Scheduler::create());
    Scheduler* ownPtr = own.get();
    ActionManager* managerPtr = manager.get();
    // The callbacks capture plain pointers, which keep nothing alive. That is why both schedulers
    // are emptied at the end, while everything they call still exists.
    global->scheduleUpdate(ownPtr, -2147483647, false, [ownPtr](float dt) { ownPtr->update(dt); });
    own->scheduleUpdate(managerPtr, Scheduler::kPrioritySystem, false, [managerPtr](float dt) { managerPtr->update(dt); });
    own->setTimeScale(1.5f);
    Node* node = makeNode();
    node->runAction(MoveBy::create(1.5f, Vec2(150, 0)));
    // 0.5 s of global time becomes 0.75 s on the private clock, half of the move's 1.5 s, so the
    // node stands at 75. The second step completes it after 1 s of global time.
    global->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 75, 1e-4);
    global->update(0.5f);
    EXPECT_EQ(node->getPositionX(), 150);
    own->unscheduleAll();
    global->unscheduleAll();
}

}  // namespace
