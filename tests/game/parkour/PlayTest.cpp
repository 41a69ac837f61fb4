// The parkour play loop on real sprites and frames: collisions, speed steps, sway, steering by
// drag and by keys, the end by crash or at 10 000 m with its result, and the demo window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventKeyboard.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMode.h"
#include "game/parkour/parkour_autoplay.h"
#include "game/parkour/parkourbase.h"
#include "kora/hRand.h"
#include "tests/game/parkour/support/ParkourGame.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScrollView.h"

namespace {

using engine::Vec2;
using parkour_test::ParkourGame;

// Fixture for the play tests. Most of them take a running game from started(), move it along the
// board with skip_to(), step frames and then read the game's own fields, so no test has to play
// its way to a distance.
class ParkourPlay : public ParkourGame {
protected:
    // A started real game without obstacles, the runner standing still in its lane.
    parkourbase* started() {
        // The seed is set before open(), so that whatever opening the game draws from the
        // generator is the same on each run and does not depend on earlier tests.
        __kora__::h_rand_set_state(4242);
        parkourbase* game = open();
        // A fatal assertion cannot be used in a function that returns a value, so a null game is
        // handed on and the caller asserts on it.
        if (!game) return nullptr;
        // The obstacles go before the run starts, so no collision can end a test that steps
        // hundreds of frames.
        clearObstacles(game);
        game->start_run();
        runner().stepFrames(2);
        // Sounds of opening and starting are dropped here, so the counts from played() begin at
        // zero for the test itself.
        clearAudio();
        return game;
    }
};

// The runner's box against an obstacle sprite, one unit apart and one unit into each other.
TEST_F(ParkourPlay, ImpactTouchesWithinTheBoxAndForgivesTheLowerLeftTenth) {
    // The runner is scaled to exactly 156 by 256, which makes the box edges whole numbers: 400 ±
    // 78 across and 500 ± 128 up. The cases can then sit exactly on an edge or one unit from it.
    engine::Scene* scene = engine::Scene::create();
    engine::Node* lane = engine::Node::create();
    scene->addChild(lane);
    runner().runScene(scene);
    engine::Sprite* runner = engine::Sprite::create("p3-03.png");
    scene->addChild(runner);
    runner->setScale(156 / runner->getContentSize().width, 256 / runner->getContentSize().height);
    runner->setPosition(400, 500);  // box 322..478 by 372..628

    // An obstacle 160 wide and 400 long from y0: its inner lower-left corner lies 16 and 40 in.
    struct Case { const char* what; float x, y0; bool hit; };
    // Contact counts on one side only. An obstacle's top or right edge must pass the runner's
    // edge: a top at 372 misses, at 373 it hits. Its inner bottom or left edge hits on equality:
    // with y0 = 588 the inner bottom is 588 + 40 = 628, the runner's top, and with y0 = 589 it
    // misses. Sideways, x = 542 puts the inner left edge at 542 - 80 + 16 = 478, a hit.
    const Case cases[] = {
        {"below, its top at the runner's bottom", 400, 372 - 400, false},
        {"below, its top one unit above the runner's bottom", 400, 372 - 400 + 1, true},
        {"above, its inner bottom one unit above the runner's top", 400, 628 - 40 + 1, false},
        {"above, its inner bottom at the runner's top", 400, 628 - 40, true},
        {"right, its inner left one unit past the runner's right", 478 - 16 + 1 + 80, 300, false},
        {"right, its inner left at the runner's right", 478 - 16 + 80, 300, true},
        {"left, its right at the runner's left", 322 - 80, 300, false},
        {"left, its right one unit past the runner's left", 322 - 80 + 1, 300, true},
    };
    for (const Case& c : cases) {
        parkour_chess o(0, c.y0, c.y0 + 400, parkour_chess::st_obstacle);
        EXPECT_FALSE(o.impact(runner)) << "no sprite yet: " << c.what;
        // The sprite exists only once the obstacle has a parent, so the x of the case can be set
        // only after this call. Setting it directly also keeps the lane number 0 out of the
        // result.
        o.setParent(lane);
        o.sprite_node()->setPositionX(c.x);
        EXPECT_EQ(o.impact(runner), c.hit) << c.what;
        EXPECT_FALSE(o.impact(nullptr));
        // Taking the parent away must end the contact even at a position that has just counted as
        // a hit.
        o.setParent(nullptr);
        EXPECT_FALSE(o.impact(runner)) << "off stage: " << c.what;
    }
}

// The run is placed half a metre before the 300 m step and stepped across it, so the frame in
// which the change begins can be observed. The later steps are only sampled by skipping to them.
TEST_F(ParkourPlay, SpeedStepsBrakeToAThirdAndRiseToTheNextStep) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    game->skip_to(unitsAt(299.5f));
    runner().stepFrames(1);
    EXPECT_EQ(game->speed, 300);
    EXPECT_FALSE(game->speed_changing);
    while (game->metres < 300) runner().stepFrames(1);
    // The change is looked for one frame after the metres reach 300, not in the same frame.
    runner().stepFrames(1);
    ASSERT_TRUE(game->speed_changing);
    EXPECT_EQ(game->speed_target, 400);
    engine::Node* sign = game->getChildByTag(parkourbase::kSpeedSignTag);
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->isVisible());
    float lowest = game->speed;
    // The lowest speed is collected frame by frame because the dip lies inside the change. The 90
    // frames have to cover both the braking and the rise, as the change must be over afterwards.
    for (int i = 0; i < 90; ++i) {
        runner().stepFrames(1);
        lowest = std::min(lowest, game->speed);
    }
    // 300 x (1 - 1.1 f) down to f = 0.6: about a third, within a frame of the bottom.
    EXPECT_GT(lowest, 95);
    // The bottom is 300 x (1 - 1.1 x 0.6) = 102. The limits leave room on both sides because speed
    // is sampled once a frame.
    EXPECT_LT(lowest, 115);
    EXPECT_FALSE(game->speed_changing);
    EXPECT_EQ(game->speed, 400);
    EXPECT_EQ(played("music/cp_acc.wav"), 1);

    struct Step { float metres; float target; };
    // Only the target is read, so one frame after each skip is enough; the speed itself may still
    // be on its way there.
    for (const Step& s : {Step{4100, 1000}, Step{5000, 1100}, Step{6000, 1200}, Step{9999, 1500}}) {
        game->skip_to(unitsAt(s.metres));
        runner().stepFrames(1);
        EXPECT_EQ(game->speed_target, s.target) << s.metres << " m";
    }
}

