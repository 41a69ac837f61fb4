// The page scene and the scene stack: mirrored pops, levels, popping to a class, the stack string.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/PageTurnTransition.h"
#include "engine/scene/SlideInTransition.h"
#include "engine/support/RenderFixture.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

using engine::PageTurnTransition;
using engine::SceneRunner;
using engine::SlideInTransition;
using Edge = engine::SlideInTransition::Edge;

// Drives named pages through the push, pop and replace functions and reads the outcome from the
// stack string, the running scene and the transition codes. A page carries a code for the way it
// came in, and a pop reads the code of the page just above its target to choose the opposite
// motion. Tests step a frame after an operation before they look at the running scene, and about
// 40 frames when a transition has to finish. A new page is held only by the pool, so it must be
// pushed or retained before the next frame. The pixel fixture repeats the central cases with real
// drawing.
ZebScene* page(const char* name) {
    ZebScene* scene = ZebScene::create();
    scene->setSceneName(name);
    return scene;
}

class SceneStack : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = page("root");
        runner_.runScene(root_);
    }

    // Frames enough for any push or pop transition of up to 0.5 s to end and hand over.
    void settle() { runner_.stepFrames(40); }

    // The stack root, a, b with the codes given, all transitions over.
    void stackOfThree(ZebScene::TRANSITION codeA, ZebScene::TRANSITION codeB) {
        // Each scene is pushed before the frame drains the pool that holds it.
        a_ = page("a");
        zeb_scenePush(a_);
        // The code is written by hand after a plain push, so no transition plays on the way in
        // while a later pop still finds codeA.
        a_->setTransition(codeA);
        runner_.stepFrames(1);
        b_ = page("b");
        zeb_scenePush(b_);
        b_->setTransition(codeB);
        runner_.stepFrames(1);
        ASSERT_EQ(zeb_sceneGetSceneStackString(), "root,a,b");
    }

    std::size_t depth() const { return zeb_sceneGetSceneStack().size(); }

    engine::HeadlessRunner runner_;
    // These pointers own nothing. The stack keeps the scenes alive, so a_ and b_ must not be used
    // after their scene has been popped unless they are assigned again.
    ZebScene* root_ = nullptr;
    ZebScene* a_ = nullptr;
    ZebScene* b_ = nullptr;
};

