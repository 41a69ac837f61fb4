#pragma once
// A launched game with the parkour mode opened through the game scene host, and helpers that
// drive it as a player does (touches in view pixels) or put things on its board.

#include "game/pages/PageMover.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "game/support/LaunchedGame.h"

namespace parkour_test {

class ParkourGame : public LaunchedGame {
protected:
    /// The parkour mode opened through the game scene host, as the mode page opens it.
    parkourbase* open() {
        page_next_gm = gm_parkour;
        runner().runScene(PageMover::createScene());
        auto* page = runningPage<PageMover>();
        return page ? dynamic_cast<parkourbase*>(page->getParkour()) : nullptr;
    }

    /// Removes every obstacle (and its sprite) from the board.
    static void clearObstacles(parkourbase* game) {
        for (const parkour_chess& o : game->obstacles()) o.setParent(nullptr);
        game->obstacles().clear();
    }

    /// Adds an obstacle in `lane` from y0 to y1 (board units) and shows it.
    static void addObstacle(parkourbase* game, int lane, float y0, float y1) {
        game->obstacles().insert(parkour_chess(lane, y0, y1, parkour_chess::st_obstacle));
        game->u_gshow();
    }

    /// A point of the layer's canvas in view pixels (y down), for injected touches.
    engine::Vec2 toView(const parkourbase* game, engine::Vec2 canvas) {
        return runner().glView()->convertDesignToView(game->convertToWorldSpace(canvas));
    }

    /// Board units of `metres` metres of run.
    static float unitsAt(float metres) { return metres * parkour_chess::__unit_per_metre; }

    /// How many times the effect `file` was played since the last clear.
    static int played(const std::string& file) { return audioCount("playEffect", file); }
};

}  // namespace parkour_test