TEST_F(ParkourPlay, AfterThreeKilometresTheLanesSwayAQuarterPeriodApart) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    game->skip_to(unitsAt(2990));
    runner().stepFrames(30);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(game->lane_layer(i)->getPositionY(), 640) << "no sway before 3000 m";
    game->skip_to(unitsAt(5000));
    runner().stepFrames(200);
    // The amplitude is cut to a whole number: 5100 m gives 2100 / 200 = 10.5, so 10. By the same
    // formula it is still 0 at 3199 m, and the sway grows in steps of one unit every 200 m.
    const int amplitude = (game->metres - 3000) / 200;
    // A full period is 1024 units of sway. Lane i runs i / 4 of a period ahead, so lanes 0 and 2,
    // like lanes 1 and 3, are always on opposite sides of 640.
    const double p = game->sway / 1024.0;
    for (int i = 0; i < 4; ++i) {
        const double expected = 640 + amplitude * std::sin(2 * M_PI * (p + i / 4.0));
        EXPECT_NEAR(game->lane_layer(i)->getPositionY(), expected, 0.01) << "lane " << i;
        // The decoration has to take exactly the height of its lane, or it would drift away from
        // the obstacles drawn there.
        EXPECT_EQ(game->lane_decoration(i)->getPositionY(), game->lane_layer(i)->getPositionY());
    }
}

