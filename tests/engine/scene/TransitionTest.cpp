// Transitions: each shows both scenes on the way and ends with the new scene running and the
// old one exited.

#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/PageTurnTransition.h"
#include "engine/scene/SlideInTransition.h"
#include "engine/support/RenderFixture.h"

using namespace engine;

namespace {

// Runs each transition from a red scene to a blue one, samples a pixel on either side of the view
// at the midpoint, then checks the state left behind once it has finished. Both scenes fill the
// whole 100 x 100 view, so a sampled colour tells which scene covers that spot. A last test covers
// the arguments for which no transition is created.
const Color4B kRed{255, 0, 0, 255};
const Color4B kBlue{0, 0, 255, 255};

class TransitionTest : public test_support::RenderFixture {
protected:
    Scene* colouredScene(Color4B c) {
        Scene* scene = newScene();
        scene->addChild(LayerColor::create(c, 100, 100));
        return scene;
    }
    // The limits are loose because shading darkens red during a page turn; the low bound on the
    // other channel still keeps the two scenes apart.
    bool isRed(int x, int y) { return pixel(x, y).r > 120 && pixel(x, y).b < 50; }  // a turning page is shaded
    bool isBlue(int x, int y) { return pixel(x, y).b > 150 && pixel(x, y).r < 50; }
};

TEST_F(TransitionTest, EachTransitionShowsBothScenesHalfwayAndHandsOver) {
    using Edge = SlideInTransition::Edge;
    struct Case {
        const char* name;
        std::function<TransitionScene*(Scene*)> make;
        // View pixels count from the top-left corner, so a scene sliding in from the top is
        // expected at y 20, not 80.
        std::pair<int, int> newAt, oldAt;  // view pixels halfway through
    };
    const Case cases[] = {
        {"slide from left", [](Scene* s) { return SlideInTransition::create(0.5f, s, Edge::Left); }, {20, 50}, {80, 50}},
        {"slide from right", [](Scene* s) { return SlideInTransition::create(0.5f, s, Edge::Right); }, {80, 50}, {20, 50}},
        {"slide from top", [](Scene* s) { return SlideInTransition::create(0.5f, s, Edge::Top); }, {50, 20}, {50, 80}},
        {"slide from bottom", [](Scene* s) { return SlideInTransition::create(0.5f, s, Edge::Bottom); }, {50, 80}, {50, 20}},
        {"page forwards", [](Scene* s) { return PageTurnTransition::create(0.5f, s, false); }, {80, 50}, {20, 50}},
        {"page backwards", [](Scene* s) { return PageTurnTransition::create(0.5f, s, true); }, {20, 50}, {80, 50}},
    };
    for (const Case& c : cases) {
        // The references keep both scenes alive, so they can still be inspected after the runner
        // has let go of them.
        RefPtr<Scene> oldScene(colouredScene(kRed));
        show(oldScene.get());
        ASSERT_TRUE(oldScene->isRunning()) << c.name;
        RefPtr<Scene> newScene(colouredScene(kBlue));
        TransitionScene* transition = c.make(newScene.get());
        ASSERT_TRUE(transition) << c.name;
        SceneRunner::instance().replaceScene(transition);
        runner->stepFrames(1);  // the transition takes over at the end of this frame
        // At 60 frames a second, 0.5 s is 30 frames: 15 reach the middle, and the 20 stepped later
        // run past the end.
        runner->stepFrames(15);
        EXPECT_TRUE(isBlue(c.newAt.first, c.newAt.second)) << c.name << " " << pixel(c.newAt.first, c.newAt.second);
        EXPECT_TRUE(isRed(c.oldAt.first, c.oldAt.second)) << c.name << " " << pixel(c.oldAt.first, c.oldAt.second);
        runner->stepFrames(20);
        EXPECT_EQ(SceneRunner::instance().getRunningScene(), newScene.get()) << c.name;
        EXPECT_TRUE(newScene->isRunning()) << c.name;
        EXPECT_FALSE(oldScene->isRunning()) << c.name;
        // Whatever moved or scaled the scene on the way must be undone by the end.
        EXPECT_EQ(newScene->getPosition(), Vec2(0, 0)) << c.name;
        EXPECT_EQ(newScene->getScaleX(), 1) << c.name;
        for (auto [x, y] : {std::pair{5, 5}, {50, 50}, {95, 95}}) EXPECT_TRUE(isBlue(x, y)) << c.name;
    }
}

TEST_F(TransitionTest, RefusesNoSceneOrTheRunningOne) {
    RefPtr<Scene> running(colouredScene(kRed));
    // The scene has to be running already for the second refusal to apply; each refusal reports
    // one line.
    show(running.get());
    captureLog();
    EXPECT_EQ(SlideInTransition::create(0.5f, nullptr, SlideInTransition::Edge::Left), nullptr);
    EXPECT_EQ(PageTurnTransition::create(0.5f, running.get(), false), nullptr);
    EXPECT_EQ(logLines.size(), 2u);
}

}  // namespace
