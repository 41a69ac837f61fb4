#include "game/app/AppDelegate.h"

#include <cstdint>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/audio/AudioEngine.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/GameOptions.h"
#include "game/pages/PageKit.h"
#include "game/pages/PageMain.h"
#include "game/pages/PageRecords.h"
#include "game/records/PageData.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebDialog.h"
#include "zeb/scene/ZebPlayer.h"
#include "zeb/scene/ZebScene.h"


namespace {

// The pictures of pages no one shows any more that stay on the GPU, so that a page visited again
// soon (the mode page between two games, most of the next game's result layer) need not load
// them from their files: the bytes of the texture cache's count (two per pixel at the game's
// default format, so twice as much on the GPU).
constexpr std::uint64_t kIdlePictureBytes = 4u << 20;
// The decoded effects kept: the twelve notes of the tune (about 190 kB each) and the effects of
// a game; sounds of other modes beyond it go and are decoded again when next played.
constexpr std::uint64_t kDecodedSoundBytes = 3u << 20;

}  // namespace

bool blockgrin_recordsSoundOn() { return PageData::getInstance()->sound_on != 0; }
bool blockgrin_recordsMusicOn() { return PageData::getInstance()->music_on != 0; }

bool AppDelegate::applicationDidFinishLaunching() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    if (!runner.getGLView()) runner.setGLView(engine::GLView::create("My Game"));

    zeb_init();
    zeb_multiTouchSetEnabled(true);
    zeb_dialogSetStyle(page_dialogStyle());

    // Both switches are read on every call, so a later change takes effect at once.
    ZebPlayer* player = ZebPlayer::getInstance();
    player->setSoundEnableFunc([] { return blockgrin_recordsSoundOn(); });
    player->setMusicEnableFunc([] { return blockgrin_recordsMusicOn(); });

    // Every scene that goes takes the pictures only it used with it, but for the budget above;
    // decoded sounds are held to theirs.
    static bool releasing = false;
    if (!releasing) {
        releasing = true;
        engine::TextureCache::instance().setIdleBudget(kIdlePictureBytes);
        engine::AudioEngine::instance().setDecodedBudget(kDecodedSoundBytes);
        runner.addSceneLeftHook([] {
            const bool released = engine::TextureCache::instance().releaseIdleTextures() > 0;
#ifdef __GLIBC__
            // The allocator would keep the heap the textures and their uploads held for itself.
            if (released) malloc_trim(0);
#else
            (void)released;
#endif
        });
    }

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