TEST_F(ParkourPlay, SideStripSpritesWrapWithoutEverCoveringEachOther) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    game->skip_to(unitsAt(1200));
    for (int frame = 0; frame < 900; ++frame) {
        runner().stepFrames(1);
        if (frame % 30) continue;
        // The sprites of a strip are recognised by their exact x, so they have to be placed at the
        // very values in __xarr. Each strip must hold exactly four of them.
        for (float x : {parkour_chess::__xarr[4], parkour_chess::__xarr[5]}) {
            std::vector<float> ys;
            for (engine::Node* child : game->background_layer()->getChildren())
                if (child->getPositionX() == x) ys.push_back(child->getPositionY());
            ASSERT_EQ(ys.size(), 4u);
            // Once sprites have wrapped, their order among the children no longer follows their
            // height, so the heights are sorted before neighbours are compared.
            std::sort(ys.begin(), ys.end());
            // A sprite reaches 635 to either side of its centre, so a spacing of 1270 means
            // neither overlap nor gap.
            for (std::size_t k = 1; k < ys.size(); ++k) EXPECT_NEAR(ys[k] - ys[k - 1], 1270, 0.5f) << "frame " << frame;
            // The column covers the screen: its lowest sprite reaches below the bottom.
            const float bottom = game->background_layer()->convertToWorldSpace(Vec2(0, ys.front() - 635)).y;
            EXPECT_LE(bottom, 0) << "frame " << frame;
        }
    }
}

// Touches are given in layer coordinates and turned into view coordinates by toView(). The height
// of the first touch separates the two halves: 600 lies above the limit of 256, 150 below it.
TEST_F(ParkourPlay, ADragFromTheLowerBoardStepsLaneByLaneAndATouchHigherUpNever) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    const int from = game->lane;

    // Higher up (layer y 256 and more) a drag never steers.
    Vec2 p = toView(game, Vec2(game->lane_x[from], 600));
    runner().touchDown(1, p.x, p.y);
    runner().stepFrames(1);
    // The drag goes 400 to the right, more than two lanes of 168, so it would surely steer if the
    // height were not checked.
    p = toView(game, Vec2(game->lane_x[from] + 400, 600));
    runner().touchMove(1, p.x, p.y);
    runner().stepFrames(20);
    runner().touchUp(1, p.x, p.y);
    runner().stepFrames(1);
    EXPECT_EQ(game->lane, from);

    // Low down, dragged one lane to the right: one lane change.
    p = toView(game, Vec2(game->lane_x[from], 150));
    runner().touchDown(1, p.x, p.y);
    runner().stepFrames(1);
    EXPECT_TRUE(game->drag_indicator()->isVisible());
    EXPECT_TRUE(game->touch_ring()->isVisible());
    p = toView(game, Vec2(game->lane_x[from] + 168, 150));
    runner().touchMove(1, p.x, p.y);
    runner().stepFrames(20);
    EXPECT_EQ(game->lane, from + 1);
    EXPECT_FLOAT_EQ(game->runner()->getPositionX(), game->lane_x[from + 1]);
    EXPECT_EQ(played("music/cp_action.wav"), 1);

    // Held far to the left, the runner walks lane by lane to lane 0; one more drag left only
    // plays the sound.
    p = toView(game, Vec2(-200, 150));
    // One move event is enough for the whole walk. The finger stays down far to the left, and a
    // further lane change follows each finished one until lane 0 is reached.
    runner().touchMove(1, p.x, p.y);
    runner().stepFrames(40);
    EXPECT_EQ(game->lane, 0);
    // The walk itself played this sound, so its count is kept here and the drag at the edge is
    // measured against it. That drag must add one sound, not one for each of its ten frames.
    const int sounds = played("music/cp_action.wav");
    runner().touchUp(1, p.x, p.y);
    runner().stepFrames(1);
    EXPECT_FALSE(game->touch_ring()->isVisible());
    p = toView(game, Vec2(game->lane_x[0], 150));
    runner().touchDown(1, p.x, p.y);
    runner().stepFrames(1);
    p = toView(game, Vec2(-100, 150));
    runner().touchMove(1, p.x, p.y);
    runner().stepFrames(10);
    EXPECT_EQ(game->lane, 0);
    EXPECT_EQ(played("music/cp_action.wav"), sounds + 1);
}

