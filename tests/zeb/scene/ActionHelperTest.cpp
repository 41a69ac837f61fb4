// The framework's sequence, spawn and filler actions, and the delayed calls on nodes.

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "zeb/scene/ZebAction.h"

namespace {

using engine::MoveBy;
using engine::Vec2;

// Each test gets a running scene with one node in it. The node starts at (0, 0), so a finished
// move leaves it exactly at the move's own vector.
class ActionHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        runner_.runScene(scene_);
        node_ = engine::Node::create();
        scene_->addChild(node_);
    }

    engine::HeadlessRunner runner_;
    engine::Scene* scene_ = nullptr;
    engine::Node* node_ = nullptr;
};

TEST_F(ActionHelpers, ALoneActionTakesItsOwnTimeAndEndsWhereItEnds) {
    // With one action the second half is filled by a ZebExtraAction of no length, so the duration
    // stays 0.5 + 0 = 0.5 s.
    ZebSequence* sequence = ZebSequence::create(MoveBy::create(0.5f, Vec2(30, 0)), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    EXPECT_NE(dynamic_cast<ZebExtraAction*>(sequence->getSecondAction()), nullptr);
    node_->runAction(sequence);
    // A frame lasts 1/60 s, so 30 frames cover the 0.5 s move.
    runner_.stepFrames(30);
    EXPECT_NEAR(node_->getPositionX(), 30.0f, 1e-3f);
    // The filler must not keep the sequence alive once the move is over.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);

    // A spawn lasts as long as its longer half, here max(0.25, 0) = 0.25 s or 15 frames. It moves
    // only y, as x still holds 30 from the sequence.
    ZebSpawn* spawn = ZebSpawn::create(MoveBy::create(0.25f, Vec2(0, 10)), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.25f);
    node_->runAction(spawn);
    runner_.stepFrames(15);
    EXPECT_NEAR(node_->getPositionY(), 10.0f, 1e-3f);
}

TEST_F(ActionHelpers, ListsFoldFromTheLeft) {
    // The three moves are told apart by direction and time: a and b take 0.25 s each along
    // different axes, and c takes 0.5 s to undo a.
    engine::FiniteTimeAction* a = MoveBy::create(0.25f, Vec2(10, 0));
    engine::FiniteTimeAction* b = MoveBy::create(0.25f, Vec2(0, 10));
    engine::FiniteTimeAction* c = MoveBy::create(0.5f, Vec2(-10, 0));
    ZebSequence* sequence = ZebSequence::create(a, b, c, nullptr);
    ASSERT_NE(sequence, nullptr);
    auto* inner = dynamic_cast<ZebSequence*>(sequence->getFirstAction());
    ASSERT_NE(inner, nullptr);  // ((a then b) then c)
    EXPECT_EQ(inner->getFirstAction(), a);
    EXPECT_EQ(inner->getSecondAction(), b);
    EXPECT_EQ(sequence->getSecondAction(), c);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);

    node_->runAction(sequence);
    runner_.stepFrames(30);  // halfway: a and b done
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 10.0f, 1e-3f);
    // The second half second runs c alone, which brings x from 10 back to 0.
    runner_.stepFrames(30);
    EXPECT_NEAR(node_->getPositionX(), 0.0f, 1e-3f);

    // Everything after the first null is left out.
    ZebSequence* cut = ZebSequence::create(MoveBy::create(0.1f, Vec2()), nullptr, MoveBy::create(5.0f, Vec2()));
    // The 5 s move behind the null would have made this 5.1 s.
    ASSERT_NE(cut, nullptr);
    EXPECT_FLOAT_EQ(cut->getDuration(), 0.1f);
    // The cast gives the leading null the type of an action pointer. A list that starts with null
    // holds no action, so the result is null and not an empty sequence.
    EXPECT_EQ(ZebSequence::create(static_cast<engine::FiniteTimeAction*>(nullptr), nullptr), nullptr);

    // Folding gives ((1 s with 2 s) with 0.5 s). The inner spawn lasts 2 s and the outer one
    // max(2, 0.5) = 2 s.
    ZebSpawn* spawn = ZebSpawn::create(MoveBy::create(1.0f, Vec2()), MoveBy::create(2.0f, Vec2()), MoveBy::create(0.5f, Vec2()), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
    EXPECT_NE(dynamic_cast<ZebSpawn*>(spawn->getFirstAction()), nullptr);
}

