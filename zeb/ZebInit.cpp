// Start-up of the framework.

#include "zeb/ZebInit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Version.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "zeb/ZebScreen.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebHook.h"
#include "zeb/platform/ZebIni.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/scene/ZebScene.h"

namespace {

// Brings the framework up once per process, with this flag turning later calls of zeb_init into
// no-ops. Start-up first installs the text converters and the plist compilers, then checks the
// engine build and the resource list, and either check can end the process. Only after both pass
// does it replace the scheduler, make sure a view exists, register the background and foreground
// hooks and send the heartbeat. The version checks compare for exact equality, and the scheduler
// limits how far one late frame can move the game.
bool inited = false;

// A C library whose formatted printing mangles multi-byte text breaks every Chinese message.
void probeCjkPrinting() {
    // "中文" in GBK: four bytes, all above 0x80.
    static const char probe[] = "\xD6\xD0\xCE\xC4";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\xD6\xD0\xCE\xC4%d%s", 100, "_OK");
    // The digits are joined at run time because a hex escape takes every hex digit after it:
    // written in one literal, \xC4 would swallow the 100. The expected text is 4 + 3 + 3 = 10
    // bytes.
    const std::string expected = std::string(probe) + "100_OK";
    if (expected != buffer || std::strlen(buffer) != 10) {
        zeb_msgBox("Invalid NDK", "Need A NDK with CJK Support.");
    }
}

void checkEngineBuild() {
    if (zeb_engineVersionMatches(engine::engineVersion())) return;
    zeb_msgBoxUTF8("换库需要换全", "引擎目录没有替换：引擎版本“%s”与Zeb库（需要“%s”）不匹配。",
                   engine::engineVersion(), zeb_expectedEngineVersion());
    std::exit(0);
}

// Records the sheet of every packed picture (the visit never stops early). Without a readable
// resource list nothing can be found: the program says where it looked, what is wrong with the
// list and how to point it at its resources, and stops.
void indexResources() {
    if (!zeb_fileHasResourceList()) {
        const std::string folder = zeb_gbkToUtf8(zeb_fileGetResourceDir());
        // The folders the program looked for its resource tree in, when it looked.
        std::string searched;
        // The separator is empty for the first folder only, so folders a and b read "a, b".
        for (const auto& tried : engine::FileUtils::instance().resourceFoldersTried())
            searched += (searched.empty() ? "" : ", ") + tried;
        if (searched.empty()) searched = folder.empty() ? "(none)" : folder;
        zeb_msgBoxUTF8("No resources",
                       "The resource list \"zebfiles.dat\" is not in the resource folder %s (the folders searched: "
                       "%s). Install the game, or point the program at its resources with "
                       "BLOCKGRIN_RESOURCE_DIR=<folder holding zebfiles.dat>; a build writes them to build/res.",
                       folder.empty() ? "(none)" : folder.c_str(), searched.c_str());
        std::exit(1);
    }
    const std::string problem = zeb_fileResourceListProblem();
    if (!problem.empty()) {
        const std::string path = zeb_gbkToUtf8(zeb_fileGetResourcePath("zebfiles.dat"));
        zeb_msgBoxUTF8("Damaged resources",
                       "The resource list %s %s, so no resource can be found. Rebuild the resources (a build writes "
                       "them to build/res) or point BLOCKGRIN_RESOURCE_DIR at a whole resource folder.",
                       path.c_str(), problem.c_str());
        std::exit(1);
    }
    zeb_fileEnumResource(zeb_gateIndexResource);
}

// A new scheduler starts with no registrations, so the action manager has to be scheduled on it
// here; without that, running actions would stand still. The lambda holds a plain pointer, so the
// action manager must outlive its registration.
void installCappedScheduler() {
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    MyScheduler* scheduler = MyScheduler::create();
    runner.setScheduler(scheduler);  // the runner keeps it; create() left it autoreleased
    engine::ActionManager* actions = runner.getActionManager();
    scheduler->scheduleUpdate(actions, engine::Scheduler::kPrioritySystem, false,
                              [actions](float dt) { actions->update(dt); });
}

void installLifecycleHooks() {
    zeb_hookAtEnterBackground([] {
        engine::SceneRunner::instance().pause();
        engine::AudioEngine::instance().pauseBackgroundMusic();
    });
    zeb_hookAtEnterForeground([] {
        engine::SceneRunner::instance().resume();
        engine::AudioEngine::instance().resumeBackgroundMusic();
        zeb_adShowAdEx(true, false, true, true, true);
    });
}

}  // namespace