// The start lane is 1 or 2, so the whole path stays on the board: from 1 it goes 2, 0, 1 and from
// 2 it goes 3, 1, 2.
TEST_F(ParkourPlay, ArrowAndLetterKeysMoveOneLaneAsADragWould) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    const int from = game->lane;  // 1 or 2
    runner().pressKey(engine::KeyCode::Right);
    runner().stepFrames(20);
    EXPECT_EQ(game->lane, from + 1);
    runner().pressKey(engine::KeyCode::A);
    runner().stepFrames(1);
    runner().pressKey(engine::KeyCode::Left);  // during the change: made when it ends
    // These frames have to hold two changes: the rest of the one begun by A and the waiting one
    // from Left.
    runner().stepFrames(30);
    EXPECT_EQ(game->lane, from - 1);
    runner().pressKey(engine::KeyCode::D);
    runner().stepFrames(20);
    EXPECT_EQ(game->lane, from);
    EXPECT_FLOAT_EQ(game->runner()->getPositionX(), game->lane_x[from]);
}

// Both kinds of input are tried while the start overlay is up. The finger is lifted before
// start_run(), so nothing held over from the waiting time can steer the run.
TEST_F(ParkourPlay, BeforeTheStartTouchesAreRefusedAndTheBoardStandsStill) {
    __kora__::h_rand_set_state(7);
    parkourbase* game = open();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->overlay(), nullptr);
    const Vec2 p = toView(game, Vec2(game->lane_x[game->lane], 150));
    runner().touchDown(1, p.x, p.y);
    runner().stepFrames(30);
    EXPECT_FALSE(game->finger_down);
    EXPECT_EQ(game->distance, 0);
    runner().touchUp(1, p.x, p.y);
    runner().pressKey(engine::KeyCode::Right);
    runner().stepFrames(10);
    EXPECT_EQ(game->runner()->getPositionX(), game->lane_x[game->lane]);
    game->start_run();
    runner().stepFrames(10);
    EXPECT_TRUE(game->running);
    EXPECT_EQ(game->overlay(), nullptr);
    EXPECT_GT(game->distance, 0);
}

// The obstacle is put into the runner's own lane, 400 units ahead of the current distance, so the
// run meets it without any steering.
TEST_F(ParkourPlay, ACrashEndsTheRunAndStoresItsMetres) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    game->skip_to(unitsAt(120));
    addObstacle(game, game->lane, game->distance + 400, game->distance + 700);
    runner().stepFrames(120);
    EXPECT_TRUE(game->over);
    ASSERT_NE(game->game_over_layer(), nullptr);
    EXPECT_EQ(played("music/cpimpact.wav"), 1);
    const int metres = game->metres;
    EXPECT_GE(metres, 120);
    // The distance is compared for exact equality after 30 more frames, so even the smallest
    // further movement of the board would show.
    const float distance = game->distance;
    runner().stepFrames(30);
    EXPECT_EQ(game->distance, distance) << "the board stops";
    EXPECT_EQ(PageData::getInstance()->getBest(gm_parkour)[0].value, metres);
}

TEST_F(ParkourPlay, PassingTenThousandMetresFinishesInThatFrame) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    game->skip_to(unitsAt(9995));
    int frames = 0;
    // The frame limit ends the loop if the finish never comes; the assertion after it then reports
    // the failure instead of a hanging test.
    while (!game->over && frames < 600) {
        runner().stepFrames(1);
        ++frames;
        // A run that is still going may show 10000 at most. The finish needs more than that, and
        // it must come in the first frame that has it.
        if (!game->over) EXPECT_LE(game->metres, 10000);
    }
    ASSERT_TRUE(game->over);
    EXPECT_GT(game->metres, 10000);
    EXPECT_LT(game->metres, 10003);
    EXPECT_NE(game->game_over_layer(), nullptr);
    // Finishing shares the game over layer and the stored result with a crash, but not the crash
    // sound.
    EXPECT_EQ(played("music/cpimpact.wav"), 0);
    EXPECT_EQ(PageData::getInstance()->getBest(gm_parkour)[0].value, game->metres);
}

