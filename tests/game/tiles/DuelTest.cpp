// The duel: two facing boards with one shared target, touches reaching each player's own board,
// and one end for both.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/GameOptions.h"
#include "game/support/BoardFixture.h"
#include "game/tiles/autoplay.h"
#include "kora/hRand.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebParticle.h"

namespace {

using board_test::BoardFixture;

// Opens a duel scene and checks that its two boards share one target, one start and one end while
// each takes its own taps. openDuel runs the scene, then collect walks the node tree and leaves
// the two playing boards in first and second, in child order. The tests act on those pointers
// directly, either through the fixture's taps or by calling a board's own methods, and step frames
// where a result needs time. Both pointers must be null before a duel is opened again in the same
// test, because collect fills first only while it is empty.
class Duel : public BoardFixture {
protected:
    void openDuel() {
        engine::Scene* scene = blockgrin_openMode(gm_duel);
        runner.runScene(scene);
        collect(scene);
        // The ASSERT macros return from the function they stand in, so this helper must go on
        // returning void.
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    void collect(engine::Node* node) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* b = dynamic_cast<moverbase*>(child)) {
                // A preview is a moverbase too, so without this check it could take the place of a
                // playing board. Neither kind of board is searched further down.
                if (b->preview) continue;
                (first ? second : first) = b;
                continue;
            }
            collect(child);
        }
    }
    // The scale a node shows at: its own times its ancestors', per axis.
    static std::pair<float, float> screenScale(const engine::Node* node) {
        float sx = 1, sy = 1;
        // The walk starts at the node itself and ends above the root. A node at 1.5 under a parent
        // at 0.5 shows at 0.75. Rotation is left out: x factors multiply only x factors, even
        // where a node is turned.
        for (const engine::Node* n = node; n; n = n->getParent()) {
            sx *= n->getScaleX();
            sy *= n->getScaleY();
        }
        return {sx, sy};
    }
    moverbase* first = nullptr;
    moverbase* second = nullptr;
};

TEST_F(Duel, BothBoardsRaceToOneTargetAndOneTakesTheTouches) {
    for (std::uint32_t s : {1u, 2u, 3u, 77u}) {
        seed(s);
        // Without the reset, first would keep pointing at the previous seed's board and both new
        // boards would go into second.
        first = second = nullptr;
        openDuel();
        EXPECT_EQ(first->opponent, second);
        EXPECT_EQ(second->opponent, first);
        EXPECT_EQ(first->target, second->target);
        EXPECT_EQ(first->step, first->target);
        EXPECT_GE(first->target, 30);
        EXPECT_LE(first->target, 119);
        // Exactly one of the two has touches enabled, and which one is left open.
        EXPECT_NE(first->isTouchEnabled(), second->isTouchEnabled());
    }
}

// The two boards are constructed (each drawing its prop selector) before either is set up; the
// first one's set-up draws the shared target and then its rows.
TEST_F(Duel, BoardsDrawTheirPropsThenTheTargetThenTheRows) {
    for (std::uint32_t s : {1u, 2u, 77u}) {
        seed(s);
        first = second = nullptr;
        openDuel();
        // Putting the generator back to the seed replays the draws the boards made, so the
        // expected values below must be drawn in the same order.
        __kora__::h_rand_set_state(s);
        EXPECT_EQ(first->prop_selector, __kora__::h_rand() % 19 + 4) << s;
        EXPECT_EQ(second->prop_selector, __kora__::h_rand() % 19 + 4) << s;
        const double r = static_cast<double>(__kora__::h_rand_0_1());
        // With r = 0 this gives 30. With r = 0.5 it is (1 - 0.7071) * 90 + 30 = 56.4, cut to 56,
        // so small targets are likelier than large ones. Just under r = 1 it is cut to 119.
        EXPECT_EQ(first->target, static_cast<int>((1 - std::cos(r * 3.14159265358979323846 / 2)) * 90 + 30)) << s;
        std::vector<int> keys, expected;
        for (moverbase::RowPos p = first->oldest_row; !(p == first->gen_end) && keys.size() < 20; ++p) {
            const line_type& row = first->rows[p];
            // A row without a key inside the columns is skipped before a number is drawn, which
            // keeps the replay in step with the rows that did draw one.
            if (row.key < 0 || row.key >= first->columns) continue;
            keys.push_back(row.key);
            expected.push_back(__kora__::h_rand() % first->columns);
        }
        EXPECT_EQ(keys, expected) << s << ": the first board's rows follow the target";
    }
}

