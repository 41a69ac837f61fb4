// Preview boards that play themselves: the first tap, the auto player's pace, the cycle with its
// fades, pausing; and the attract demo.

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Watches boards that play by themselves: small previews and the demo. A preview moves through the
// bits of auto_flags: pending until its first second is over, none while it plays, then ending and
// cleared before it fills itself again and returns to none. Its pace and its score limit are
// static members, which are shared by all boards. The tests wait for these states with runUntil()
// and a frame limit, so a cycle that gets stuck fails instead of hanging.
class Preview : public BoardFixture {
protected:
    moverbase* preview(game_mode mode) {
        // create_auto_circle() takes no mode, so the mode has to be put in this global before the
        // board is created.
        page_next_gm = mode;
        scene_ = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene_->addChild(layer);
        moverbase* b = moverbase::create_auto_circle(layer, engine::Size(360, 640), zeb_vsAt(0.5f, 0.5f));
        runner.runScene(scene_);
        return b;
    }
};

TEST_F(Preview, WaitsASecondThenTapsWhenTheTileReachesTheBottom) {
    moverbase* b = preview(gm_wave);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->preview);
    EXPECT_FALSE(b->isTouchEnabled()) << "a preview takes no touches";
    EXPECT_EQ(b->auto_flags, static_cast<unsigned>(moverbase::af_pending));
    // These 58 frames stay just short of the one-second wait, so nothing may have been tapped yet.
    frames(58);
    EXPECT_EQ(b->score, 0);
    EXPECT_FALSE(b->running);
    ASSERT_TRUE(runUntil([&] { return b->score > 0; }, 240));
    // The tapped row was at the bottom or one above it.
    EXPECT_LE(b->current_row.distanceFrom(b->bottom_row), 2u);
    EXPECT_EQ(audio(".mp3") + audio(".wav"), 0) << "previews are silent";
}

// The wait is 0.75 / speed held between 0.2 and 0.5 s. Speed 1 would give 0.75 and is cut to 0.5,
// speed 2 gives 0.375, and speed 5 would give 0.15 and is raised to 0.2, which lies within the
// tolerance.
TEST_F(Preview, AutoPlayerWaitsThreeQuartersOfARowBetweenTwoTenthsAndAHalfSecond) {
    moverbase* b = preview(gm_race);  // a tap-driven board: it waits for every tap
    ASSERT_TRUE(runUntil([&] { return b->score > 0; }, 300));
    struct Case {
        float speed, wait;
    };
    for (Case c : {Case{1, 0.5f}, Case{2, 0.375f}, Case{5, 0.19f}}) {
        b->speed_rule = [b, c] {
            b->speed = c.speed;
            b->row_time = 1 / c.speed;
        };
        // The wait is read after a tap made at the new speed; before that it may still belong to
        // the old one.
        const int before = b->score;
        ASSERT_TRUE(runUntil([&] { return b->score > before; }, 300));
        EXPECT_NEAR(moverbase::auto_wait, c.wait, 0.02f) << c.speed;
    }
}

TEST_F(Preview, CycleFadesOutClearsRefillsAndFadesIn) {
    moverbase* b = preview(gm_lives);
    ASSERT_TRUE(runUntil([&] { return (b->auto_flags & moverbase::af_ending) != 0; }, 60 * 60));
    // A preview round ends by losing, or by passing its score limit once more than 12 seconds have
    // gone by.
    EXPECT_TRUE(b->over || (b->score > moverbase::auto_limit && b->elapsed > 12));
    ASSERT_FALSE(b->fade_list.empty());
    // This picture is looked at before the board is cleared; afterwards the list is emptied and
    // refilled, so a new one is fetched.
    engine::Node* picture = b->fade_list.front();
    frames(43);  // 0.72 s: the fade-out is done
    EXPECT_NEAR(picture->getOpacity(), 17, 3) << "it stops at the last value it set";
    ASSERT_TRUE(runUntil([&] { return (b->auto_flags & moverbase::af_cleared) != 0; }, 10));
    EXPECT_TRUE(b->fade_list.empty());
    ASSERT_TRUE(runUntil([&] { return !b->fade_list.empty(); }, 10)) << "the restart fills the board again";
    EXPECT_FALSE(b->running);
    engine::Node* fresh = b->fade_list.front();
    EXPECT_LT(fresh->getOpacity(), 40);
    frames(50);
    EXPECT_EQ(fresh->getOpacity(), 255);
    // The flags return to zero when the fade-in is done, and the new round starts from score 0
    // with a limit between 27 and 42.
    ASSERT_TRUE(runUntil([&] { return b->auto_flags == 0 && b->running; }, 20));
    EXPECT_FALSE(b->over);
    EXPECT_EQ(b->score, 0);
    const int limit = moverbase::auto_limit;
    EXPECT_GE(limit, 27);
    EXPECT_LE(limit, 42);
}

