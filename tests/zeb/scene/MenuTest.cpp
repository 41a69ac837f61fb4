// Buttons under real touches: the press and release springs, callbacks, disabled buttons, taps on
// a page that is being replaced, and buttons inside a clipping scroll view (the window refuses
// touches outside it; a drag of more than 60 units goes over to the view).

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebScrollView.h"
#include "zeb/scene/ZebSprite.h"

using namespace engine;

namespace {

// A node with a size and no picture: layout and touch tests need nothing drawn.
Node* box(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

// A 720 x 1280 frame, one design unit per pixel.
class MenuTest : public ::testing::Test {
protected:
    // The newest scene is kept outside the fixture and decides whether a button may fire. It is
    // cleared before and after each test, so that no scene of one test affects the next.
    void SetUp() override { zeb_setNewestSceneForMenu(nullptr); }
    void TearDown() override { zeb_setNewestSceneForMenu(nullptr); }

    // A 100 x 60 button counting its callbacks, centred on the visible area (360, 640).
    ZebMenu* button(float w = 100, float h = 60) {
        // Each state gets its own node of equal size, so tests can see which one is shown and
        // which one springs. The callbacks count into the fixture, so two buttons made here share
        // the same counters.
        ZebMenu* menu = ZebMenu::createWithNode(box(w, h), box(w, h), box(w, h));
        menu->setMenuCallback([this](ZebMenu* m) {
            ++taps;
            lastSender = m;
        });
        menu->setSelectedCallback([this](ZebMenu*) { ++presses; });
        menu->setUnselectedCallback([this](ZebMenu*) { ++releases; });
        return menu;
    }

    // Touches in design units (the runner takes view pixels, y down).
    void down(int id, float x, float y) { runner.touchDown(id, x, 1280 - y); }
    // A design y of 500 reaches the runner as 1280 - 500 = 780.
    void move(int id, float x, float y) { runner.touchMove(id, x, 1280 - y); }
    void up(int id, float x, float y) { runner.touchUp(id, x, 1280 - y); }
    void tap(int id, float x, float y) { runner.tap(id, x, 1280 - y); }
    void frame() { runner.stepFrames(1); }

    HeadlessRunner runner{Size(720, 1280)};
    int taps = 0, presses = 0, releases = 0;
    ZebMenu* lastSender = nullptr;
};

TEST_F(MenuTest, ButtonIsAsBigAsItsLargestNodeAndPlacedByItsCentre) {
    // Width and height are taken separately: 100 comes from the normal node and 60 from the
    // selected one. With the centre at (360, 640) the box starts at (360 - 50, 640 - 30) = (310,
    // 610), and both nodes sit at the button's middle, (50, 30).
    ZebMenu* menu = ZebMenu::createWithNode(box(100, 40), box(80, 60), nullptr);
    EXPECT_EQ(menu->getContentSize(), Size(100, 60));
    EXPECT_EQ(menu->getPosition(), Vec2(360, 640));
    EXPECT_EQ(menu->getBoundingBox(), Rect(310, 610, 100, 60));
    EXPECT_EQ(menu->getNormalNode()->getPosition(), Vec2(50, 30));
    EXPECT_EQ(menu->getSelectedNode()->getPosition(), Vec2(50, 30));
    EXPECT_FALSE(menu->isLabel());
    EXPECT_EQ(menu->getString(), "");
}

TEST_F(MenuTest, EarlyReleaseSpringsBackFromThePartlyGrownPress) {
    Scene* scene = Scene::create();
    ZebMenu* menu = button();
    scene->addChild(menu);
    runner.runScene(scene);
    Node* normal = menu->getNormalNode();
    Node* pressed = menu->getSelectedNode();

    down(1, 360, 640);
    // About 0.083 s, so the press is caught midway: the scale lies between 1 and 1.2, and the
    // position between (50, 30) and the full offset of 4 right and 4 down.
    runner.stepFrames(5);  // 5/60 s of the 0.15 s press
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    float grown = pressed->getScaleX();
    Vec2 shifted = pressed->getPosition();
    EXPECT_GT(grown, 1.0f);
    EXPECT_LT(grown, 1.2f);
    EXPECT_GT(shifted.x, 50);
    EXPECT_LT(shifted.x, 54);
    EXPECT_LT(shifted.y, 30);
    EXPECT_GT(shifted.y, 26);

    up(1, 360, 640);
    // Flushing delivers the release without stepping a frame. The normal node can thus be compared
    // exactly with what the pressed node had reached, before its own spring moves it.
    runner.flushTouches();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(lastSender, menu);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(normal->getScaleX(), grown);
    EXPECT_EQ(normal->getPosition(), shifted);

    // The spring back takes time as well: after 3 frames the node is still between the two scales,
    // and after 13 it rests at its original size and place.
    runner.stepFrames(3);
    EXPECT_LT(normal->getScaleX(), grown);
    EXPECT_GT(normal->getScaleX(), 1.0f);
    runner.stepFrames(10);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.0f);
    EXPECT_EQ(normal->getPosition(), Vec2(50, 30));

    // A full press reaches the effect scale and offset.
    down(1, 360, 640);
    // 12 frames are 0.2 s, longer than the 0.15 s press, so the values have settled.
    runner.stepFrames(12);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.2f);
    EXPECT_EQ(pressed->getPosition(), Vec2(54, 26));
    up(1, 360, 640);
    frame();
    EXPECT_EQ(taps, 2);
}