// The start overlay's buttons show at screen scale 0.75 whatever the board's own scale.
TEST_F(Duel, OverlayButtonsShowAtThreeQuartersOnEveryScreenShape) {
    for (engine::Size frame : {engine::Size(720, 1280), engine::Size(1080, 2400), engine::Size(1536, 2048)}) {
        // The frame size and the screen set-up must both be in place before the duel is opened,
        // since the scales are read from the newly built scene.
        runner.glView()->setFrameSize(frame);
        zeb_dsAutoSet();
        first = second = nullptr;
        openDuel();
        for (moverbase* b : {first, second}) {
            std::vector<engine::Node*> buttons;
            // Only direct children of the two layers are looked at, so a button nested deeper
            // would not count towards the three.
            for (engine::Node* layer : {static_cast<engine::Node*>(b->effects_layer), static_cast<engine::Node*>(b->overlay_layer)})
                for (engine::Node* child : layer->getChildren())
                    if (dynamic_cast<ZebMenu*>(child)) buttons.push_back(child);
            ASSERT_EQ(buttons.size(), 3u) << "two back buttons and the start button";
            for (engine::Node* button : buttons) {
                const auto [sx, sy] = screenScale(button);
                EXPECT_NEAR(sx, 0.75f, 0.001f) << frame.width << " x " << frame.height;
                EXPECT_NEAR(sy, 0.75f, 0.001f) << frame.width << " x " << frame.height;
            }
        }
    }
}

TEST_F(Duel, EachPlayerSeesAPreviewTurnedTowardsThemUntilTheStart) {
    openDuel();
    frames(4);  // the previews come 0.03 s after the boards stand in their host
    for (moverbase* b : {first, second}) {
        ASSERT_NE(b->overlay_preview, nullptr);
        EXPECT_EQ(b->overlay_preview->mode, gm_duel);
        EXPECT_EQ(b->overlay_preview->target, b->target);
        ASSERT_NE(b->duel_preview_view, nullptr);
        // The sign is dropped here because the two previews turn opposite ways, which the check
        // after the loop covers.
        EXPECT_FLOAT_EQ(std::fabs(b->overlay_preview->getRotation()), 90) << "turned like its board";
    }
    EXPECT_FLOAT_EQ(first->overlay_preview->getRotation(), -second->overlay_preview->getRotation());
    engine::Node* view = first->duel_preview_view;
    // The extra reference keeps the view alive after the board lets go of it, so its parent can
    // still be read below.
    view->retain();
    first->startGame();
    frames(2);
    EXPECT_EQ(view->getParent(), nullptr) << "it goes when the game starts";
    view->release();
}

TEST_F(Duel, StartingOneStartsBothAndTouchesReachOnlyTheirBoard) {
    openDuel();
    first->startGame();
    // Checked before any frame runs, so the start must reach the opponent within the call itself.
    EXPECT_TRUE(second->running);
    frames(2);
    tap(blackOf(second));
    EXPECT_EQ(second->score, 1);
    // Both scores are checked after each tap, so a touch that reached the wrong board, or both,
    // would show.
    EXPECT_EQ(first->score, 0);
    tap(blackOf(first));
    EXPECT_EQ(first->score, 1);
    EXPECT_EQ(second->score, 1);
}

