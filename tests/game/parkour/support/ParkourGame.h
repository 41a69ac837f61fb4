#pragma once
// A launched game on a headless screen with one parkour layer running in its own scene, and
// helpers that drive it the way a player does (touches in view pixels, keys) or skip ahead.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/AppDelegate.h"
#include "game/pages/PageMover.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace parkour_test {

class ParkourGame : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/blockgrin-parkour-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        engine::SettingsStore::instance().open(dir_ + "/settings.store");
        PageData::destroyInstance();
        zeb_initResetForTests();
        ASSERT_TRUE(app_.launch());
        runner_.stepFrames(1);
    }
    void TearDown() override {
        runner_.reset();
        zeb_screenResetForTests();
        zeb_initResetForTests();
        PageData::destroyInstance();
        zeb_osClearRecordedMsgBoxes();
        std::system(("rm -rf " + dir_).c_str());
    }

    /// The parkour mode opened through the game scene host, as the mode page opens it.
    parkourbase* open() {
        page_next_gm = gm_parkour;
        runner_.runScene(PageMover::createScene());
        engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
        if (!scene || scene->getChildrenCount() == 0) return nullptr;
        auto* page = dynamic_cast<PageMover*>(scene->getChildren().front());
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
    engine::Vec2 toView(const parkourbase* game, engine::Vec2 canvas) const {
        return runner_.glView()->convertDesignToView(game->convertToWorldSpace(canvas));
    }

    /// The runner's distance, in board units, at which it stands `metres` metres into the run.
    static float unitsAt(float metres) { return metres * parkour_chess::__unit_per_metre; }

    /// How many times the audio engine was asked to play the effect `file` since the last clear.
    static int played(const std::string& file) {
        int n = 0;
        for (const auto& call : engine::AudioEngine::instance().recorder().calls())
            if (call.what == "playEffect" && call.file == file) ++n;
        return n;
    }

    engine::HeadlessRunner runner_;
    AppDelegate app_;
    std::string dir_;
};

}  // namespace parkour_test
