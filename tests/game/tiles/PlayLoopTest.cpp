// The play loop: scrolling at the mode's speed, the backlog's catch-up, misses and rewind, the
// rebase of row heights, the clocks and the board's private clock.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Steps started boards frame by frame and checks how far they scroll, when they miss and how their
// clocks run. The tests follow a few row positions: oldest_row and shown_end bound the rows with
// pictures, bottom_row is the row being passed and target_row is where the scroll is heading. Taps
// move target_row at once, while bottom_row follows only as frames run. Many tests replace the
// board's speed rule with a constant one, or empty its miss rule so that untapped rows pass
// without ending the game, and they do this on a board that has already started.
class PlayLoop : public BoardFixture {
protected:
    // A fixed speed for the board (the speed rule would change it every frame).
    static void fixSpeed(moverbase* b, float speed) {
        // The rule sets both values because they belong together: row_time is the time for one row
        // at that speed, 0.25 s at speed 4. The speed must not be zero. The captured pointer is
        // the board that holds the rule.
        b->speed_rule = [b, speed] {
            b->speed = speed;
            b->row_time = 1 / speed;
        };
    }
};

TEST_F(PlayLoop, FreeBoardPassesOneRowEveryNinetyFivePercentOfARowTime) {
    moverbase* b = started(gm_lives);
    fixSpeed(b, 4);
    // Tap everything in time so nothing is missed.
    b->miss_rule = [] {};
    frames(6);
    const moverbase::RowPos start = b->bottom_row;
    const int frameCount = 570;  // 9.5 s: 40 passages of 0.95 / 4 s
    frames(frameCount);
    const std::uint32_t passed = b->bottom_row.distanceFrom(start);
    // The count may be one off because the measuring can begin and end part-way through a passage.
    EXPECT_NEAR(static_cast<int>(passed), 40, 1);
}

TEST_F(PlayLoop, BacklogShortensThePassageAndTwentyRowsGoInOneFrame) {
    moverbase* b = started(gm_timed);
    fixSpeed(b, 1);
    // Six quick tiles: the board heads six rows up.
    for (int i = 0; i < 6; ++i) b->func_black(blackOf(b));
    // No frame has run yet, so the target is already six rows up while the bottom row has not
    // moved.
    EXPECT_EQ(b->target_row.distanceFrom(b->bottom_row), 6u);
    frames(1);
    // The first passage takes (1 - 0.05 * 6) = 0.7 row times.
    const moverbase::RowPos before = b->bottom_row;
    // With the frame above this makes 40 frames, or 0.667 s, just short of 0.7 s. Three more make
    // 43 frames, or 0.717 s, just past it.
    frames(39);
    EXPECT_EQ(b->bottom_row, before) << "0.7 s not reached yet";
    frames(3);
    EXPECT_EQ(b->bottom_row, before + 1);

    for (int i = 0; i < 25; ++i) b->func_black(blackOf(b));
    // Makes sure the backlog is long enough for the rule to apply before the single frame that has
    // to cross it.
    ASSERT_GE(b->target_row.distanceFrom(b->bottom_row), 20u);
    frames(1);
    EXPECT_LT(b->target_row.distanceFrom(b->bottom_row), 20u) << "a backlog of 20 rows is crossed at once";
}

TEST_F(PlayLoop, MissOnRewindBoardGlidesBackToTheMissedRow) {
    moverbase* b = started(gm_wave);
    fixSpeed(b, 3);
    const moverbase::RowPos first = b->current_row;
    // Nothing is tapped, so the first row to pass is the miss that ends the game.
    ASSERT_TRUE(runUntil([&] { return b->over != 0; }, 300));
    EXPECT_EQ(audio("cat_miss.wav"), 1);
    frames(120);
    EXPECT_EQ(b->bottom_row, first);
    EXPECT_EQ(b->target_row, first);
    // The layer moves down as the board climbs, so a row stands at the bottom edge when the
    // layer's height is minus the row's own.
    EXPECT_NEAR(b->tile_layer->getPositionY(), -b->rows[first].y, 0.01f) << "the missed row stands at the bottom edge";
}