TEST_F(Duel, AWrongTapLosesForOneAndWinsForTheOther) {
    openDuel();
    first->startGame();
    frames(2);
    tap(whiteOf(second));
    EXPECT_TRUE(second->over);
    EXPECT_TRUE(first->over);
    // The winner celebrates for at least 2.3 s on a darkened board before the result slides in.
    EXPECT_TRUE(first->darkness_layer->isVisible());
    frames(60);
    EXPECT_EQ(first->result_holder, nullptr);
    frames(70);
    EXPECT_NE(first->result_holder, nullptr);
    EXPECT_NE(second->result_holder, nullptr);
    EXPECT_EQ(PageData::getInstance()->getBest(gm_duel)[0].value, 0) << "a duel keeps no record";
}

TEST_F(Duel, WinnersFireworksAreRound) {
    openDuel();
    first->startGame();
    frames(2);
    tap(whiteOf(second));
    ASSERT_TRUE(first->over);
    std::set<engine::Node*> bursts;
    for (int frame = 0; frame < 140; ++frame) {
        frames(1);
        for (engine::Node* child : first->getChildren()) {
            // insert reports false for a burst already in the set, so each one is measured once,
            // in the first frame it is seen.
            if (!dynamic_cast<ZebParticle*>(child) || !bursts.insert(child).second) continue;
            const auto [sx, sy] = screenScale(child);
            EXPECT_NEAR(sx, sy, 0.0001f) << "one size for both axes";
            EXPECT_GE(sx, 0.4f - 0.0001f);
            EXPECT_LE(sx, 0.6f + 0.0001f);
        }
    }
    EXPECT_GE(bursts.size(), 3u);
}

TEST_F(Duel, ReachingTheTargetWinsAndTheOtherLoses) {
    openDuel();
    first->startGame();
    frames(2);
    const int target = first->target;
    // The calls stop one tile short: with a target of 30, 29 calls leave the game running and the
    // 30th ends it for both boards, with no frame in between.
    for (int i = 0; i < target - 1; ++i) first->func_black(blackOf(first));
    EXPECT_FALSE(first->over);
    first->func_black(blackOf(first));
    EXPECT_TRUE(first->over);
    EXPECT_TRUE(second->over);
}

TEST_F(Duel, BackButtonEndsBothBoardsAtOnce) {
    openDuel();
    first->startGame();
    frames(2);
    second->pressBack();
    EXPECT_TRUE(first->over);
    EXPECT_TRUE(second->over);
    // No frame runs after the press, so both result holders must be created inside pressBack.
    EXPECT_NE(first->result_holder, nullptr) << "no reaction: the result slides in at once";
    EXPECT_NE(second->result_holder, nullptr);
}

TEST_F(Duel, KeysTapTheColumnOfEachPlayersCurrentRow) {
    openDuel();
    first->startGame();
    frames(2);
    const int column = first->rows[first->current_row].key;
    // The next column, wrapping round, is never the key's own: with 4 columns, key 3 gives column
    // 0.
    first->tapColumn((column + 1) % first->columns);
    EXPECT_TRUE(first->over) << "a key on a white tile is a wrong tap";
}

TEST_F(Duel, BuiltInPlayerPlaysBothBoardsToTheEnd) {
    tile_autoplayer::Settings settings;
    settings.miss_every = 25;
    tile_autoplayer::install(settings);
    openDuel();
    // Nothing here calls startGame, so the built-in player has to start the duel as well as play
    // it. The limit of 3600 frames is one minute of play.
    ASSERT_TRUE(runUntil([&] { return first->over && second->over; }, 60 * 60));
    EXPECT_GT(first->score + second->score, 30) << first->score << " and " << second->score;
    tile_autoplayer::uninstall();
}

// A finger left down would stay on the dispatcher for good and, a few games on, take the last of
// the touches the device allows.
TEST_F(Duel, RemovingTheBuiltInPlayerLiftsItsFingers) {
    tile_autoplayer::install({});
    openDuel();
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    // Waiting for a finger to be down first gives the check for zero touches something to prove.
    ASSERT_TRUE(runUntil([&] { return dispatcher->getActiveTouchCount() > 0; }, 60 * 10));
    tile_autoplayer::uninstall();
    // No frame runs after uninstall, so the fingers must be lifted within that call.
    EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u);
}

}  // namespace