// The number of children is compared as well, so that a result layer added without setting
// result_holder would still be noticed.
TEST_F(Preview, EndOfAPreviewGameShowsNoResultLayer) {
    moverbase* b = preview(gm_timed);
    const std::size_t children = b->getChildrenCount();
    ASSERT_TRUE(runUntil([&] { return b->over != 0; }, 60 * 40));
    frames(90);
    EXPECT_EQ(b->result_holder, nullptr);
    EXPECT_EQ(b->getChildrenCount(), children);
}

TEST_F(Preview, PausedPreviewNeitherScrollsNorTaps) {
    moverbase* b = preview(gm_wave);
    ASSERT_TRUE(runUntil([&] { return b->score > 2; }, 400));
    b->auto_flags |= moverbase::af_paused;
    const int score = b->score;
    const float y = b->tile_layer->getPositionY();
    frames(120);
    EXPECT_EQ(b->score, score);
    EXPECT_FLOAT_EQ(b->tile_layer->getPositionY(), y);
    // Clearing this single bit leaves the other states as they were, and the preview must go on
    // from where it stood.
    b->auto_flags &= ~static_cast<unsigned>(moverbase::af_paused);
    ASSERT_TRUE(runUntil([&] { return b->score > score; }, 200));
}

// The game starts before the preview's own second is over. The 90 frames run past that second, and
// the removed preview must still be pending.
TEST_F(Preview, PreviewOnAStartOverlayStaysFrozenWhenTheGameStartsFirst) {
    moverbase* game = board(gm_wave);
    moverbase* p = game->overlay_preview;
    ASSERT_NE(p, nullptr);
    p->retain();  // the overlay and its preview go with the start
    game->startGame();
    frames(90);
    EXPECT_FALSE(p->running);
    EXPECT_TRUE(p->auto_flags & moverbase::af_pending);
    p->release();
}

// This time the preview is already playing, so its auto player is registered under 1993. No extra
// reference is taken, since one would keep the tiles from going back; p then serves just as a key
// for the lookup.
TEST_F(Preview, APreviewThatGoesWithItsOverlayIsLetGo) {
    moverbase* game = board(gm_wave);
    moverbase* p = game->overlay_preview;
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(runUntil([&] { return p->running != 0; }, 120)) << "the start step has run";
    __kora__::hSNode* sound = __kora__::hSNode::getInstance();
    EXPECT_EQ(sound->funcCountFor(p, 1993), 1u);
    const std::size_t pages = Page::countInUse();
    game->startGame();
    frames(3);
    EXPECT_EQ(sound->funcCountFor(p, 1993), 0u) << "no auto player holds the gone board";
    EXPECT_LT(Page::countInUse(), pages) << "its tiles went back to the pools";
}

// A wrong tap lifts the extra speed to 3.5, which falls by 0.2 a frame and reaches 0.5 after 15
// frames. At 30 frames the time scale is therefore about 1.5.
TEST_F(Preview, AttractDemoScrollsForEverAndAWrongTapSpeedsItUp) {
    moverbase* demo = board(gm_demo);
    frames(600);
    EXPECT_FALSE(demo->over);
    EXPECT_GT(demo->bottom_row.distanceFrom(moverbase::RowPos(0)), 3u);
    tap(whiteOf(demo));
    frames(30);
    EXPECT_GT(demo->timeScale(), 1.4f);
    frames(60 * 6);
    EXPECT_LT(demo->fx_extra, 0.05f) << "about five seconds later it is back to its own pace";
    EXPECT_FALSE(demo->over);
}

}  // namespace
