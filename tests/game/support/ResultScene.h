#pragma once
// The result layer on its own, as a board or the parkour game calls it: a game scene holding the
// holder a board slides the result in on (the visible area's size, anchored in its middle, at
// the visible centre), with the result layer built in it for the game scene host's hook (which
// enters the result into the records).

#include "engine/runtime/HeadlessRunner.h"
#include "engine/scene/Layer.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMover.h"
#include "game/tiles/moverbase.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebScene.h"

/// Runs a new scene named "ResultTest" (after one frame) and builds the result layer of `mode`
/// for `result` in its holder, which it returns. `beforeBuild` runs between the two (the test's
/// chance to clear what it counts).
template <class BeforeBuild>
engine::Layer* showResultScene(engine::HeadlessRunner& runner, game_mode mode, const saveXdata& result, unsigned flags,
                               BeforeBuild beforeBuild) {
    page_next_gm = mode;
    page_gm = mode;
    ZebScene* scene = ZebScene::create();
    scene->setSceneName("ResultTest");
    engine::Layer* holder = engine::Layer::create();
    holder->setContentSize(zeb_vsSize());
    holder->setIgnoreAnchorPointForPosition(false);
    holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    holder->setPosition(zeb_vsAt(0.5f, 0.5f));
    scene->addChild(holder);
    zeb_sceneReplace(scene, false);
    runner.stepFrames(1);
    beforeBuild();
    const game_over_hook host = PageMover::gameOverHook();
    moverbase::_overLayer(mode, result, holder, flags, host.enter(mode, result, flags), host);
    return holder;
}