TEST_F(SceneStack, PoppingPlaysTheMirrorOfThePushForEveryTransition) {
    // Each row pairs a push function with the code it must leave on the scene and the motion
    // expected when that scene is popped. For page turns edge is not read, and for slides
    // backwards is not read.
    struct Case {
        void (*push)(engine::Scene*, float);
        ZebScene::TRANSITION code;
        bool slide;           // else a page turn
        Edge edge;            // the slide the pop shows
        bool backwards;       // the page turn the pop shows
    };
    // The pop reverses the push: a scene that slid in from the left goes away as the root slides
    // in from the right, and a page turned forward is turned backwards.
    const Case cases[] = {
        {zeb_scenePushSlideInLeft, ZebScene::TRANSITION_SLIDE_IN_LEFT, true, Edge::Right, false},
        {zeb_scenePushSlideInRight, ZebScene::TRANSITION_SLIDE_IN_RIGHT, true, Edge::Left, false},
        {zeb_scenePushSlideInTop, ZebScene::TRANSITION_SLIDE_IN_TOP, true, Edge::Bottom, false},
        {zeb_scenePushSlideInBottom, ZebScene::TRANSITION_SLIDE_IN_BOTTOM, true, Edge::Top, false},
        {zeb_scenePushPageForward, ZebScene::TRANSITION_PAGE_FORWARD, false, Edge::Left, true},
        {zeb_scenePushPageBackward, ZebScene::TRANSITION_PAGE_BACKWARD, false, Edge::Left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code);
        ZebScene* pushed = page("pushed");
        // The push takes 0.2 s, unlike the 0.5 s expected of the pop, so a pop that reused the
        // push's duration would fail below.
        c.push(pushed, 0.2f);
        EXPECT_EQ(pushed->getTransition(), c.code);
        // The newest scene is already the pushed one here, before any frame has run and while the
        // root is still the scene on show.
        EXPECT_EQ(zeb_getNewestSceneForMenu(), pushed);
        // While the push runs, the transition stands on the stack in the scene's place.
        EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,*null");
        settle();
        ASSERT_EQ(zeb_sceneGetRunning(), pushed);
        ASSERT_EQ(zeb_sceneGetSceneStackString(), "root,pushed");

        zeb_scenePop();
        // The pop updates the newest scene at once as well, ahead of the frame that starts the
        // transition.
        EXPECT_EQ(zeb_getNewestSceneForMenu(), root_);
        runner_.stepFrames(1);
        auto* transition = dynamic_cast<engine::TransitionScene*>(zeb_sceneGetRunning());
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->getInScene(), root_);
        EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);  // whatever the push took
        if (c.slide) {
            auto* slide = dynamic_cast<SlideInTransition*>(transition);
            ASSERT_NE(slide, nullptr);
            EXPECT_EQ(slide->getEdge(), c.edge);
        } else {
            auto* turn = dynamic_cast<PageTurnTransition*>(transition);
            ASSERT_NE(turn, nullptr);
            EXPECT_EQ(turn->isBackwards(), c.backwards);
        }
        // The pushed page has left the stack and the transition stands in the root's place. It is
        // not a page and has no name, so it prints as *null.
        EXPECT_EQ(zeb_sceneGetSceneStackString(), "*null");
        runner_.stepFrames(28);  // 29 frames: not yet 0.5 s
        EXPECT_EQ(zeb_sceneGetRunning(), transition);
        settle();
        // Every row must end with the root alone and running, because the next row starts from
        // that state.
        EXPECT_EQ(zeb_sceneGetRunning(), root_);
        EXPECT_EQ(zeb_sceneGetSceneStackString(), "root");
        EXPECT_TRUE(root_->isRunning());
    }
}

TEST_F(SceneStack, TheSceneAboveTheTargetDecidesTheTransition) {
    stackOfThree(ZebScene::TRANSITION_PAGE_FORWARD, ZebScene::TRANSITION_NONE);
    // b (code 0) is above the target a: a plain pop.
    zeb_scenePopToLevel(2);
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetRunning(), a_);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a");

    // Page a kept its code 5 while it was uncovered, and the new b comes in by a plain push with
    // code 0. A backwards turn below can therefore come only from a, not from the scene on top.
    zeb_scenePush(b_ = page("b"));
    runner_.stepFrames(1);
    // From [root, a, b] to level 1: a (code 5) is above the root, so the page turns backwards.
    zeb_scenePopToLevel(1);
    runner_.stepFrames(1);
    auto* turn = dynamic_cast<PageTurnTransition*>(zeb_sceneGetRunning());
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->isBackwards());
    EXPECT_EQ(turn->getInScene(), root_);
    settle();
    EXPECT_EQ(zeb_sceneGetRunning(), root_);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root");
}

TEST_F(SceneStack, ASceneThatIsNotAPageIsPoppedPlainly) {
    engine::Scene* plain = engine::Scene::create();
    // A plain scene has neither a page name nor a transition code, so it shows as *null in the
    // string, and the pop brings the root back within one frame instead of running a transition.
    zeb_scenePush(plain);
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,*null");
    zeb_scenePop();
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetRunning(), root_);
}

TEST_F(SceneStack, PopBackCountsFromTheTopAndIgnoresTooMany) {
    stackOfThree(ZebScene::TRANSITION_NONE, ZebScene::TRANSITION_NONE);
    // With three scenes on the stack, going back 3 would leave none and going back 7 would pass
    // the bottom. Both requests are dropped, unlike zeb_scenePopToLevel(0), which ends the runner.
    zeb_scenePopBack(3);
    zeb_scenePopBack(7);
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a,b");
    EXPECT_EQ(zeb_sceneGetRunning(), b_);

    // Three scenes less one gives level 2, so a becomes the running scene.
    zeb_scenePopBack(1);
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a");
    EXPECT_EQ(zeb_sceneGetRunning(), a_);

    zeb_scenePopToLevel(5);  // at or above the size: nothing
    // The request above left both scenes in place, so this one still has a to remove; it leaves
    // just the root.
    zeb_scenePopToRoot();
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root");
}

