// The modes: speed rules, the stages of gm_levels, and the rules of wrong taps and misses.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/LayerColor.h"
#include "game/app/GameOptions.h"
#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Checks what differs from mode to mode: the speed formula, the parameters a board is set up with,
// and what its rules do. The speed cases go straight to the static speedFor and need no board. The
// other tests take a board from the fixture, or search one out of an opened scene, and then call
// its rules or run frames. Many of them write score, elapsed or the darkness values by hand first,
// which puts the board at the edge of a rule without playing up to it.
struct SpeedCase {
    game_mode mode;
    float t;
    int s;
    // Only the gm_levels case sets this. There step 20 gives 20 * 0.125 = 2.5, although time and
    // score both stand at 99.
    int step;
    float speed;
};

TEST(ModeSpeed, FollowsEachModesRule) {
    // Neighbouring scores pin down the slope of a rule: in gm_blackout 239 and 240 give 3.595 and
    // 3.6, a gain of 0.005 a tile. The cases at very high times or scores show where a speed
    // levels off or stops depending on a value.
    const SpeedCase cases[] = {
        {gm_race, 1, 0, 0, 2.5f},        {gm_race, 10, 15, 0, 3.5f},     {gm_race, 10, 30, 0, 6.0f},
        {gm_timed, 0.5f, 0, 0, 2.0f},    {gm_timed, 10, 20, 0, 3.5f},    {gm_timed, 10, 50, 0, 6.0f},
        {gm_wave, 0, 0, 0, 0.5f},        {gm_wave, 5, 0, 0, 1.2f * (1 + 0.5f / 1.15f)},
        {gm_lives, 2, 0, 0, 2.0f},       {gm_lives, 3, 30, 0, 3.5f},
        {gm_levels, 99, 99, 20, 2.5f},   {gm_duel, 50, 10, 0, 1.3f},
        {gm_reverse, 0, 19, 0, 1.95f},   {gm_reverse, 0, 20, 0, 2.0f},   {gm_reverse, 0, 60, 0, 3.0f},
        {gm_blackout, 1, 99, 0, 1.25f},  {gm_blackout, 5, 59, 0, 1.5f + 0.015f * 59},
        {gm_blackout, 5, 119, 0, 2.99f}, {gm_blackout, 5, 239, 0, 3.595f}, {gm_blackout, 5, 240, 0, 3.6f},
        {gm_colours, 1, 0, 0, 0.9f},     {gm_colours, 10, 0, 0, 1.4f},   {gm_colours, 40, 0, 0, 2.4f},
        {gm_colours, 100, 0, 0, 3.35f},  {gm_colours, 500, 0, 0, 4.0f},  {gm_ice, 0, 50, 0, 2.0f},
        {gm_demo, 0, 0, 0, 0.7f},        {gm_demo, 8, 0, 0, 1.7f},
    };
    for (const SpeedCase& c : cases)
        EXPECT_NEAR(moverbase::speedFor(c.mode, c.t, c.s, c.step), c.speed, 1e-4)
            << "mode " << c.mode << " t " << c.t << " s " << c.s;
}

class Modes : public BoardFixture {};

TEST_F(Modes, EachModeInstallsItsParameters) {
    struct Row {
        game_mode mode;
        int columns;
        // Compared as one whole mask, so a switch too many fails just as a missing one does.
        unsigned switches;
        int target;
        float time_allow;
        int orientation;
    };
    using mb = moverbase;
    const Row rows[] = {
        {gm_race, 6, mb::sw_play | mb::sw_strict_row | mb::sw_tap_scroll | mb::sw_rewind | mb::sw_count_target, 60, 0, 29},
        {gm_wave, 6, mb::sw_play | mb::sw_rewind, 0, 0, 29},
        {gm_timed, 4, mb::sw_play | mb::sw_strict_row | mb::sw_tap_scroll | mb::sw_rewind | mb::sw_countdown | mb::sw_time_limit, 0, 30, 29},
        {gm_lives, 3, mb::sw_play, 0, 0, 29},
        {gm_levels, 4,
         mb::sw_play | mb::sw_strict_row | mb::sw_tap_scroll | mb::sw_rewind | mb::sw_countdown | mb::sw_count_target | mb::sw_time_limit,
         20, 10, 29},
        {gm_reverse, 4, mb::sw_play | mb::sw_rewind, 0, 0, 28},
        {gm_blackout, 4, mb::sw_play, 0, 0, 29},
        {gm_colours, 5, mb::sw_play | mb::sw_rewind | mb::sw_count_target, 5, 0, 29},
        {gm_ice, 4, mb::sw_play, 0, 0, 29},
    };
    for (const Row& r : rows) {
        moverbase* b = board(r.mode);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->columns, r.columns) << r.mode;
        EXPECT_EQ(b->switches, r.switches) << r.mode;
        EXPECT_EQ(b->target, r.target) << r.mode;
        EXPECT_FLOAT_EQ(b->time_allow, r.time_allow) << r.mode;
        EXPECT_EQ(b->orientation, r.orientation) << r.mode;
        EXPECT_FALSE(b->running) << r.mode << ": a real game waits for its start";
        // Setting up a board also moves the global mode along, so after each row it must name the
        // mode just opened.
        EXPECT_EQ(page_gm, r.mode);
    }
    // The demo stays out of the table because it runs at once and its column count may be anything
    // from 3 to 6.
    moverbase* demo = board(gm_demo);
    EXPECT_TRUE(demo->running);
    EXPECT_GE(demo->columns, 3);
    EXPECT_LE(demo->columns, 6);
}

