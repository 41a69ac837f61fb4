// What a board shows: the HUD of each mode, the time warning, the heart, the digit clock, the
// colour banner, the start overlay and the "Tap" hint.

#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "game/support/BoardFixture.h"
#include "kora/hSaveRef.h"

namespace {

using board_test::BoardFixture;

// Each test gets a board from board(), which leaves the start overlay up, or from started(), which
// also starts play and runs one frame. It then sets the board's fields or calls its rules
// directly, without touches, and steps frames before reading the HUD, because the labels and bars
// are expected to catch up within a frame. Frames last 1/60 s, so the frame counts below double as
// times.
class Display : public BoardFixture {
protected:
    // A piece the mode never built (null) counts as not shown, so one check covers absent and
    // hidden.
    static bool shown(const engine::Node* n) { return n && n->isVisible(); }
    // Null once the hint is gone, so tests look it up again by tag rather than keep the pointer.
    static engine::Node* tapHint(moverbase* b) { return b->tile_layer->getChildByTag(7001); }
};

TEST_F(Display, EachModeShowsItsHud) {
    struct Row {
        game_mode mode;
        bool score, countBar, timeBar, lives;
    };
    const Row rows[] = {
        {gm_race, false, true, false, false},    {gm_wave, true, false, false, false},
        {gm_timed, true, false, true, false},    {gm_lives, true, false, false, true},
        {gm_levels, false, true, false, false},  {gm_duel, true, false, false, false},
        {gm_reverse, true, false, false, false}, {gm_blackout, true, false, false, false},
        {gm_colours, true, false, false, false}, {gm_ice, true, false, false, false},
    };
    // Each pass puts a new board in a new running scene, so no pointer may be carried over from
    // one mode to the next.
    for (const Row& r : rows) {
        moverbase* b = board(r.mode);
        EXPECT_EQ(shown(b->score_label), r.score) << r.mode;
        EXPECT_EQ(shown(b->count_bar), r.countBar) << r.mode;
        EXPECT_EQ(shown(b->time_bar), r.timeBar) << r.mode;
        EXPECT_EQ(shown(b->lives_label), r.lives) << r.mode;
        // The heart and the digit row must not even exist in the other modes, which is stricter
        // than being hidden.
        EXPECT_EQ(b->heart != nullptr, r.lives) << r.mode;
        EXPECT_FALSE(shown(b->clock_label)) << r.mode;
        EXPECT_EQ(b->digit_row != nullptr, r.mode == gm_levels) << r.mode;
        EXPECT_TRUE(shown(b->overlay_layer)) << r.mode << ": the start overlay";
    }
    moverbase* demo = board(gm_demo);
    EXPECT_FALSE(shown(demo->effects_layer));
    EXPECT_FALSE(shown(demo->overlay_layer));
    EXPECT_FALSE(shown(demo->darkness_layer));
    EXPECT_EQ(demo->overlay_preview, nullptr);
    EXPECT_EQ(tapHint(demo), nullptr);
}

TEST_F(Display, StartOverlayHasBackStartTitleAndAPreviewOfTheMode) {
    moverbase* b = board(gm_ice);
    ASSERT_NE(b->overlay_layer->getChildByTag(301), nullptr);
    ASSERT_NE(b->overlay_layer->getChildByTag(909), nullptr);
    ASSERT_NE(b->overlay_preview, nullptr);
    // The preview is a second board of the same mode, linked back to the one it is laid over.
    EXPECT_EQ(b->overlay_preview->mode, gm_ice);
    EXPECT_TRUE(b->overlay_preview->preview);
    EXPECT_EQ(b->overlay_preview->parent_game, b);
    // Held here: once removed, nothing else keeps the overlay.
    const __kora__::hSaveRef overlay(b->overlay_layer);
    b->startGame();
    frames(2);
    // Read through the held reference, since the board's own pointer is null by now.
    EXPECT_EQ(overlay.as<engine::Node>()->getParent(), nullptr) << "the overlay goes when the game starts";
    EXPECT_EQ(b->overlay_layer, nullptr);
    EXPECT_EQ(audio("game_begin.wav"), 1);
    EXPECT_TRUE(b->running);
}

TEST_F(Display, CountBarFillsWithTheStage) {
    moverbase* b = started(gm_race);
    // The black cell is fetched anew on each pass because blackOf() reads the current row, which
    // moves on as tiles are cleared.
    for (int i = 0; i < 30; ++i) b->func_black(blackOf(b));
    frames(1);
    // 30 tiles of the first stage's 60.
    EXPECT_FLOAT_EQ(b->count_bar->getPercentage(), 50);
}

TEST_F(Display, ScoreLabelFollowsTheCountAndTheTarget) {
    moverbase* race = started(gm_race);
    EXPECT_EQ(race->score_label->getString(), "0/60");
    moverbase* b = started(gm_colours);
    for (int i = 0; i < 3; ++i) b->func_black(blackOf(b));
    frames(1);
    EXPECT_EQ(b->score_label->getString(), "3/5");
    b->func_black(blackOf(b));
    b->func_black(blackOf(b));
    frames(1);
    EXPECT_EQ(b->score_label->getString(), "5/5") << "a cleared stage shows the count reached";
    // The full count stays up for a moment; a second later the next stage has begun from zero.
    frames(60);
    EXPECT_EQ(b->score_label->getString(), "0/5");
    moverbase* wave = started(gm_wave);
    wave->func_black(blackOf(wave));
    frames(1);
    // No target in this mode, so the label is the bare count.
    EXPECT_EQ(wave->score_label->getString(), "1");
}

TEST_F(Display, TimeWarningSoundsAndFlashesAtMostTwiceASecond) {
    moverbase* b = started(gm_timed);
    // 3 of the 30 seconds are left. Over the next 60 frames, warnings half a second apart give two
    // sounds, or three when one falls on each end.
    b->time_used = 27.0f;
    frames(60);
    const int sounds = audio("cat_time.wav");
    EXPECT_GE(sounds, 2);
    EXPECT_LE(sounds, 3);
    // 2 s of 30 is 6.67 %, so the bar must read between about 6.27 and 7.27.
    EXPECT_NEAR(b->time_bar->getPercentage(), 100 * (3.0f - 1.0f) / 30 + 0.1f, 0.5f);
    ASSERT_NE(b->time_flash, nullptr);
    b->time_used = 28.0f;
    // Forgets the last warning, so the next frame warns at once instead of waiting out the half
    // second.
    b->last_warning = -1;
    frames(1);
    EXPECT_TRUE(b->time_flash->isVisible());
    EXPECT_EQ(b->time_flash->getOpacity(), 255);
    frames(30);
    EXPECT_FALSE(b->time_flash->isVisible());
    // A game that ends with seconds left stops warning.
    tap(whiteOf(b));
    ASSERT_TRUE(b->over);
    clearAudio();
    // About 1.5 s were left at the tap, so a clock still warning would be heard within these two
    // seconds.
    frames(120);
    EXPECT_EQ(audio("cat_time.wav"), 0);
}

TEST_F(Display, HeartBreaksOncePerLostLife) {
    moverbase* b = started(gm_lives);
    // Recognises the halves only by their z order, one above the heart; another visible effect at
    // that order would be counted too.
    auto halves = [b] {
        int n = 0;
        for (engine::Node* child : b->effects_layer->getChildren())
            n += child->isVisible() && child->getLocalZOrder() == b->heart->getLocalZOrder() + 1;
        return n;
    };
    EXPECT_EQ(b->lives_label->getString(), "6");
    for (int life = 5; life >= 0; --life) {
        b->wrong_rule();
        frames(1);
        EXPECT_EQ(b->lives_label->getString(), std::to_string(life));
    }
    // Only seven frames have passed since the first life went, so all six pairs are still falling:
    // 6 x 2 = 12.
    frames(1);
    EXPECT_EQ(halves(), 12) << "two halves per life";
    frames(60);
    EXPECT_EQ(halves(), 0) << "the halves fall away";
}

TEST_F(Display, DigitClockMirrorsTheCountdownAndTurnsRed) {
    moverbase* b = started(gm_levels);
    frames(1);
    ASSERT_EQ(b->digits.size(), 5u);
    std::string shown;
    for (engine::Label* d : b->digits) shown += d->getString();
    EXPECT_EQ(shown, b->clock_label->getString());
    EXPECT_EQ(shown.substr(0, 2), "9.");
    // Leaves 2.5 s, so the first label reads 2 and the last holds the seconds mark.
    b->time_used = 7.5f;
    frames(1);
    EXPECT_EQ(b->digits[4]->getString(), "\"");
    EXPECT_EQ(b->digits[0]->getString(), "2");
    EXPECT_EQ(b->digits[0]->getColor(), engine::Color3B(255, 36, 36));
    // A new stage starts at ten seconds again.
    b->score = b->target;
    frames(1);
    // Joined before comparing, because this text has six characters where "9.98" and its mark have
    // five.
    std::string stage;
    for (engine::Label* d : b->digits) stage += d->getString();
    EXPECT_EQ(stage, "10.00\"");
}

TEST_F(Display, DigitClockCharactersStandSideBySideWithoutGaps) {
    moverbase* b = started(gm_levels);
    // About 10, 8.2 and 0.5 s left, so that digits of different widths meet the dot and the mark.
    for (float used : {0.0f, 1.84f, 9.5f}) {
        b->time_used = used;
        frames(1);
        // Each label ends within a unit of where the next one begins: no gap before the dot, after
        // it or before the seconds mark, whatever the digits.
        for (std::size_t i = 0; i + 1 < b->digits.size(); ++i) {
            const engine::Label* left = b->digits[i];
            const engine::Label* right = b->digits[i + 1];
            // Compared in world space, so each label's own anchor and scale are taken into
            // account; an overlap of more than a unit fails as well as a gap.
            const float leftEnd = left->convertToWorldSpace(engine::Vec2(left->getContentSize().width, 0)).x;
            const float rightStart = right->convertToWorldSpace(engine::Vec2(0, 0)).x;
            EXPECT_NEAR(leftEnd, rightStart, 1.0f)
                << "'" << left->getString() << "' and '" << right->getString() << "' at " << used << " s used";
        }
    }
}

TEST_F(Display, ColourBannerFollowsTheCurrentRow) {
    moverbase* b = started(gm_colours);
    frames(2);
    engine::Node* banner = b->effects_layer->getChildByTag(1025);
    ASSERT_NE(banner, nullptr);
    const int first = b->banner_colour;
    EXPECT_EQ(first, static_cast<int>(blackOf(b).layer[0]->colour));
    EXPECT_EQ(b->score_label->getLocalZOrder(), 1026);
    // Five tiles finish the first colour span and bring the current row into the next.
    for (int i = 0; i < 5; ++i) b->func_black(blackOf(b));
    frames(2);
    EXPECT_EQ(b->banner_colour, static_cast<int>(blackOf(b).layer[0]->colour));
    EXPECT_NE(b->banner_colour, first) << "the next span's colour";
    // 1026 is a tag here, while for the score label above it is a z order.
    EXPECT_NE(b->effects_layer->getChildByTag(1026), nullptr) << "the strip shows the span five rows up";
}

TEST_F(Display, TapHintStaysUntilTheFifthTile) {
    moverbase* b = started(gm_timed);
    engine::Node* hint = tapHint(b);
    ASSERT_NE(hint, nullptr);
    for (int i = 0; i < 4; ++i) b->func_black(blackOf(b));
    // Two seconds with four tiles cleared: time alone must not remove the hint.
    frames(120);
    EXPECT_NE(tapHint(b), nullptr);
    b->func_black(blackOf(b));
    frames(60);
    EXPECT_EQ(tapHint(b), nullptr);
}

TEST_F(Display, TapHintReadsUprightOnTheTurnedBoard) {
    moverbase* b = board(gm_reverse);
    frames(2);
    engine::Node* hint = tapHint(b);
    ASSERT_NE(hint, nullptr);
    // Half a turn against the board's own, so the text reads upright on screen.
    EXPECT_FLOAT_EQ(hint->getRotation(), -180);
    EXPECT_EQ(static_cast<engine::Label*>(hint)->getColor(), engine::Color3B(255, 25, 25));
}

}  // namespace