TEST_F(ParkourPlay, TheBestMarkerShowsTheRecordAndAnimatesOnceWhenPassed) {
    saveXdata record{};
    record.value = 150;
    // The record is stored before the game is opened, as the marker already shows it once the game
    // has started.
    PageData::getInstance()->insert(record, gm_parkour);
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->best_label()->isVisible());
    EXPECT_EQ(game->best_label()->getString(), "150 m");
    game->skip_to(unitsAt(149.5f));
    runner().stepFrames(1);
    EXPECT_EQ(game->best, 150);
    while (game->metres < 150) runner().stepFrames(1);
    // Reaching the record is enough; it need not be beaten. The new value lies far above the 10000
    // m or so at which a run ends, so the marker cannot be passed again.
    EXPECT_EQ(game->best, 32767);
    EXPECT_GT(game->best_label()->getNumberOfRunningActions(), 0u);
    runner().stepFrames(120);
    EXPECT_FALSE(game->best_label()->isVisible()) << "it moved away and hid";
    EXPECT_EQ(game->best_label()->getNumberOfRunningActions(), 0u) << "and runs no second time";
}

// A missing record must not act as a record of 0, which the run would pass at once and animate a
// marker that has nothing to show.
TEST_F(ParkourPlay, WithoutARecordTheBestMarkerStaysHidden) {
    parkourbase* game = started();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->best_label()->isVisible());
    game->skip_to(unitsAt(10));
    runner().stepFrames(30);
    EXPECT_EQ(game->best_label()->getNumberOfRunningActions(), 0u);
}

// From the mode page's parkour button, as a player on the desktop: Space starts, a key and a drag
// steer, Escape leads back to the mode page.
TEST_F(ParkourPlay, TheModePageOpensParkourAndKeysAndDragsPlayIt) {
    runner().runScene(PageMode::createScene());
    frames(10);
    ZebMenu* button = page_findButton(runningPage<PageMode>(), 1 + gm_parkour);
    ASSERT_NE(button, nullptr);
    tapOn(button);
    frames(2);
    ASSERT_EQ(runningName(), "PageMover");
    auto* game = dynamic_cast<parkourbase*>(runningPage<PageMover>()->getParkour());
    ASSERT_NE(game, nullptr);
    frames(10);
    runner().pressKey(engine::KeyCode::Space);
    frames(2);
    ASSERT_TRUE(game->running);
    clearObstacles(game);
    const int from = game->lane;
    // The key leads to the outer lane on the runner's side: from 1 to 0, or from 2 to 3. The drag
    // later has exactly one lane to go back, which ends in the start lane.
    runner().pressKey(from == 1 ? engine::KeyCode::Left : engine::KeyCode::Right);
    frames(20);
    const int keyed = game->lane;
    EXPECT_EQ(std::abs(keyed - from), 1);
    Vec2 p = toView(game, Vec2(game->lane_x[keyed], 150));
    runner().touchDown(1, p.x, p.y);
    frames(1);
    const int back = keyed < from ? keyed + 1 : keyed - 1;
    p = toView(game, Vec2(game->lane_x[back], 150));
    runner().touchMove(1, p.x, p.y);
    frames(20);
    runner().touchUp(1, p.x, p.y);
    frames(10);
    EXPECT_EQ(game->lane, back);
    runner().pressKey(engine::KeyCode::Escape);
    frames(5);
    EXPECT_EQ(runningName(), "PageMode");
}