// A board without rewind passes the missed row and goes on gliding with the time left over, in
// the very frame the game ends.
TEST_F(PlayLoop, LastMissWithoutRewindGlidesOnInTheFrameTheGameEnds) {
    const struct {
        game_mode mode;
        float dt;
    } cases[] = {{gm_ice, 1.0f / 60}, {gm_ice, 0.15f}, {gm_lives, 1.0f / 60}, {gm_lives, 0.15f}, {gm_blackout, 0.15f}};
    for (const auto& c : cases) {
        seed(12345);
        moverbase* b = started(c.mode);
        fixSpeed(b, 2.5f);  // a passage of 0.38 s: no whole number of frames, so time is left over
        bool over = false;
        // The bound turns a board that never ends into a failed check instead of an endless loop.
        for (int i = 0; i < 3000 && !over; ++i) {
            frames(1, c.dt);
            over = b->over != 0;
        }
        ASSERT_TRUE(over) << c.mode;
        const line_type& bottom = b->rows[b->bottom_row];
        const line_type& target = b->rows[b->target_row];
        ASSERT_NE(b->bottom_row, b->target_row) << c.mode;
        // With nothing left over, a board that stopped dead at the bottom row would give the same
        // position, and the check below would prove nothing.
        ASSERT_GT(b->scroll_offset, 0.001f) << c.mode << ": time was left over after the pass";
        // The layer stands between the two rows in proportion to the offset: with a row time of
        // 0.4 s, an offset of 0.1 s is a quarter of the way from bottom to target.
        const float expected = -(bottom.y + (target.y - bottom.y) * b->scroll_offset / b->row_time);
        EXPECT_NEAR(b->tile_layer->getPositionY(), expected, 0.01f) << c.mode << " at " << c.dt << " s a frame";
    }
}

TEST_F(PlayLoop, LivesRunsOnAfterForgivenMisses) {
    moverbase* b = started(gm_lives);
    fixSpeed(b, 3);
    ASSERT_TRUE(runUntil([&] { return b->lives_used == 6; }, 600));
    EXPECT_FALSE(b->over);
    // The six forgiven misses are used up, so the next row to pass untapped ends the game.
    ASSERT_TRUE(runUntil([&] { return b->over != 0; }, 120));
}

TEST_F(PlayLoop, TapDrivenBoardNeverMisses) {
    moverbase* b = started(gm_race);
    // Ten seconds go by without a tap. This board scrolls only when tapped, so no row can slip
    // past.
    frames(600);
    EXPECT_FALSE(b->over);
    EXPECT_EQ(audio("cat_miss.wav"), 0);
}

TEST_F(PlayLoop, SpeedTileThatTookTheBlackTilesPlaceScrollsAwayWithoutAMiss) {
    moverbase* b = started(gm_wave);
    fixSpeed(b, 3);
    line_type& row = b->rows[b->current_row];
    row.cells[static_cast<std::size_t>(row.key)].kind = ct_faster;
    // The cell was changed by hand, so the row has to be shown again for its picture to match.
    row.show(b->mode, b->tile_layer);
    const moverbase::RowPos speedRow = b->current_row;
    frames(1);
    EXPECT_NE(b->current_row, speedRow) << "the row has nothing left to tap";
    b->miss_rule = [] {};
    frames(40);
    // The distance is unsigned: if the bottom row were still below the speed row it would wrap to
    // a huge number, which the upper bound catches.
    EXPECT_TRUE(b->bottom_row.distanceFrom(speedRow) >= 1 && b->bottom_row.distanceFrom(speedRow) < 100);
}

TEST_F(PlayLoop, RebaseKeepsEveryPictureWhereItShows) {
    moverbase* b = started(gm_lives);
    fixSpeed(b, 6);
    b->miss_rule = [] {};
    // Six rows a second, each 426.7 units high and passed in 0.95 of its time, come to about 44.9
    // units a frame.
    const float perFrame = 6 * (1280.0f / 3) / 0.95f / 60;  // design units the board scrolls in a frame
    bool rebased = false;
    for (int i = 0; i < 1200 && !rebased; ++i) {
        line_type& top = b->rows[b->shown_end - 1];
        engine::Sprite* s = top.cells[0].layer[0]->getSprite();
        const float yBefore = b->rows[b->bottom_row].y;
        const engine::Vec2 before = s->convertToWorldSpace(engine::Vec2());
        frames(1);
        // Row heights only grow as the board climbs, so a bottom row lower than it was a frame ago
        // means the heights were rebased.
        if (b->rows[b->bottom_row].y < yBefore) {
            rebased = true;
            const engine::Vec2 after = s->convertToWorldSpace(engine::Vec2());
            EXPECT_NEAR(before.y - after.y, perFrame, 2.0f) << "the picture only scrolled on";
            EXPECT_LT(std::fabs(b->tile_layer->getPositionY()), 10000);
            for (moverbase::RowPos p = b->oldest_row; !(p == b->shown_end); ++p) {
                const line_type& row = b->rows[p];
                // Each picture must have been moved along with its row, or the two would drift
                // apart at the next rebase.
                EXPECT_NEAR(row.cells[0].layer[0]->getSprite()->getPositionY(), row.mid_y, 0.01f);
            }
        }
    }
    // Without this the test would pass even if no rebase came within the 1200 frames.
    EXPECT_TRUE(rebased);
}

