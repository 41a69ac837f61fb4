#include "game/app/AppDelegate.h"

#include <cstdio>

#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/GameOptions.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageRecords.h"
#include "game/records/PageData.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebPlayer.h"
#include "zeb/scene/ZebScene.h"


bool blockgrin_recordsSoundOn() { return PageData::getInstance()->sound_on != 0; }
bool blockgrin_recordsMusicOn() { return PageData::getInstance()->music_on != 0; }

bool AppDelegate::applicationDidFinishLaunching() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    if (!runner.getGLView()) runner.setGLView(engine::GLView::create("My Game"));

    zeb_init();
    zeb_multiTouchSetEnabled(true);

    // Both switches are read on every call, so a later change takes effect at once.
    ZebPlayer* player = ZebPlayer::getInstance();
    player->setSoundEnableFunc([] { return blockgrin_recordsSoundOn(); });
    player->setMusicEnableFunc([] { return blockgrin_recordsMusicOn(); });

    runner.setAnimationInterval(0.016666666666666666);
    page_ah = zeb_vsHeight();
    page_aw = zeb_vsWidth();

    __kora__::hTimer::getInstance();
    // The sound node hands itself to the node timer's keeps when it is made, so the timer keeps it
    // alive for the whole run.
    if (!__kora__::hSNode::peekInstance()) __kora__::hSNode::getInstance();
    __kora__::hSNode::getInstance()->_sound = blockgrin_recordsSoundOn();

    runner.setDisplayStats(false);
    PageRecords::rememberSeen();  // the records as the run found them: later results are new
    if (!runner.getRunningScene() && runner.getSceneStack().empty()) {
        blockgrin_applyGameOptions();
        runner.runWithScene(blockgrin_gameFirstScene());
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::SceneRunner::instance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::SceneRunner::instance().startAnimation(); }

void blockgrin_installApplication() {
    engine::setApplicationFactory([]() -> engine::Application* {
        std::fprintf(stderr, "main: creating the application\n");
        return new AppDelegate();
    });
}

ZebScene* blockgrin_createFirstScene() { return PageMain::createScene(); }