// The built-in player lifts a finger it has down when it is removed, and when its game goes.
TEST_F(ParkourPlay, TheBuiltInPlayerNeverLeavesAFingerDown) {
    // The dispatcher belongs to the scene runner and outlives each game, so a finger left down
    // would still count as active in the next scene.
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    for (bool removed : {true, false}) {
        __kora__::h_rand_set_state(31);
        parkourbase* game = open();
        ASSERT_NE(game, nullptr);
        game->start_run();
        parkour_autoplayer::install();
        int frame = 0;
        while (dispatcher->getActiveTouchCount() == 0 && !game->over && ++frame < 60 * 60) runner().stepFrames(1);
        // The obstacles stay on the board here, so the run may end by itself. The loop therefore
        // also stops at the end of the game or after 3600 frames, and this check tells whether a
        // finger was down by then.
        ASSERT_GT(dispatcher->getActiveTouchCount(), 0u) << "the player never put a finger down";
        if (removed) {
            parkour_autoplayer::uninstall();
        } else {
            // The empty scene replaces the game while the player is still installed with its
            // finger down. Uninstalling afterwards keeps the player out of later tests.
            runner().runScene(engine::Scene::create());
            runner().stepFrames(2);
            parkour_autoplayer::uninstall();
        }
        EXPECT_EQ(dispatcher->getActiveTouchCount(), 0u) << (removed ? "removed" : "its game went");
    }
}

// The window's demo fades out when it crashes or passes its target distance and runs again in
// the same layer on a new board, fading in.
TEST_F(ParkourPlay, TheDemoWindowRestartsItsDemoInPlaceWhenItEnds) {
    __kora__::h_rand_set_state(99);
    engine::Scene* scene = engine::Scene::create();
    runner().runScene(scene);
    engine::Layer* host = engine::Layer::create();
    scene->addChild(host);
    auto* window = dynamic_cast<ZebScrollView*>(parkourbase::create_auto_mover(host, engine::Size(300, 500), Vec2(360, 640)));
    ASSERT_NE(window, nullptr);
    // The demo is looked up afresh in the container each time, so a restart that put a new layer
    // there would be noticed.
    auto demo_of = [window]() -> parkourbase* {
        for (engine::Node* child : window->getContainer()->getChildren())
            if (auto* d = dynamic_cast<parkourbase*>(child)) return d;
        return nullptr;
    };
    parkourbase* demo = demo_of();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->demo);
    runner().stepFrames(60);
    EXPECT_TRUE(demo->running) << "a demo starts by itself";

    struct Case {
        const char* end;
        void (*make)(parkourbase*);
    };
    // The crash is made by setting the flag directly. The other end skips to 450 x 28.35 = 12757.5
    // units, and there the demo has to set the flag itself. Each case leaves a running, fully
    // visible demo for the next one.
    for (Case c : {Case{"a crash", [](parkourbase* d) { d->over = true; }},
                   Case{"the target distance", [](parkourbase* d) { d->skip_to(450 * 28.35f); }}}) {
        // The lowest obstacle's position stands for the board: it is kept before the end and must
        // differ after the restart.
        const float first_obstacle = demo->obstacles().begin()->y0;
        c.make(demo);
        // The first 30 frames reach into the fade-out, the next 30 past the restart but not to the
        // end of the fade-in. Changing either fade time means changing these counts too.
        runner().stepFrames(30);
        EXPECT_TRUE(demo->over) << c.end << ": the run stands still while it fades";
        EXPECT_LT(demo->getOpacity(), 200) << c.end;
        const float at = demo->distance;
        runner().stepFrames(30);
        ASSERT_EQ(demo_of(), demo) << c.end << ": the same layer runs again";
        // The same pointer and a count of one together show that the layer was reused and no
        // second one was added beside it.
        EXPECT_EQ(window->getContainer()->getChildrenCount(), 1u) << c.end;
        EXPECT_FALSE(demo->over) << c.end;
        EXPECT_LT(demo->distance, at) << c.end;
        EXPECT_EQ(demo->metres, 0) << c.end;
        EXPECT_TRUE(demo->lane == 1 || demo->lane == 2) << c.end;
        EXPECT_NE(demo->obstacles().begin()->y0, first_obstacle) << c.end << ": a new board";
        EXPECT_LT(demo->getOpacity(), 255) << c.end << ": fading in";
        runner().stepFrames(60);
        EXPECT_TRUE(demo->running) << c.end;
        EXPECT_EQ(demo->getOpacity(), 255) << c.end;
        EXPECT_GT(demo->distance, 0) << c.end;
    }
}

}  // namespace