TEST_F(Modes, LevelsStagesGrowByFiveThenByTwo) {
    moverbase* b = started(gm_levels);
    ASSERT_NE(b, nullptr);
    // Stage 1 cleared: 20 tiles.
    b->score = 20;
    // The speed rule also does the stage change. With the score at the target of 20, the step
    // grows from 20 to 25 and the new target is 20 + 25 = 45.
    b->speed_rule();
    EXPECT_EQ(b->step, 25);
    EXPECT_EQ(b->target, 45);
    // The total adds up over the stages, 10 s for the first and 10 s for this one, while
    // time_allow holds the current stage's share.
    EXPECT_FLOAT_EQ(b->time_total, 20);
    EXPECT_FLOAT_EQ(b->time_allow, 10);
    EXPECT_FLOAT_EQ(b->time_used, 0);
    EXPECT_FLOAT_EQ(b->freeze, 0.3f);
    EXPECT_FLOAT_EQ(b->speed, 25 * 0.125f);
    b->score = 45;
    b->speed_rule();
    // From a step of 25 on the growth is two: 25 + 2 = 27, and 45 + 27 = 72.
    EXPECT_EQ(b->step, 27);
    EXPECT_EQ(b->target, 72);
    b->score = 50;  // not at the target: nothing changes
    b->speed_rule();
    EXPECT_EQ(b->target, 72);
}

// Two keys in one frame on the last tile of a stage and the first of the next: the count goes past
// the target within the frame, and the stage still clears (and the next one after it).
TEST_F(Modes, LevelsStagePassedByTwoKeysInOneFrameClears) {
    engine::Scene* scene = blockgrin_openMode(gm_levels);
    runner.runScene(scene);
    moverbase* b = nullptr;
    // A stack of nodes still to visit stands in for recursion. The search ends at the first board
    // that is not a preview.
    std::vector<engine::Node*> open{scene};
    while (!open.empty() && !b) {
        engine::Node* n = open.back();
        open.pop_back();
        auto* found = dynamic_cast<moverbase*>(n);
        if (found && !found->preview) b = found;
        for (engine::Node* child : n->getChildren()) open.push_back(child);
    }
    ASSERT_NE(b, nullptr);
    b->startGame();
    frames(2);
    // Nineteen tiles leave the score one short of the first target of 20.
    for (int i = 0; i < 19; ++i) {
        b->func_black(blackOf(b));
        frames(1);
    }
    // Indexed by column, so a row's key picks the keyboard key that taps it.
    const engine::KeyCode keys[] = {engine::KeyCode::D, engine::KeyCode::F, engine::KeyCode::J, engine::KeyCode::K};
    const int last = b->rows[b->current_row].key;
    // Both columns are read before either key is pressed, because the first tap moves current_row
    // on.
    const int next = b->rows[b->current_row + 1].key;
    runner.pressKey(keys[last]);
    runner.pressKey(keys[next]);
    frames(1);
    ASSERT_EQ(b->score, 21);
    // The next target is counted from the old one, 20 + 25, and not from the score of 21.
    EXPECT_EQ(b->target, 45);
    EXPECT_EQ(b->step, 25);
    EXPECT_FLOAT_EQ(b->time_total, 20);
    EXPECT_LT(b->time_used, 0.05f) << "the new stage's clock started";
    // 21 + 24 = 45, exactly the second target.
    for (int i = 0; i < 24; ++i) {
        b->func_black(blackOf(b));
        frames(1);
    }
    EXPECT_EQ(b->target, 72) << "the next stage clears at its own target";
    EXPECT_FALSE(b->over);
}