TEST_F(SceneStack, PopToClassFindsTheHighestPageOfThatName) {
    stackOfThree(ZebScene::TRANSITION_NONE, ZebScene::TRANSITION_NONE);
    EXPECT_TRUE(zeb_sceneCanPop("a"));
    EXPECT_TRUE(zeb_sceneCanPop("root"));
    EXPECT_FALSE(zeb_sceneCanPop("A"));  // names compare exactly
    // A null name is answered with false rather than compared.
    EXPECT_FALSE(zeb_sceneCanPop(nullptr));

    zeb_scenePopToClass("b");        // already on top
    zeb_scenePopToClass("missing");  // not on the stack
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a,b");

    // A second "a" on top: the search from the top finds it first, so nothing moves.
    zeb_scenePush(page("a"));
    runner_.stepFrames(1);
    zeb_scenePopToClass("a");
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a,b,a");

    // Three scenes lie above the root and all go in one call. The one just above the root has code
    // 0, so a single frame is enough to make the root run.
    zeb_scenePopToClass("root");
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root");
    EXPECT_EQ(zeb_sceneGetRunning(), root_);

    // The earlier a was popped, so the pointer is set again to the new page before it is compared
    // below.
    zeb_scenePush(a_ = page("a"));
    runner_.stepFrames(1);
    zeb_scenePush(page("b"));
    runner_.stepFrames(1);
    // Here the target is in the middle: b alone is removed, and its code 0 makes the pop plain.
    zeb_scenePopToClass("a");
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a");
    EXPECT_EQ(zeb_sceneGetRunning(), a_);
}

TEST_F(SceneStack, ReplaceWithInheritPassesTheCodeOn) {
    ZebScene* first = page("first");
    zeb_scenePushSlideInLeft(first, 0.3f);
    // The push has to be over before the replace, since the code is inherited from the running
    // scene and a transition still running would pass on code 0.
    settle();
    ZebScene* second = page("second");
    zeb_sceneReplace(second, true);
    // The code is already set when the call returns; no frame is needed for it.
    EXPECT_EQ(second->getTransition(), ZebScene::TRANSITION_SLIDE_IN_LEFT);
    EXPECT_EQ(zeb_getNewestSceneForMenu(), second);
    runner_.stepFrames(1);
    // One frame puts second in place directly, so inheriting a code does not make the replace
    // itself play a slide.
    ASSERT_EQ(zeb_sceneGetSceneStackString(), "root,second");

    // Popping the replacement still brings the root back from the right.
    zeb_scenePop();
    runner_.stepFrames(1);
    auto* slide = dynamic_cast<SlideInTransition*>(zeb_sceneGetRunning());
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->getEdge(), Edge::Right);
    settle();
    EXPECT_EQ(zeb_sceneGetRunning(), root_);
}

TEST_F(SceneStack, ReplaceFormsSetTheirCodeOrInheritIt) {
    ZebScene* third = page("third");
    // With false the new page takes the code of the form that was called. The root itself is
    // replaced here, so root_ is not used again in this test.
    zeb_sceneReplaceSlideInBottom(third, false, 0.2f);
    EXPECT_EQ(third->getTransition(), ZebScene::TRANSITION_SLIDE_IN_BOTTOM);
    runner_.stepFrames(1);
    // The replacement comes in with its own slide.
    auto* slide = dynamic_cast<SlideInTransition*>(zeb_sceneGetRunning());
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->getEdge(), Edge::Bottom);

    // The running scene is a transition now: inheriting from it gives code 0.
    ZebScene* fourth = page("fourth");
    zeb_sceneReplace(fourth, true);
    EXPECT_EQ(fourth->getTransition(), ZebScene::TRANSITION_NONE);
    settle();
    EXPECT_EQ(zeb_sceneGetRunning(), fourth);

    ZebScene* fifth = page("fifth");
    // Giving the outgoing page a code different from the form called next lets the test tell the
    // inherited code from the motion played.
    fourth->setTransition(ZebScene::TRANSITION_PAGE_BACKWARD);
    zeb_sceneReplacePageForward(fifth, true, 0.2f);
    EXPECT_EQ(fifth->getTransition(), ZebScene::TRANSITION_PAGE_BACKWARD);
    runner_.stepFrames(1);
    auto* turn = dynamic_cast<PageTurnTransition*>(zeb_sceneGetRunning());
    ASSERT_NE(turn, nullptr);
    EXPECT_FALSE(turn->isBackwards());  // the form's own motion, whatever the code
    settle();
    // Each replace swapped the top scene, so after three of them the stack still holds one.
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "fifth");
}

