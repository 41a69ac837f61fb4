// Menus of sprite items: press tracking, activation on a release inside, disabled items and
// menus, cancelled touches.

#include <gtest/gtest.h>

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/support/RenderFixture.h"

using namespace engine;
using test_support::colorNear;

namespace {

const Color4B kRed{255, 0, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kGrey{128, 128, 128, 255};

class MenuTest : public test_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The three images share one size but differ in colour, so the centre pixel alone tells
        // which state is on screen: red normal, blue selected, grey disabled.
        item = MenuItemSprite::create(Sprite::createWithTexture(solidTexture(20, 20, kRed)),
                                      Sprite::createWithTexture(solidTexture(20, 20, kBlue)),
                                      Sprite::createWithTexture(solidTexture(20, 20, kGrey)),
                                      [this](Ref* sender) {
                                          // The callback reads the item member only when it runs;
                                          // by then the assignment above has finished, so
                                          // comparing the sender with it is valid.
                                          ++activations;
                                          EXPECT_EQ(sender, item);
                                      });
        menu = Menu::create({item});  // centred: the item covers 40..60 both ways
        Scene* scene = newScene();
        scene->addChild(menu);
        show(scene);
    }
    // Reads the frame drawn last, so a test steps a frame after a touch or a state change before
    // it checks the colour.
    Color4B centre() { return pixel(50, 50); }

    MenuItemSprite* item = nullptr;
    Menu* menu = nullptr;
    int activations = 0;
};

// Follows one touch through its whole life: the menu keeps tracking while the finger is off the
// item, so coming back selects the item again and the release counts as exactly one activation.
TEST_F(MenuTest, PressShowsTheSelectedImageAndReleaseInsideActivates) {
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    EXPECT_TRUE(colorNear(centre(), kRed));
    runner->touchDown(0, 50, 50);
    runner->stepFrames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::TrackingTouch);
    EXPECT_TRUE(colorNear(centre(), kBlue));
    runner->touchMove(0, 90, 90);  // off the item: the press lets go
    runner->stepFrames(1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(colorNear(centre(), kRed));
    runner->touchMove(0, 55, 45);  // back on
    runner->stepFrames(1);
    EXPECT_TRUE(item->isSelected());
    runner->touchUp(0, 55, 45);
    runner->stepFrames(1);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    EXPECT_TRUE(colorNear(centre(), kRed));
}

TEST_F(MenuTest, ReleaseOutsideOrCancelDoesNotActivate) {
    runner->touchDown(0, 50, 50);
    // Down, move and up arrive with no frame between them, so the outcome has to come from the
    // touch events themselves, not from drawing.
    runner->touchMove(0, 5, 5);
    runner->touchUp(0, 5, 5);
    runner->stepFrames(1);
    runner->touchDown(0, 50, 50);
    runner->stepFrames(1);
    runner->touchCancel(0, 50, 50);
    runner->stepFrames(1);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(item->isSelected());
    // A touch that begins beside the item is not taken at all.
    runner->tap(0, 30, 50);
    EXPECT_EQ(activations, 0);
    // One unit inside the item's 40..60 square, so it counts, while x 30 above misses by ten. It
    // also shows that the cancelled touch left the menu ready for a new one.
    runner->tap(0, 41, 59);
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, DisabledItemShowsItsImageAndIgnoresTouches) {
    item->setEnabled(false);
    runner->stepFrames(1);
    EXPECT_TRUE(colorNear(centre(), kGrey));
    runner->touchDown(0, 50, 50);
    runner->stepFrames(1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(colorNear(centre(), kGrey));
    runner->touchUp(0, 50, 50);
    runner->stepFrames(1);
    EXPECT_EQ(activations, 0);
    item->setEnabled(true);
    // The item is enabled again first, so only the menu's own flag can stop the next tap.
    menu->setEnabled(false);
    runner->tap(0, 50, 50);
    EXPECT_EQ(activations, 0);
    menu->setEnabled(true);
    runner->tap(0, 50, 50);
    EXPECT_EQ(activations, 1);
}

}  // namespace
