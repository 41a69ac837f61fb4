// The board's reaction to a finished game: the failure shake, the button lock while the
// reaction plays, and the slide to the result layer.

#include <gtest/gtest.h>

#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Ends boards by tapping a wrong tile or calling OverLayer, then steps frames to watch what
// follows. A played board moves, creates result_holder after about 30 frames and slides out, while
// the shared button lock refuses requests until the holder is in place. A preview only sets its
// over flag and gains no children.
class Reaction : public BoardFixture {};

TEST_F(Reaction, FailureShakesTheBoardThenSlidesToTheResultAfterHalfASecond) {
    moverbase* b = started(gm_wave);
    const engine::Vec2 home = b->getPosition();
    tap(whiteOf(b));
    ASSERT_TRUE(b->over);
    bool moved = false;
    int frameCount = 2;  // the tap's own frames
    engine::Vec2 last = b->getPosition();
    while (!b->result_holder && frameCount < 60) {
        // Sampled before the step, so after the loop it holds the position from just before the
        // frame that created the holder, when the slide could not yet have moved the board.
        last = b->getPosition();
        frames(1);
        ++frameCount;
        moved = moved || b->getPosition().distance(home) > 1;
    }
    EXPECT_TRUE(moved) << "the board shakes";
    EXPECT_NEAR(last.distance(home), 0, 0.01f) << "and is back where it was before the result comes";
    ASSERT_NE(b->result_holder, nullptr);
    EXPECT_NEAR(frameCount, 30, 2) << "the result layer comes after 0.5 s";
    EXPECT_FLOAT_EQ(b->result.value, static_cast<float>(b->score));
    frames(60);
    EXPECT_NEAR(b->root_layer->getPositionY(), -0.5f * zeb_vsHeight(), 1) << "the board has slid out";
    EXPECT_NEAR(b->result_holder->getPositionY(), 0.5f * zeb_vsHeight(), 1) << "the result has slid in";
}

TEST_F(Reaction, ButtonsAreRefusedWhileTheReactionPlays) {
    moverbase* b = started(gm_timed);
    tap(whiteOf(b));
    ASSERT_TRUE(b->over);
    // With the tap's two frames these 25 make 27, just short of the roughly 30 after which the
    // result comes.
    for (int i = 0; i < 25; ++i) {
        frames(1);
        EXPECT_FALSE(__kora__::hSNode::lock(false)) << "frame " << i;
    }
    frames(20);
    EXPECT_TRUE(__kora__::hSNode::lock(false)) << "once the result layer shows";
}

TEST_F(Reaction, APreviewThatEndsOnlyStops) {
    moverbase* game = board(gm_wave);
    moverbase* p = game->overlay_preview;
    ASSERT_NE(p, nullptr);
    const std::size_t children = p->getChildrenCount();
    p->OverLayer(of_wrong | of_failure);
    EXPECT_TRUE(p->over);
    frames(60);
    EXPECT_EQ(p->result_holder, nullptr);
    EXPECT_EQ(p->getChildrenCount(), children);
}

}  // namespace
