#pragma once
// Test helper: tile boards in a headless runner, driven by stepped frames and real touches.
//
// Every test gets a fresh scene runner (so fresh tile pools, node timer and sound node), a real
// settings file in a temporary folder, an empty audio log and a known random state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/common/Page.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"

namespace board_test {

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/blockgrin-board-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        engine::SettingsStore::instance().open(dir_ + "/settings.store");
        PageData::destroyInstance();
        zeb_initResetForTests();
        zeb_init();  // the sprite-sheet records, so ".png1" pieces load
        zeb_multiTouchSetEnabled(true);  // as the game launches
        __kora__::hTimer::getInstance();
        __kora__::hSNode::getInstance()->_sound = true;
        engine::AudioEngine::instance().recorder().clear();
        seed(12345);
    }
    void TearDown() override {
        runner.reset();
        zeb_initResetForTests();
        PageData::destroyInstance();
        page_next_gm = gm_demo;
        page_gm = gm_demo;
        std::system(("rm -rf " + dir_).c_str());
    }

    static void seed(std::uint32_t state) {
        __kora__::h_rand_set_state(state);
        __rpage_color_reset();
    }

    /// A board of `mode` (initialised) in a new running scene, at the centre of the screen.
    moverbase* board(game_mode mode) {
        page_next_gm = mode;
        scene_ = engine::Scene::create();
        moverbase* b = moverbase::create();
        if (!b) return nullptr;
        b->setPosition(zeb_vsAt(0.5f, 0.5f));
        scene_->addChild(b);
        runner.runScene(scene_);
        return b;
    }
    /// The same, started (as by its start button) and run for one frame.
    moverbase* started(game_mode mode) {
        moverbase* b = board(mode);
        if (b) {
            b->startGame();
            frames(1);
        }
        return b;
    }

    void frames(int n, float dt = 1.0f / 60) { runner.stepFrames(n, dt); }
    /// Runs frames until `done` holds or `limit` frames have passed; true when it held.
    template <typename F>
    bool runUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    /// The view point (pixels, y down) of a point given as fractions of a cell's base picture.
    static engine::Vec2 viewPoint(const chessman_type& cell, float fx = 0.5f, float fy = 0.5f) {
        const engine::Sprite* s = cell.layer[0]->getSprite();
        const engine::Vec2 world =
            s->convertToWorldSpace(engine::Vec2(s->getContentSize().width * fx, s->getContentSize().height * fy));
        return engine::SceneRunner::instance().getGLView()->convertDesignToView(world);
    }
    /// A real tap (down, a frame, up, a frame) on the cell's centre.
    void tap(const chessman_type& cell, int id = 0) {
        const engine::Vec2 at = viewPoint(cell);
        runner.tap(id, at.x, at.y);
    }
    /// The cell of column `c` in the board's current row.
    static chessman_type& cellOf(moverbase* b, int c) { return b->rows[b->current_row].cells[static_cast<std::size_t>(c)]; }
    static chessman_type& blackOf(moverbase* b) { return *b->rows[b->current_row].blackCell(); }
    /// A white cell of the current row.
    static chessman_type& whiteOf(moverbase* b) {
        line_type& row = b->rows[b->current_row];
        for (chessman_type& c : row.cells)
            if (c.kind == ct_white) return c;
        return row.cells[0];
    }

    /// Number of recorded audio calls of `what` whose file contains `file`.
    static int audio(const std::string& file, const char* what = "playEffect") {
        int n = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().recorder().calls())
            n += call.what == what && call.file.find(file) != std::string::npos;
        return n;
    }
    static void clearAudio() { engine::AudioEngine::instance().recorder().clear(); }

    engine::HeadlessRunner runner{engine::Size(720, 1280)};
    engine::Scene* scene_ = nullptr;
    std::string dir_;
};

}  // namespace board_test