TEST_F(MenuTest, WithoutASelectedNodeTheNormalNodeTakesThePressEffect) {
    Scene* scene = Scene::create();
    // With no node to swap in, the normal one has to stay visible while pressed and go through the
    // same scale and offset, then return.
    ZebMenu* menu = ZebMenu::createWithNode(box(100, 60), nullptr, nullptr);
    scene->addChild(menu);
    runner.runScene(scene);
    Node* normal = menu->getNormalNode();
    down(1, 360, 640);
    runner.stepFrames(12);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.2f);
    EXPECT_EQ(normal->getPosition(), Vec2(54, 26));
    up(1, 360, 640);
    runner.stepFrames(12);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_EQ(normal->getPosition(), Vec2(50, 30));
}

// A picture name in GBK finds the same frame for a button as for a sprite.
TEST_F(MenuTest, ButtonsAndSpritesTakePictureNamesAlike) {
    const std::string utf8 = "按钮.png";
    // 16 x 8 pixels of four bytes each, all opaque white. The unusual size lets the checks below
    // recognise the frame by its dimensions.
    engine::RefPtr<Texture2D> texture(Texture2D::createWithData(std::vector<std::uint8_t>(16 * 8 * 4, 255).data(), 16, 8));
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 16, 8)), utf8);
    const std::string gbk = zeb_utf8ToGbk(utf8);
    // If the conversion left the name unchanged, the lookups below would succeed without proving
    // anything.
    ASSERT_NE(gbk, utf8);
    ZebMenu* menu = ZebMenu::createWithImage(gbk);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getContentSize(), Size(16, 8));
    EXPECT_EQ(ZebSprite::create(gbk)->getContentSize(), Size(16, 8));
    // The frame cache is shared by the whole program, so the frame is taken out again for the
    // tests that follow.
    SpriteFrameCache::instance().removeSpriteFrameByName(utf8);
}