// ---- Start-up ----------------------------------------------------------------------------------

void zeb_init() {
    if (inited) return;
    probeCjkPrinting();

    zeb_setUTF82GBKFunction(zeb_utf8ToGbk);
    // Both lambdas lead to zeb_gateCompilePlist, one with the plist alone and one with a texture
    // as well.
    zeb_setComilePlistFunc([](const std::string& plist) { zeb_gateCompilePlist(plist); });
    zeb_setComilePlistTextureFunc(
        [](const std::string& plist, const std::string& texture) { zeb_gateCompilePlist(plist, texture); });

    // Starts the audio engine before the first sound that matters.
    engine::AudioEngine::instance().playEffect("nothing2play.wav", false, 1.0f, 0.0f, 1.0f);
    __ZEBLOG(__FILE__, __LINE__)("V%d.%03d\n", ZEB_VERSION_MAJOR, ZEB_VERSION_MINOR);
    zeb_multiTouchSetEnabled(false);
    // Set before the remaining steps, so zeb_isInited already answers true while they run and a
    // nested zeb_init returns at once.
    inited = true;

    checkEngineBuild();
    indexResources();
    installCappedScheduler();
    // Textures made from here on default to 4 bits a channel, 2 bytes a pixel: 1024 x 1024 takes 2
    // MB, not 4.
    engine::Texture2D::setDefaultPixelFormat(engine::Texture2D::PixelFormat::RGBA4444);

    engine::SceneRunner& runner = engine::SceneRunner::instance();
    // A view the host has already set is kept.
    if (!runner.getGLView()) runner.setGLView(engine::GLView::create("My Game"));

    installLifecycleHooks();
    zeb_dsAutoSet();
    zeb_sceneFollowVisibleArea();
    zeb_iniInit();
    zeb_httpSendHeartBeat();
}

bool zeb_isInited() { return inited; }

// Both numbers must match exactly: 3, 405 against 3, 406 is refused. A mismatch ends the runner,
// but control still returns to the caller.
void zeb_checkVersion(int major, int minor) {
    if (major == ZEB_VERSION_MAJOR && minor == ZEB_VERSION_MINOR) return;
    zeb_msgBoxUTF8("头文件和库文件不匹配", "头文件和库文件不匹配；库 = v%d.%d, 头文件 = v%d.%d", ZEB_VERSION_MAJOR,
                   ZEB_VERSION_MINOR, major, minor);
    engine::SceneRunner::instance().end();
}

// The static string keeps the returned pointer valid between calls. Its version is a literal and
// does not follow ZEB_VERSION_MINOR.
const char* zeb_expectedEngineVersion() {
    static const std::string text = std::string(engine::engineName()) + " 3.4 zeb V3.406";
    return text.c_str();
}

// A null text counts as a mismatch.
bool zeb_engineVersionMatches(const char* engineVersionText) {
    return engineVersionText != nullptr && std::strcmp(engineVersionText, zeb_expectedEngineVersion()) == 0;
}

// zeb_init switches this off, so a game that wants several touches must call it afterwards.
void zeb_multiTouchSetEnabled(bool enabled) {
    engine::SceneRunner::instance().getEventDispatcher()->setMultiTouchEnabled(enabled);
}

void zeb_initResetForTests() {
    inited = false;
    zeb_screenResetForTests();
    zeb_sceneFollowResetForTests();
}

// The caller must have the scheduler retained before the autorelease pool drains.
MyScheduler* MyScheduler::create() {
    auto* scheduler = new MyScheduler();
    scheduler->autorelease();
    return scheduler;
}

// After a 3 s stall the game advances by one frame instead of jumping; a step of 0.1 s passes
// unchanged.
void MyScheduler::update(float dt) {
    // 1/60 as a 32-bit float.
    Scheduler::update(dt > 0.2f ? 0.016666668f : dt);
}
