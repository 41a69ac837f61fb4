// Anchor, scale and position helpers, and the breathing scale.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hScale.h"
#include "support/RandState.h"

namespace {

using namespace __kora__;
using engine::Node;
using engine::Size;
using engine::Vec2;

// The helpers under test turn anchor fractions into offsets by way of the content size, so a node
// must have a non-zero size before its position can be checked.
Node* sized(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

// Allows for float rounding in the transforms, which exact comparison would not, and prints the
// whole vector whichever coordinate is off.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << actual;
}

TEST(NodeHelpersTest, ChangeAnchorPointShiftsThePositionAndKeepsTheNodeInPlace) {
    engine::RefPtr<Node> parent(Node::create());
    Node* node = sized(100, 50);
    parent->addChild(node);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setScale(2);
    node->setPosition(300, 400);
    // Anchor and position both change below, so a fixed corner in world space is what shows that
    // the node has not moved on screen.
    const Vec2 cornerBefore = node->convertToWorldSpace(Vec2(0, 0));

    __change_anchor_point(node, 0, 0);
    // The old anchor lay half the scaled size from the corner: 300 - 0.5 * 100 * 2 = 200 and 400 -
    // 0.5 * 50 * 2 = 350. Leaving out the scale would give (250, 375).
    expectNear(node->getPosition(), Vec2(200, 350));
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), cornerBefore);
}

TEST(NodeHelpersTest, ChangeAnchorPointFromAnIgnoredAnchorStartsAtTheCorner) {
    engine::RefPtr<Node> parent(Node::create());
    Node* node = sized(80, 40);
    parent->addChild(node);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // With the anchor ignored, the position places the corner although the anchor says (0.5, 0.5).
    // The shift must therefore be counted from (0, 0): x = 10 + 0.5 * 80 = 50, and y stays 20.
    node->setIgnoreAnchorPointForPosition(true);
    node->setPosition(10, 20);
    const Vec2 cornerBefore = node->convertToWorldSpace(Vec2(0, 0));

    __change_anchor_point(node, 0.5f, 0);
    EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());
    expectNear(node->getPosition(), Vec2(50, 20));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), cornerBefore);
}

TEST(NodeHelpersTest, AnchorSettersAndSizeFractions) {
    engine::RefPtr<Node> node(sized(200, 60));
    node->setIgnoreAnchorPointForPosition(true);
    struct Case {
        void (*set)(Node*);
        Vec2 anchor;
    };
    for (Case c : {Case{setAp_mm, {0.5f, 0.5f}}, Case{setAp_lm, {0, 0.5f}}, Case{setAp_rm, {1, 0.5f}}}) {
        // Set again for each setter, because the one before has cleared the flag and the check
        // below would then pass without the setter doing anything.
        node->setIgnoreAnchorPointForPosition(true);
        c.set(node.get());
        EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(node->getAnchorPoint(), c.anchor);
    }
    // No factor means the full size, one factor applies to both axes, and two apply to x and y
    // separately: 0.25 * 200 = 50, 2 * 60 = 120.
    EXPECT_EQ(ccp_by_ccs(node.get()), Vec2(200, 60));
    EXPECT_EQ(ccp_by_ccs(node.get(), 0.5f), Vec2(100, 30));
    EXPECT_EQ(ccp_by_ccs(node.get(), 0.25f, 2), Vec2(50, 120));
}

TEST(NodeHelpersTest, RandomPointLiesOnTheCircle) {
    // A fixed state makes the angles the same in every run.
    h_rand_set_state(7);
    for (float r : {5.0f, 7.0f, 13.0f}) {
        const Vec2 p = ccp_by_rrad(r);
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-4f);
    }
    // Angle 0 (h_rand() == 0) points straight up: (0, r).
    h_rand_set_state(kora_test::stateBefore(0x80000000u));  // h_rand() gives 0
    // The distance check above passes for any angle, so this draw is what fixes where the angle
    // starts.
    expectNear(ccp_by_rrad(9), Vec2(0, 9));
}

