// What a tap does to each kind of cell (kind, pictures, sounds), the melody, and bad input.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "game/support/BoardFixture.h"

namespace {

using board_test::BoardFixture;

// Plays taps on live boards and checks what each one leaves behind: the cell's kind, its picture
// in layer[1], the score, the current row and the sounds played. A test takes a waiting board from
// board() or a running one from started(), picks a cell, taps it and reads the results. Where a
// special tile is needed, the test writes the cell's kind and calls the row's show() before
// tapping. The melody position, moverdata::music_id, is static and so shared by all boards, while
// sound counts add up until clearAudio().
class Taps : public BoardFixture {
protected:
    static int colourOf(const Page* p) { return p ? static_cast<int>(p->colour) : 0; }
};

TEST_F(Taps, BlackTileIsMarkedScoresAndPlaysTheNextNote) {
    moverbase* b = started(gm_timed);
    chessman_type& black = blackOf(b);
    // Kept from before the tap, because the tap itself moves current_row on.
    const moverbase::RowPos row = b->current_row;
    tap(black);
    EXPECT_EQ(black.kind, ct_done);
    EXPECT_EQ(b->score, 1);
    EXPECT_EQ(colourOf(black.layer[1]), pc_mark);
    EXPECT_EQ(black.layer[1]->getSprite()->getParent(), b->tile_layer);
    EXPECT_EQ(b->current_row, row + 1);
    EXPECT_EQ(b->target_row, row + 1) << "a tap-driven board heads for the new current row";
    EXPECT_EQ(audio("music/24.mp3"), 1);
}

TEST_F(Taps, WhiteTileTurnsRedBlinksAndEndsTheGame) {
    moverbase* b = started(gm_wave);
    chessman_type& white = whiteOf(b);
    tap(white);
    EXPECT_EQ(white.kind, ct_red);
    EXPECT_EQ(colourOf(white.layer[1]), pc_red);
    EXPECT_TRUE(b->over);
    EXPECT_EQ(audio("cat_red.wav"), 1);
    frames(5);  // 0.1 s into the blink: hidden
    EXPECT_FALSE(white.layer[1]->getSprite()->isVisible());
}

TEST_F(Taps, ForgivenWrongTapInTheDarkLeavesTheTileWhiteAndSilent) {
    moverbase* b = started(gm_blackout);
    // The layer, the clock and the dark fields are set together so that they agree; the tap then
    // meets a dark board without the game being played up to that point.
    b->darkness_layer->setVisible(true);
    b->darkness_layer->setOpacity(200);
    b->elapsed = 8;  // inside the darkness, so the next update keeps it shown
    b->dark_on = true;
    b->dark_progress = 0.3f;
    chessman_type& white = whiteOf(b);
    tap(white);
    EXPECT_EQ(white.kind, ct_white);
    EXPECT_EQ(white.layer[1], nullptr);
    // The same tap on the wave board above ends the game; here the darkness forgives it.
    EXPECT_FALSE(b->over);
    EXPECT_EQ(audio("cat_red.wav"), 0);
}

TEST_F(Taps, IceNeedsTwoTapsAndBurstsOnTheFirst) {
    moverbase* b = started(gm_ice);
    line_type& row = b->rows[b->current_row];
    chessman_type& black = row.cells[static_cast<std::size_t>(row.key)];
    black.kind = ct_ice;
    // The kind was written directly, so show() must bring the picture in line with it before the
    // tap.
    row.show(b->mode, b->tile_layer);
    ASSERT_EQ(colourOf(black.layer[1]), pc_ice);
    // Counted while the ice picture is still a child of the layer.
    const std::size_t before = b->tile_layer->getChildrenCount();
    tap(black);
    EXPECT_EQ(black.kind, ct_black);
    EXPECT_EQ(black.layer[1], nullptr);
    EXPECT_EQ(b->score, 0);
    EXPECT_EQ(audio("cat_ice.wav"), 1);
    // One ice picture leaves and three bursts arrive, a net gain of two: from 40 children to at
    // least 42, and 42 + 1 >= 40 + 3. The lower bound leaves room for other nodes the tap may add.
    EXPECT_GE(b->tile_layer->getChildrenCount() + 1, before + 3) << "three bursts replace the ice";
    tap(black);
    EXPECT_EQ(black.kind, ct_done);
    EXPECT_EQ(b->score, 1);
}

TEST_F(Taps, EveryIceBreakPlaysItsThreeBurstsAtTheBrokenTile) {
    moverbase* b = started(gm_ice);
    std::set<const engine::Node*> effects;
    for (int i = 0; i < 6; ++i) {  // more breaks than the board keeps effects for, some still playing
        // Read afresh on each pass, since finishing a tile can move current_row.
        line_type& row = b->rows[b->current_row];
        chessman_type& black = row.cells[static_cast<std::size_t>(row.key)];
        black.kind = ct_ice;
        row.show(b->mode, b->tile_layer);
        ASSERT_NE(black.layer[1], nullptr);
        // Must be read before the tap, which removes the ice picture and leaves layer[1] null.
        const engine::Vec2 at = black.layer[1]->getSprite()->getPosition();
        tap(black);
        frames(4);  // past the showers' delayed start
        int playing = 0;
        for (engine::Node* n : b->tile_layer->getChildren()) {
            auto* p = dynamic_cast<engine::ParticleSystem*>(n);
            // Tile pictures and bursts are children of the same layer, so their positions compare
            // directly. Bursts still playing at earlier tiles are skipped here.
            if (!p || p->getPosition().distance(at) > 0.01f) continue;
            effects.insert(p);
            // Adds 1 only for an effect that is running and already shows particles, so a reused
            // effect that failed to restart is not counted.
            playing += p->isActive() && !p->isPaused() && p->getParticleCount() > 0;
        }
        EXPECT_EQ(playing, 3) << "break " << i;
        tap(black);
        ASSERT_EQ(black.kind, ct_done);
    }
    // Six breaks with three bursts each would need 18 separate nodes; fewer in the set means some
    // were used again.
    EXPECT_LT(effects.size(), 18u) << "later breaks replay the effects of earlier ones";
}

TEST_F(Taps, SpeedTilesWorkInAnyRowAndStartTheirEffect) {
    struct Case {
        chess_type kind;
        const char* sound;
        bool fast;
    };
    for (const Case& c : {Case{ct_faster, "cat_acc.wav", true}, Case{ct_slower, "cat_dec.wav", false}}) {
        moverbase* b = started(gm_wave);
        frames(10);
        // A row well above the current one.
        line_type& row = b->rows[b->current_row + 3];
        // The neighbour of the key cell, wrapping at the edge: with 4 columns and key 3 this is
        // column 0. The row keeps its black tile.
        chessman_type& cell = row.cells[static_cast<std::size_t>((row.key + 1) % b->columns)];
        cell.kind = c.kind;
        row.show(b->mode, b->tile_layer);
        clearAudio();
        tap(cell);
        EXPECT_EQ(cell.kind, ct_done);
        EXPECT_EQ(audio(c.sound), 1);
        EXPECT_EQ(b->fast_on != 0, c.fast);
        // Exactly one of the two effects may be on, so each case also checks that the other stayed
        // off.
        EXPECT_EQ(b->slow_on != 0, !c.fast);
        EXPECT_FALSE(b->over);
        frames(40);
        if (c.fast)
            EXPECT_GT(b->timeScale(), 1.2f);
        else
            EXPECT_LT(b->timeScale(), 0.8f);
    }
}

TEST_F(Taps, StrictRowIgnoresTapsAboveTheCurrentRowOthersTapButKeepIt) {
    moverbase* strict = started(gm_timed);
    chessman_type& high = *strict->rows[strict->current_row + 2].blackCell();
    tap(high);
    EXPECT_EQ(high.kind, ct_black);
    EXPECT_EQ(strict->score, 0);

    moverbase* free = started(gm_lives);
    const moverbase::RowPos current = free->current_row;
    chessman_type& above = *free->rows[current + 2].blackCell();
    tap(above);
    EXPECT_EQ(above.kind, ct_done);
    EXPECT_EQ(free->score, 1);
    // The score rises but the board stays on its row, because the black tiles of the skipped rows
    // are still untapped.
    EXPECT_EQ(free->current_row, current);
}

TEST_F(Taps, DemoAndPreviewBoardsStaySilent) {
    moverbase* demo = board(gm_demo);
    tap(whiteOf(demo));
    // Tapped after the white tile, so the score of 1 also shows that a wrong tap does not end the
    // demo.
    tap(blackOf(demo));
    EXPECT_EQ(audio(".wav") + audio(".mp3"), 0);
    EXPECT_EQ(demo->score, 1);

    moverbase* game = board(gm_wave);
    moverbase* preview = game->overlay_preview;
    ASSERT_NE(preview, nullptr);
    clearAudio();
    // The handlers are called directly, so the silence is theirs and not the result of a touch
    // that never reached the preview.
    preview->func_black(*preview->rows[preview->current_row].blackCell());
    preview->func_white(whiteOf(preview));
    EXPECT_EQ(audio(".wav") + audio(".mp3"), 0);
}

TEST_F(Taps, BadInputChangesNothing) {
    moverbase* b = started(gm_timed);
    const chessman_type& black = blackOf(b);
    const engine::Vec2 at = viewPoint(black);
    // Left of the board, far above it, and a board-wide touch of three fingers.
    runner.tap(0, -40, at.y);
    runner.tap(0, at.x, -500);
    // Three fingers go down within one frame; the two off the board must neither count nor block
    // the first.
    runner.touchDown(1, at.x, at.y);
    runner.touchDown(2, -10, -10);
    runner.touchDown(3, 9999, 9999);
    frames(1);
    runner.touchUp(1, at.x, at.y);
    runner.touchUp(2, -10, -10);
    runner.touchUp(3, 9999, 9999);
    frames(1);
    EXPECT_EQ(b->score, 1) << "only the finger on the black tile counted";
    EXPECT_FALSE(b->over);
    // A touch that ends on another tile counts where it began.
    const chessman_type& next = blackOf(b);
    const chessman_type& other = whiteOf(b);
    const engine::Vec2 down = viewPoint(next), up = viewPoint(other);
    runner.touchDown(0, down.x, down.y);
    frames(1);
    runner.touchMove(0, up.x, up.y);
    runner.touchUp(0, up.x, up.y);
    frames(1);
    EXPECT_EQ(b->score, 2);
    EXPECT_FALSE(b->over);
}

TEST_F(Taps, NoTapDuringASceneTransitionOrBeforeTheStart) {
    moverbase* b = board(gm_wave);
    tap(blackOf(b));
    EXPECT_EQ(b->score, 0) << "waiting for the start button";
    // From here the board would accept taps, so only the transition can be what stops the next
    // one.
    b->startGame();
    frames(1);
    engine::Scene* next = engine::Scene::create();
    engine::SceneRunner::instance().replaceScene(engine::TransitionScene::create(0.5f, next));
    frames(2);
    const engine::Vec2 at = viewPoint(blackOf(b));
    runner.tap(0, at.x, at.y);
    EXPECT_EQ(b->score, 0);
}

TEST_F(Taps, MelodyStartsAnewPausesWithSoundOffAndWraps) {
    moverbase* b = started(gm_timed);
    const char* first[] = {"music/24.mp3", "music/24.mp3", "music/23.mp3"};
    for (const char* note : first) {
        // The first two notes share a file, so without clearing the second count would be 2.
        clearAudio();
        b->func_black(blackOf(b));
        EXPECT_EQ(audio(note), 1) << note;
    }
    PageData::getInstance()->sound_on = 0;
    b->func_black(blackOf(b));
    // Three notes moved the index from 0 to 3, and the silent tap must leave it there so the tune
    // resumes at the fourth.
    EXPECT_EQ(moverdata::music_id, 3u) << "no note, no move";
    PageData::getInstance()->sound_on = 1;
    clearAudio();
    b->func_black(blackOf(b));
    EXPECT_EQ(audio("music/24.mp3"), 1) << "the fourth note is '2'";
    // Jumps to the last note: playing it wraps the index to 0, and the play after that sounds the
    // first note again.
    moverdata::music_id = moverdata::kTuneLength - 1;
    clearAudio();
    moverdata::play_black_music(b);
    EXPECT_EQ(moverdata::music_id, 0u);
    moverdata::play_black_music(b);
    EXPECT_EQ(audio("music/24.mp3"), 1) << "after the last note the tune starts again";
    // Indices 13 and 14 lie on either side of a jump in the file numbers, from 34 to 21.
    for (auto [index, file] : {std::pair{10, "music/31.mp3"}, std::pair{13, "music/34.mp3"}, std::pair{14, "music/21.mp3"}}) {
        clearAudio();
        playblackmusic(index);
        EXPECT_EQ(audio(file), 1) << index;
    }
    board(gm_wave);
    // The replayed first note had moved the index on to 1, so a 0 here comes from the new board.
    EXPECT_EQ(moverdata::music_id, 0u) << "a new board starts the tune anew";
}

TEST_F(Taps, TapMarkerStandsStillOnceItHides) {
    moverbase* b = started(gm_timed);
    // Fetched before the tap, as the tap may move marker_index on to another marker.
    engine::Node* marker = b->markers[static_cast<std::size_t>(b->marker_index)].as<engine::Node>();
    tap(blackOf(b));
    EXPECT_TRUE(marker->isVisible());
    frames(20);  // hidden and paused 0.2 s after the tap
    ASSERT_FALSE(marker->isVisible());
    ASSERT_TRUE(marker->isPaused());
    std::vector<float> before;
    for (engine::Node* n : marker->getChildren()) before.insert(before.end(), {n->getRotation(), n->getScale()});
    frames(30);
    std::vector<float> after;
    for (engine::Node* n : marker->getChildren()) after.insert(after.end(), {n->getRotation(), n->getScale()});
    // Exact float comparison is right here: a paused marker's children are not written to at all,
    // so not even rounding may differ.
    EXPECT_EQ(after, before);
}

}  // namespace