TEST_F(SceneStack, LevelsBelowOneAreReportedAndZeroEnds) {
    std::vector<std::string> log;
    // The hook writes to the local log by reference, so it has to be removed before the test
    // returns, as the last line does.
    zeb_osSetLogHook([&log](const std::string& line) { log.push_back(line); });
    zeb_scenePush(page("a"));
    runner_.stepFrames(1);

    // A level below zero is only reported: the stack keeps both scenes and the runner is not asked
    // to end.
    zeb_scenePopToLevel(-1);
    runner_.stepFrames(1);
    EXPECT_EQ(zeb_sceneGetSceneStackString(), "root,a");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("超出场景栈界限level=-1：root,a"), std::string::npos) << log.back();
    EXPECT_FALSE(SceneRunner::instance().isEndRequested());

    // Level 0 writes the same kind of report but also asks the runner to end. The request is
    // visible at once, without a frame.
    zeb_scenePopToLevel(0);
    EXPECT_NE(log.back().find("超出场景栈界限level=0：root,a"), std::string::npos) << log.back();
    EXPECT_TRUE(SceneRunner::instance().isEndRequested());
    zeb_osSetLogHook(nullptr);
}

TEST_F(SceneStack, PoppingTheLastSceneEndsTheRunner) {
    // The root is the only scene, so the pop leaves nothing to run and the end is requested within
    // the call.
    zeb_scenePop();
    EXPECT_TRUE(SceneRunner::instance().isEndRequested());
}

// The same stack, drawn: a scene that comes back, with or without a transition, is drawn again.
class SceneStackPixels : public test_support::RenderFixture {
protected:
    // Each colour has a single lit channel, which lets pointsShowing tell the scenes apart by
    // channel even when the drawn colour is darkened.
    static constexpr engine::Color4B kRoot{255, 0, 0, 255};
    static constexpr engine::Color4B kPushed{0, 0, 255, 255};
    static constexpr engine::Color4B kReplaced{0, 255, 0, 255};

    ZebScene* colouredPage(const char* name, engine::Color4B colour) {
        ZebScene* scene = page(name);
        scene->addChild(engine::LayerColor::create(colour, 100, 100));
        return scene;
    }
    // How many of a 10 x 10 grid of points over the frame show `colour` (a turning page is shaded).
    int pointsShowing(engine::Color4B colour) {
        int count = 0;
        // The samples lie at 5, 15, ... 95 on both axes, so a frame filled with the colour gives
        // 100.
        for (int y = 5; y < 100; y += 10) {
            for (int x = 5; x < 100; x += 10) {
                const engine::Color4B p = pixel(x, y);
                const bool dark = p.r < 40 && p.g < 40 && p.b < 40;
                // Each channel must be lit exactly where the wanted colour has it. Shaded red
                // (120, 0, 0) counts for kRoot, since only red is above 60; blue fails on two
                // channels, and black is already excluded as dark.
                const bool same = (p.r > 60) == (colour.r > 0) && (p.g > 60) == (colour.g > 0) && (p.b > 60) == (colour.b > 0);
                if (!dark && same) ++count;
            }
        }
        return count;
    }
};