TEST(NodeHelpersTest, ResetScaleFromWorldCancelsTheAncestorsScales) {
    engine::RefPtr<Node> root(Node::create());
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setScale(2, 4);
    middle->setScale(0.5f, 0.5f);
    // The ancestors multiply to 2 * 0.5 = 1 in x and 4 * 0.5 = 2 in y. Dividing the wanted world
    // scale by that gives 0.6 and 0.5.
    __reset_scale_from_wrold(leaf, 0.6f, 1.0f);
    EXPECT_FLOAT_EQ(leaf->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(leaf->getScaleY(), 0.5f);

    Node* alone = Node::create();
    __reset_scale_from_wrold(alone, 0.4f, 0.3f);  // no ancestors: the product is 1
    EXPECT_FLOAT_EQ(alone->getScaleX(), 0.4f);
    EXPECT_FLOAT_EQ(alone->getScaleY(), 0.3f);

    // A zero in the chain makes the x product 0, which cannot be divided by. The leaf gets a known
    // scale first, so the check can tell that it was left alone.
    middle->setScaleX(0);
    leaf->setScale(1);
    __reset_scale_from_wrold(leaf, 1, 1);  // refused, the scale stays finite
    EXPECT_FLOAT_EQ(leaf->getScaleX(), 1);
}

class BreathingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        page_ = Node::create();
        scene_->addChild(page_);
        headless_.runScene(scene_);
    }
    Node* button() {
        Node* node = sized(100, 40);
        page_->addChild(node);
        return node;
    }

    engine::HeadlessRunner headless_;
    engine::Scene* scene_ = nullptr;
    Node* page_ = nullptr;
};

TEST_F(BreathingTest, WaitsForItsDelayThenWobblesWithinThreePercent) {
    hScale* breathing = hScale::create();
    // The action runs on the page and scales the buttons inserted into it, so the tests count
    // running actions on the page and not on a button.
    page_->runAction(breathing);
    Node* a = button();
    // A scale other than 1 shows that the swing is relative to the button's own scale: three
    // percent of 2 gives a range of 1.94 to 2.06.
    a->setScale(2);
    breathing->insert(a, 1.0f, 0.5f);
    headless_.stepFrames(20);  // a third of a second: still waiting
    EXPECT_EQ(a->getScaleX(), 2.0f);
    EXPECT_EQ(a->getScaleY(), 2.0f);

    // The starting values lie outside the reachable range, so the first sample replaces them.
    float lowX = 10, highX = 0, lowY = 10, highY = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        headless_.stepFrames(1);
        lowX = std::min(lowX, a->getScaleX());
        highX = std::max(highX, a->getScaleX());
        lowY = std::min(lowY, a->getScaleY());
        highY = std::max(highY, a->getScaleY());
    }
    EXPECT_GE(lowX, 2 * 0.97f - 1e-4f);
    EXPECT_LE(highX, 2 * 1.03f + 1e-4f);
    EXPECT_GE(lowY, 2 * 0.97f - 1e-4f);
    EXPECT_LE(highY, 2 * 1.03f + 1e-4f);
    // The full swing is 2 * 0.06 = 0.12, and more than 0.10 is asked for. The bounds above alone
    // would also pass for a button that stands still.
    EXPECT_GT(highX - lowX, 2 * 0.05f);  // it does breathe: nearly the full swing
    EXPECT_GT(highY - lowY, 2 * 0.05f);
    EXPECT_EQ(page_->getNumberOfRunningActions(), 1u);
}

TEST_F(BreathingTest, FinishesAtTheNextStepOnceItsButtonsAreGone) {
    hScale* breathing = hScale::create();
    page_->runAction(breathing);
    Node* a = button();
    Node* b = button();
    breathing->insert(a, 1.0f, h_rand_0_1());
    breathing->insert(b, 1.0f, h_rand_0_1());
    headless_.stepFrames(5);
    EXPECT_EQ(breathing->size(), 2u);
    // The action learns of the removal when it next steps, so a frame has to pass before its size
    // drops.
    a->removeFromParent();
    headless_.stepFrames(1);
    EXPECT_EQ(breathing->size(), 1u);
    EXPECT_EQ(page_->getNumberOfRunningActions(), 1u);
    b->removeFromParent();
    headless_.stepFrames(1);
    EXPECT_EQ(page_->getNumberOfRunningActions(), 0u);
}

TEST_F(BreathingTest, PersistentActionOutlivesItsButtons) {
    // This reference keeps the action valid for the calls below even if the page were to let go of
    // it.
    engine::RefPtr<hScale> breathing(hScale::create());
    breathing->setPersistent(true);
    page_->runAction(breathing.get());
    // Nothing was inserted, so the list is empty from the first step. Only the flag keeps the
    // action going, as the last two lines show by clearing it.
    headless_.stepFrames(3);
    EXPECT_EQ(page_->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(breathing->isDone());
    breathing->setPersistent(false);
    headless_.stepFrames(1);
    EXPECT_EQ(page_->getNumberOfRunningActions(), 0u);
}

}  // namespace