TEST_F(MenuTest, DisabledButtonShowsItsDisabledNodeAndIgnoresTouches) {
    Scene* scene = Scene::create();
    ZebMenu* menu = button();
    // Disabled before it joins the scene, so the right node must show without a touch or a later
    // change.
    menu->setEnabled(false);
    scene->addChild(menu);
    runner.runScene(scene);
    EXPECT_TRUE(menu->getDisabledNode()->isVisible());
    EXPECT_FALSE(menu->getNormalNode()->isVisible());

    down(1, 360, 640);
    runner.stepFrames(5);
    // All three nodes are checked, since a spring started on a hidden node would not be seen. No
    // running action also rules out one that has yet to move anything.
    for (Node* node : {menu->getNormalNode(), menu->getSelectedNode(), menu->getDisabledNode()}) {
        EXPECT_EQ(node->getScaleX(), 1.0f);
        EXPECT_EQ(node->getPosition(), Vec2(50, 30));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
    up(1, 360, 640);
    frame();
    // The counters only ever go up, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(presses + releases + taps, 0);

    menu->setEnabled(true);
    tap(1, 360, 640);
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, NoEffectMeansNoSpring) {
    Scene* scene = Scene::create();
    ZebMenu* menu = button();
    menu->setEffectEnable(false);
    scene->addChild(menu);
    runner.runScene(scene);
    down(1, 360, 640);
    runner.stepFrames(5);
    // Switching the effect off removes the growth only: the selected callback still runs.
    EXPECT_EQ(menu->getSelectedNode()->getScaleX(), 1.0f);
    EXPECT_EQ(presses, 1);
    up(1, 360, 640);
    frame();
}

TEST_F(MenuTest, ButtonOfTheOutgoingSceneDoesNotFireDuringAReplace) {
    Scene* first = Scene::create();
    ZebMenu* old = button();
    first->addChild(old);
    runner.runScene(first);

    // The press has to reach the old button before the replacement, because the case is about a
    // touch that spans both pages.
    down(1, 360, 640);
    frame();
    ASSERT_EQ(presses, 1);
    // The page is replaced while the finger is down: the new page is the newest scene at once.
    Scene* second = Scene::create();
    int newTaps = 0;
    ZebMenu* fresh = ZebMenu::createWithNode(box(100, 60), box(100, 60), nullptr);
    fresh->setMenuCallback([&newTaps](ZebMenu*) { ++newTaps; });
    second->addChild(fresh);
    // Set before the replacement starts, so the old button's scene is already outdated when the
    // finger lifts.
    zeb_setNewestSceneForMenu(second);
    SceneRunner::instance().replaceScene(TransitionScene::create(0.5f, second));
    up(1, 360, 640);
    frame();
    // The old button still gets its release and leaves the pressed state, but its menu callback is
    // held back because its scene is no longer the newest.
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(taps, 0);

    // 40 frames are about 0.67 s, which outlasts the 0.5 s transition. Only then is the new page
    // the running scene and its button tapped.
    runner.stepFrames(40);
    ASSERT_EQ(SceneRunner::instance().getRunningScene(), second);
    tap(2, 360, 640);
    EXPECT_EQ(newTaps, 1);
}

TEST_F(MenuTest, FirstTapRecordsItsSceneAsTheNewest) {
    Scene* scene = Scene::create();
    scene->addChild(button());
    runner.runScene(scene);
    // SetUp left no newest scene. A button then fires anyway and records the scene it is in.
    tap(1, 360, 640);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(zeb_getNewestSceneForMenu(), scene);
}

// A clipping 400 x 400 vertical view, window (160, 440)-(560, 840), over 400 x 1200 content at
// its top (offset -800). A 200 x 200 button sits on the view's bottom edge: world y 370 to 570.
class MenuInScrollViewTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Scene* scene = Scene::create();
        view = ZebScrollView::create(Size(400, 400));
        view->setDirection(ZebScrollView::VERTICAL);
        view->setInnerContentSize(Size(400, 1200));
        menu = button(200, 200);
        // In content units. With the window's bottom at 440 and the offset of -800, the centre
        // lies at world y 440 + 830 - 800 = 470 and x 160 + 200 = 360, which gives the range 370
        // to 570.
        menu->setPosition(200, 830);
        view->addChild(menu);
        scene->addChild(view);
        runner.runScene(scene);
    }

    // From (360, 500) upwards in steps of 10 to `distance` units, then up.
    void dragUp(float distance) {
        down(1, 360, 500);
        frame();
        // For 59 the loop stops at 50 and the last move adds 9; for 61 it stops at 60 and the last
        // move adds 1. The finger stays down afterwards, so callers send the release themselves.
        for (float d = 10; d < distance; d += 10) {
            move(1, 360, 500 + d);
            frame();
        }
        move(1, 360, 500 + distance);
        frame();
    }

    ZebScrollView* view = nullptr;
    ZebMenu* menu = nullptr;
};

TEST_F(MenuInScrollViewTest, ButtonFindsTheViewAndRefusesTouchesOutsideItsWindow) {
    EXPECT_EQ(menu->getScrollViewAncestor(), view);
    // Height 400 lies within the button's 370 to 570 but under the window's lower edge at 440.
    // Neither the button nor the view may take the touch.
    tap(1, 360, 400);  // on the button, below the window
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
    tap(1, 360, 500);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuInScrollViewTest, DragOf59UnitsStaysWithTheButton) {
    dragUp(59);
    EXPECT_TRUE(menu->getItem()->isSelected());
    EXPECT_EQ(view->getInnerContentOffset().y, -800);
    // The release at 500 + 59 = 559 is still below the button's top edge at 570, so it counts as a
    // tap.
    up(1, 360, 559);
    frame();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(view->getInnerContentOffset().y, -800);
}

TEST_F(MenuInScrollViewTest, DragOf61UnitsScrollsTheViewAndCancelsThePress) {
    dragUp(61);
    EXPECT_FALSE(menu->getItem()->isSelected());
    // Handing the touch over releases the button once, without a tap, and leaves the view as the
    // holder of the touch.
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->getHeldTouchCount(), 1u);
    // The view saw the way from the start: 60 units arm the drag, the last unit scrolls.
    EXPECT_FLOAT_EQ(view->getInnerContentOffset().y, -799);
    // From 561 to 581 the finger moves 20 units, and now all of them scroll: -799 + 20 = -779.
    move(1, 360, 581);
    frame();
    EXPECT_FLOAT_EQ(view->getInnerContentOffset().y, -779);
    up(1, 360, 581);
    // Half a second leaves time for the spring back. The lift must not add a late tap.
    runner.stepFrames(30);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(view->getHeldTouchCount(), 0u);
    // The press sprang back.
    EXPECT_FLOAT_EQ(menu->getNormalNode()->getScaleX(), 1.0f);
    EXPECT_EQ(menu->getNormalNode()->getPosition(), Vec2(100, 100));
}

}  // namespace