TEST_F(SceneStackPixels, TheRevealedSceneIsDrawnDuringAndAfterEveryPopTransition) {
    void (*const pushes[])(engine::Scene*, float) = {zeb_scenePushSlideInLeft,   zeb_scenePushSlideInRight,
                                                     zeb_scenePushSlideInTop,    zeb_scenePushSlideInBottom,
                                                     zeb_scenePushPageForward,   zeb_scenePushPageBackward};
    // The test reads root after many frames, so it holds its own reference instead of relying on
    // the pool or the stack.
    engine::RefPtr<ZebScene> root(colouredPage("root", kRoot));
    show(root.get());
    for (std::size_t i = 0; i < std::size(pushes); ++i) {
        SCOPED_TRACE(::testing::Message() << "push " << i);
        pushes[i](colouredPage("pushed", kPushed), 0.2f);
        runner->stepFrames(40);
        ASSERT_EQ(pointsShowing(kPushed), 100);
        zeb_scenePop();
        runner->stepFrames(1 + 15);  // halfway through the 0.5 s pop
        // Each scene needs only 20 of the 100 points, a loose bound that has to hold for slides
        // and page turns alike.
        EXPECT_GE(pointsShowing(kRoot), 20) << "the scene being revealed is drawn";
        EXPECT_GE(pointsShowing(kPushed), 20) << "the scene leaving is drawn";
        runner->stepFrames(40);
        ASSERT_EQ(zeb_sceneGetRunning(), root.get());
        EXPECT_EQ(pointsShowing(kRoot), 100);
    }
}

TEST_F(SceneStackPixels, PopAfterAPlainReplaceOfATransitionedPushShowsTheRoot) {
    engine::RefPtr<ZebScene> root(colouredPage("root", kRoot));
    show(root.get());
    zeb_scenePushSlideInRight(colouredPage("pushed", kPushed), 0.2f);
    runner->stepFrames(40);
    // The pushed page had a slide code, but false keeps it from passing to the replacement. The
    // pop below is therefore plain, and two frames are enough where a 0.5 s slide would need about
    // thirty.
    zeb_sceneReplace(colouredPage("replaced", kReplaced), false);
    runner->stepFrames(2);
    ASSERT_EQ(pointsShowing(kReplaced), 100);
    zeb_scenePop();
    runner->stepFrames(2);
    ASSERT_EQ(zeb_sceneGetRunning(), root.get());
    // The root left the screen through a transition and returns without one, so it must have been
    // entered again and not merely placed on the stack.
    EXPECT_TRUE(root->isRunning());
    EXPECT_EQ(pointsShowing(kRoot), 100);
}

TEST(ZebSceneObject, StartsUnnamedAndClonesThroughItsFactory) {
    // The runner is created before the scene, whose content size is compared with the window size
    // below.
    engine::HeadlessRunner runner;
    ZebScene* scene = ZebScene::create();
    ASSERT_NE(scene, nullptr);
    // An unnamed page returns the text "<null>" and not a null pointer, so its name can be used as
    // a string.
    EXPECT_STREQ(scene->getSceneName(), "<null>");
    EXPECT_EQ(scene->getTransition(), ZebScene::TRANSITION_NONE);
    EXPECT_EQ(scene->getCreationLine(), 0);
    EXPECT_EQ(scene->getContentSize(), SceneRunner::instance().getWinSize());

    // Without a factory there is no copy (and a log line, not a crash).
    EXPECT_EQ(scene->cloneScene(), nullptr);
    EXPECT_EQ(scene->clone(), nullptr);

    int made = 0;
    scene->setCloneCallback([&made] {
        ++made;
        ZebScene* copy = page("copy");
        return copy;
    });
    ZebScene* copy = scene->cloneScene();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getSceneName(), "copy");
    auto* viaInterface = dynamic_cast<ZebScene*>(scene->clone());
    ASSERT_NE(viaInterface, nullptr);
    // No frame has run, so the pool still holds the first copy and its address cannot have been
    // reused; different pointers mean two separate scenes.
    EXPECT_NE(viaInterface, copy);
    EXPECT_EQ(made, 2);
}

}  // namespace