TEST_F(ActionHelpers, VectorsFoldTheSameWay) {
    EXPECT_EQ(ZebSequence::create(std::vector<engine::FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(ZebSpawn::create(std::vector<engine::FiniteTimeAction*>{}), nullptr);

    // A vector of one is padded with the same filler as a one-action argument list.
    ZebSequence* one = ZebSequence::create(std::vector<engine::FiniteTimeAction*>{MoveBy::create(0.3f, Vec2())});
    ASSERT_NE(one, nullptr);
    EXPECT_NE(dynamic_cast<ZebExtraAction*>(one->getSecondAction()), nullptr);

    ZebSpawn* three = ZebSpawn::create(std::vector<engine::FiniteTimeAction*>{
        MoveBy::create(0.3f, Vec2()), MoveBy::create(0.6f, Vec2()), MoveBy::create(0.9f, Vec2())});
    ASSERT_NE(three, nullptr);
    EXPECT_FLOAT_EQ(three->getDuration(), 0.9f);

    // A null in the list gives no action at all rather than a shortened one.
    EXPECT_EQ(ZebSequence::create(std::vector<engine::FiniteTimeAction*>{MoveBy::create(0.3f, Vec2()), nullptr}), nullptr);
}

TEST_F(ActionHelpers, ClonesAndReversesStayFrameworkActions) {
    // The parts move along different axes, so the position after half the time tells which part
    // ran first.
    ZebSequence* sequence = ZebSequence::create(MoveBy::create(0.5f, Vec2(20, 0)), MoveBy::create(0.5f, Vec2(0, 40)), nullptr);
    ZebSequence* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    ZebSequence* back = sequence->reverse();
    ASSERT_NE(back, nullptr);
    // The reverse undoes the second part first.
    auto* first = dynamic_cast<MoveBy*>(back->getFirstAction());
    ASSERT_NE(first, nullptr);
    node_->runAction(back);
    // Half of the reversed second: the y move has been undone from 0 to -40, while the x move has
    // not begun.
    runner_.stepFrames(30);
    EXPECT_NEAR(node_->getPositionY(), -40.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionX(), 0.0f, 1e-3f);

    // The halves differ in length, so the reverse must keep the longer time of 1 s and not the 0.5
    // s of the first half.
    ZebSpawn* spawn = ZebSpawn::create(MoveBy::create(0.5f, Vec2(20, 0)), MoveBy::create(1.0f, Vec2(0, 40)), nullptr);
    EXPECT_NE(spawn->clone(), nullptr);
    ZebSpawn* undo = spawn->reverse();
    ASSERT_NE(undo, nullptr);
    EXPECT_FLOAT_EQ(undo->getDuration(), 1.0f);

    // The zero length is what lets the filler pad a lone action without changing its time.
    ZebExtraAction* filler = ZebExtraAction::create();
    EXPECT_FLOAT_EQ(filler->getDuration(), 0.0f);
    EXPECT_NE(filler->clone(), nullptr);
    EXPECT_NE(filler->reverse(), nullptr);
}

TEST_F(ActionHelpers, RepeatCallsEveryIntervalWithTheInterval) {
    std::vector<float> calls;
    ASSERT_NE(zeb_scheduleActionRepeat(node_, 2.0f, [&calls](float t) { calls.push_back(t); }), nullptr);
    // 119 frames are one short of the 2 s interval, which shows that nothing is called at the
    // start or early.
    runner_.stepFrames(119);
    EXPECT_TRUE(calls.empty());
    runner_.stepFrames(1);  // two seconds
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 2.0f);
    // Another 4 s bring two more calls. Each gets the interval itself, not the time since the
    // start, which would read 2, 4, 6.
    runner_.stepFrames(240);
    EXPECT_EQ(calls, (std::vector<float>{2.0f, 2.0f, 2.0f}));
}

TEST_F(ActionHelpers, OnceCallsAfterTheDelayUnlessTheNodeLeaves) {
    std::vector<float> calls;
    zeb_scheduleActionOnce(node_, 0.5f, [&calls](float t) { calls.push_back(t); });
    // The delay of 0.5 s is 30 frames: 29 give no call and the next one does.
    runner_.stepFrames(29);
    EXPECT_TRUE(calls.empty());
    runner_.stepFrames(1);
    EXPECT_EQ(calls, std::vector<float>{0.5f});
    // A further second would be enough for two more calls if the action repeated.
    runner_.stepFrames(60);
    EXPECT_EQ(calls.size(), 1u);

    int late = 0;
    zeb_scheduleActionOnce(node_, 0.5f, [&late](float) { ++late; });
    // Leaving the scene drops the pending call, although the 60 frames run well past its delay.
    // The fixture holds only a plain pointer, so node_ is not used after this.
    node_->removeFromParent();
    runner_.stepFrames(60);
    EXPECT_EQ(late, 0);
}

// A refused request returns null and leaves no running action behind on the node.
TEST_F(ActionHelpers, NothingIsScheduledForANullNodeOrAnEmptyFunction) {
    EXPECT_EQ(zeb_scheduleActionOnce(nullptr, 1.0f, [](float) {}), nullptr);
    EXPECT_EQ(zeb_scheduleActionOnce(node_, 1.0f, std::function<void(float)>()), nullptr);
    EXPECT_EQ(zeb_scheduleActionRepeat(node_, 1.0f, std::function<void(float)>()), nullptr);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
}

}  // namespace