TEST_F(PlayLoop, ClocksStandStillWhileFrozenAndIgnoreASpeedUp) {
    moverbase* b = started(gm_levels);
    const float start = b->elapsed;
    b->freeze = 0.1f;
    // Five frames are 0.083 s, still inside the freeze of 0.1 s. The first of the 61 frames below
    // uses up the rest, and the other 60 make the full second.
    frames(5);
    EXPECT_FLOAT_EQ(b->elapsed, start);
    frames(61);
    EXPECT_NEAR(b->elapsed, start + 1.0f, 0.02f);
    b->u_bprop(true);
    const float at = b->elapsed;
    frames(120);
    EXPECT_GT(b->timeScale(), 1.2f);
    EXPECT_NEAR(b->elapsed - at, 2.0f, 0.05f) << "a speed-up leaves the clock at real time";
}

TEST_F(PlayLoop, SlowDownDuringASpeedUpCancelsIt) {
    moverbase* b = started(gm_wave);
    b->miss_rule = [] {};
    b->u_bprop(true);
    frames(60);
    EXPECT_NEAR(b->fx_extra, 0.5f, 0.01f);
    b->u_bprop(false);
    EXPECT_FALSE(b->fast_on);
    frames(120);
    EXPECT_NEAR(b->fx_extra, -0.5f, 0.01f);
    int slowFrames = 180;
    while (std::fabs(b->fx_extra) > 0.01f && slowFrames < 2000) {
        frames(1);
        ++slowFrames;
    }
    // Five seconds of board time at about half speed.
    EXPECT_GT(slowFrames, 420);
    // Five seconds at half speed take about 600 frames, and the two bounds leave wide room for
    // easing in and out.
    EXPECT_LT(slowFrames, 900);
}

TEST_F(PlayLoop, TimedModeEndsWhenTheClockRunsOut) {
    moverbase* b = started(gm_timed);
    ASSERT_TRUE(runUntil([&] { return b->over != 0; }, 60 * 31));
    EXPECT_NEAR(b->elapsed, 30, 0.05f);
    // The clock may overshoot by part of a frame, but the result must carry exactly the 30 s
    // allowed.
    EXPECT_FLOAT_EQ(b->result.time, 30);
}

TEST_F(PlayLoop, BoardThatLeavesTheSceneStopsAndResumesWhereItStood) {
    moverbase* b = started(gm_wave);
    b->miss_rule = [] {};
    frames(30);
    // The parent's reference goes with the removal, so the test holds its own until the board is
    // back in the scene.
    b->retain();
    b->removeFromParentAndCleanup(false);
    const float at = b->elapsed;
    const moverbase::RowPos bottom = b->bottom_row;
    frames(120);
    EXPECT_FLOAT_EQ(b->elapsed, at);
    EXPECT_EQ(b->bottom_row, bottom);
    scene_->addChild(b);
    b->release();
    frames(30);
    // Only the 30 frames since the return count, which is 0.5 s. The 120 frames spent outside the
    // scene add nothing.
    EXPECT_NEAR(b->elapsed, at + 0.5f, 0.02f);
}

TEST_F(PlayLoop, RowsWithPicturesStayWithinTheWindow) {
    moverbase* b = started(gm_lives);
    fixSpeed(b, 8);
    b->miss_rule = [] {};
    for (int i = 0; i < 300; ++i) {
        frames(1);
        const std::uint32_t shown = b->shown_end.distanceFrom(b->oldest_row);
        const std::uint32_t below = b->bottom_row.distanceFrom(b->oldest_row);
        // This distance is unsigned as well, so a bottom row that had fallen behind the oldest
        // kept row would fail here too.
        ASSERT_LE(below, 5u);
        ASSERT_LE(shown, 20u) << "at most 13 above the target and 4 below the bottom";
    }
}

}  // namespace