TEST_F(Modes, LivesForgiveSixMistakesInAnyMix) {
    moverbase* b = started(gm_lives);
    for (int i = 0; i < 6; ++i) {
        // Misses and wrong taps alternate, three of each, so the six pass only if both kinds draw
        // on one allowance that covers them all.
        if (i % 2) b->wrong_rule(); else b->miss_rule();
        EXPECT_FALSE(b->over) << "mistake " << i + 1;
    }
    b->miss_rule();
    EXPECT_TRUE(b->over);
}

TEST_F(Modes, BlackoutForgivesOnlyInTheDark) {
    moverbase* b = started(gm_blackout);
    b->darkness_layer->setVisible(true);
    // No frame runs in this test, so the darkness stays as set by hand. A wrong tap is forgiven at
    // opacity 200 and ends the game at 100.
    b->darkness_layer->setOpacity(200);
    b->wrong_rule();
    EXPECT_FALSE(b->over);
    // A miss needs the middle of the darkness.
    b->dark_on = true;
    b->dark_progress = 0.5f;
    b->miss_rule();
    EXPECT_FALSE(b->over);
    b->dark_progress = 0.7f;
    b->darkness_layer->setOpacity(100);
    b->wrong_rule();
    EXPECT_TRUE(b->over);
}

TEST_F(Modes, BlackoutDarknessCyclesEverySeventeenSeconds) {
    moverbase* b = started(gm_blackout);
    // Moving the clock by hand skips the wait. One frame later it is still short of 7 s, where the
    // darkness begins.
    b->elapsed = 6.5f;
    frames(1);
    EXPECT_FALSE(b->darkness_layer->isVisible());
    b->elapsed = 7.0f;
    frames(1);
    EXPECT_TRUE(b->darkness_layer->isVisible());
    EXPECT_LT(b->darkness_layer->getOpacity(), 20);  // sin(pi) at the start
    // The curve is sin(pi * f * f) with f = 1 - dark_progress. Progress 0 gives sin(pi) = 0, and
    // progress 0.293 gives f = 0.707 and sin(pi / 2) = 1.
    b->dark_progress = 1 - std::sqrt(0.5f);          // f*f = 0.5: full darkness
    frames(1);
    EXPECT_GE(b->darkness_layer->getOpacity(), 250);
    b->elapsed = 12.0f;
    frames(1);
    EXPECT_FALSE(b->darkness_layer->isVisible());
}

TEST_F(Modes, DemoNeverEndsAndAWrongTapOnlySpeedsItUp) {
    moverbase* b = board(gm_demo);
    b->wrong_rule();
    EXPECT_FALSE(b->over);
    EXPECT_TRUE(b->fast_on);
    EXPECT_FLOAT_EQ(b->fx_extra, 3.5f);
    // These three rules are left empty, so a miss, a target or a timeout has nothing to call that
    // could end the demo.
    EXPECT_FALSE(b->miss_rule);
    EXPECT_FALSE(b->target_rule);
    EXPECT_FALSE(b->timeup_rule);
    frames(2);
    // Two frames take off 2 * 0.2, so 3.5 falls to 3.1, and the time scale is one more than that,
    // 4.1.
    EXPECT_NEAR(b->fx_extra, 3.1f, 1e-3);  // back toward 0.5 by at most 0.2 a frame
    EXPECT_NEAR(b->timeScale(), 4.1f, 1e-3);
}

TEST_F(Modes, ColoursTargetIsTheNextMultipleOfFive) {
    moverbase* b = started(gm_colours);
    // A score already on a multiple moves on to the next one: 10 gives 15, not 10.
    for (auto [s, target] : {std::pair{7, 10}, std::pair{10, 15}, std::pair{0, 5}}) {
        b->score = s;
        b->speed_rule();
        EXPECT_EQ(b->target, target) << s;
    }
}

TEST_F(Modes, SetGameModeAgainClearsTheShownRows) {
    moverbase* b = started(gm_wave);
    frames(30);
    const std::size_t shown = Page::countInUse();
    EXPECT_GT(shown, 0u);
    b->setGameMode(gm_wave);
    // The shown rows run from oldest_row up to but not including shown_end, so equal ends mean
    // that none is left.
    EXPECT_EQ(b->oldest_row, b->shown_end);
    EXPECT_FALSE(b->running);
    EXPECT_EQ(b->score, 0);
}

}  // namespace
