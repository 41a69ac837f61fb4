// Start-up of the framework and its screen geometry.

#include "zeb/ZebInit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Version.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "zeb/ZebAd.h"
#include "zeb/ZebFile.h"
#include "zeb/ZebGate.h"
#include "zeb/ZebHeartBeat.h"
#include "zeb/ZebHook.h"
#include "zeb/ZebIni.h"
#include "zeb/ZebText.h"

namespace {

bool inited = false;
int designSizeMode = 0;
engine::Size cachedGateSize;
engine::Vec2 cachedGateOrigin;
bool recordedLandscape = false;
engine::Size recordedFrameSize;

engine::GLView* glView() { return engine::SceneRunner::instance().getGLView(); }

// A C library whose formatted printing mangles multi-byte text breaks every Chinese message.
void probeCjkPrinting() {
    // "中文" in GBK: four bytes, all above 0x80.
    static const char probe[] = "\xD6\xD0\xCE\xC4";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\xD6\xD0\xCE\xC4%d%s", 100, "_OK");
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

// Records the sheet of every packed picture (the visit never stops early).
void indexResources() { zeb_fileEnumResource(zeb_gateIndexResource); }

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
    zeb_setComilePlistFunc([](const std::string& plist) { zeb_gateCompilePlist(plist); });
    zeb_setComilePlistTextureFunc(
        [](const std::string& plist, const std::string& texture) { zeb_gateCompilePlist(plist, texture); });

    // Starts the audio engine before the first sound that matters.
    engine::AudioEngine::instance().playEffect("nothing2play.wav", false, 1.0f, 0.0f, 1.0f);
    __ZEBLOG(__FILE__, __LINE__)("V%d.%03d\n", ZEB_VERSION_MAJOR, ZEB_VERSION_MINOR);
    zeb_multiTouchSetEnabled(false);
    inited = true;

    checkEngineBuild();
    indexResources();
    installCappedScheduler();
    engine::Texture2D::setDefaultPixelFormat(engine::Texture2D::PixelFormat::RGBA4444);

    engine::SceneRunner& runner = engine::SceneRunner::instance();
    if (!runner.getGLView()) runner.setGLView(engine::GLView::create("My Game"));

    installLifecycleHooks();
    zeb_dsAutoSet();
    zeb_iniInit();
    zeb_httpSendHeartBeat();
}

bool zeb_isInited() { return inited; }

void zeb_checkVersion(int major, int minor) {
    if (major == ZEB_VERSION_MAJOR && minor == ZEB_VERSION_MINOR) return;
    zeb_msgBoxUTF8("头文件和库文件不匹配", "头文件和库文件不匹配；库 = v%d.%d, 头文件 = v%d.%d", ZEB_VERSION_MAJOR,
                   ZEB_VERSION_MINOR, major, minor);
    engine::SceneRunner::instance().end();
}

void zeb_InitedAssert() {}

const char* zeb_expectedEngineVersion() {
    static const std::string text = std::string(engine::engineName()) + " 3.4 zeb V3.406";
    return text.c_str();
}

bool zeb_engineVersionMatches(const char* engineVersionText) {
    return engineVersionText != nullptr && std::strcmp(engineVersionText, zeb_expectedEngineVersion()) == 0;
}

void zeb_multiTouchSetEnabled(bool enabled) {
    engine::SceneRunner::instance().getEventDispatcher()->setMultiTouchEnabled(enabled);
}

void zeb_initResetForTests() {
    inited = false;
    designSizeMode = 0;
    cachedGateSize = engine::Size();
    cachedGateOrigin = engine::Vec2();
    recordedLandscape = false;
    recordedFrameSize = engine::Size();
}

MyScheduler* MyScheduler::create() {
    auto* scheduler = new MyScheduler();
    scheduler->autorelease();
    return scheduler;
}

void MyScheduler::update(float dt) {
    // 1/60 as a 32-bit float.
    Scheduler::update(dt > 0.2f ? 0.016666668f : dt);
}

// ---- Design area -------------------------------------------------------------------------------

engine::Size zeb_dsSize() {
    engine::GLView* view = glView();
    return view ? view->getDesignResolutionSize() : engine::Size();
}
engine::Vec2 zeb_dsOrigin() { return engine::Vec2(0, 0); }
engine::Vec2 zeb_dsCenter() {
    const engine::Size size = zeb_dsSize();
    return engine::Vec2(size.width / 2, size.height / 2);
}
float zeb_dsWidth() { return zeb_dsSize().width; }
float zeb_dsHeight() { return zeb_dsSize().height; }

void zeb_dsAutoSet() {
    engine::GLView* view = glView();
    if (!view) return;
    const engine::Size design = zeb_gateDesignSize();
    if (design.width <= 0 || design.height <= 0) return;
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::NoBorder);
}

// ---- Visible area ------------------------------------------------------------------------------

engine::Size zeb_vsSize() {
    engine::GLView* view = glView();
    return view ? view->getVisibleSize() : engine::Size();
}
engine::Size zeb_vsSize(float fx, float fy) {
    const engine::Size size = zeb_vsSize();
    return engine::Size(size.width * fx, size.height * fy);
}
engine::Vec2 zeb_vsOrigin() {
    engine::GLView* view = glView();
    return view ? view->getVisibleOrigin() : engine::Vec2();
}
engine::Rect zeb_vsRect() { return engine::Rect(zeb_vsOrigin(), zeb_vsSize()); }
float zeb_vsWidth() { return zeb_vsSize().width; }
float zeb_vsHeight() { return zeb_vsSize().height; }
float zeb_vsWidth(float f) { return f * zeb_vsWidth(); }
float zeb_vsHeight(float f) { return f * zeb_vsHeight(); }
float zeb_vsX() { return zeb_vsOrigin().x; }
float zeb_vsX(float f) { return zeb_vsOrigin().x + f * zeb_vsWidth(); }
float zeb_vsY() { return zeb_vsOrigin().y; }
float zeb_vsY(float f) { return zeb_vsOrigin().y + f * zeb_vsHeight(); }
engine::Vec2 zeb_vsAt(float fx, float fy) {
    const engine::Vec2 origin = zeb_vsOrigin();
    const engine::Size size = zeb_vsSize();
    return engine::Vec2(origin.x + fx * size.width, origin.y + fy * size.height);
}
engine::Vec2 zeb_vsAt(const engine::Vec2& fractions) { return zeb_vsAt(fractions.x, fractions.y); }

// ---- Gate --------------------------------------------------------------------------------------

engine::Size zeb_gateDesignSize() {
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        case 0:
        case 1: return landscape ? engine::Size(1280, 720) : engine::Size(720, 1280);
        case 2: return landscape ? engine::Size(1280, 768) : engine::Size(768, 1280);
        default: return engine::Size();
    }
}

engine::Size zeb_gateSize() {
    if (cachedGateSize.width != 0) return cachedGateSize;
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        case 0: cachedGateSize = landscape ? engine::Size(960, 720) : engine::Size(720, 960); break;
        case 1: cachedGateSize = landscape ? engine::Size(1080, 720) : engine::Size(720, 1080); break;
        case 2: cachedGateSize = landscape ? engine::Size(1024, 720) : engine::Size(720, 1024); break;
        default: break;
    }
    return cachedGateSize;
}

engine::Vec2 zeb_gateOrigin() {
    if (cachedGateOrigin.x != 0) return cachedGateOrigin;
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        case 0: cachedGateOrigin = landscape ? engine::Vec2(160, 0) : engine::Vec2(0, 160); break;
        case 1: cachedGateOrigin = landscape ? engine::Vec2(100, 0) : engine::Vec2(0, 100); break;
        case 2: cachedGateOrigin = landscape ? engine::Vec2(128, 0) : engine::Vec2(24, 0); break;
        default: break;
    }
    return cachedGateOrigin;
}

void zeb_gateSetDesignSize1280x768() {
    designSizeMode = 2;
    zeb_dsAutoSet();
}
void zeb_gateSetDesignSize1280x720_1080() {
    designSizeMode = 1;
    zeb_dsAutoSet();
}
void zeb_gateSetDesignSize1280x720_960() {
    designSizeMode = 0;
    zeb_dsAutoSet();
}

float zeb_gateGetMemoryUsage() {
    unsigned bytes = 0;
    engine::TextureCache::instance().forEachTexture([&bytes](const std::string&, engine::Texture2D* texture) {
        bytes += static_cast<unsigned>(texture->getPixelsWide()) * static_cast<unsigned>(texture->getPixelsHigh()) *
                 static_cast<unsigned>(texture->getBitsPerPixel()) / 8u;
    });
    return static_cast<float>(bytes) * (1.0f / 1024) * (1.0f / 1024);
}

void zeb_gatePurgeCachedData() {
    zeb_gateClearCompiledPlists();
    engine::SceneRunner::instance().purgeCachedData();
}

// ---- Frame -------------------------------------------------------------------------------------

bool zeb_frameIsLandscape() {
    const engine::Size window = engine::SceneRunner::instance().getWinSize();
    return window.width > window.height;
}

void zeb_frameUpdate() { zeb_dsAutoSet(); }

void zeb_frameSetLandscape(bool landscape) { recordedLandscape = landscape; }
void zeb_frameSetLandscape(bool landscape, const engine::Size& frameSize) {
    recordedLandscape = landscape;
    recordedFrameSize = frameSize;
}

void zeb_frameSetTitle(const char* /*title*/) {}
void zeb_frameUpdateTitle() {}
void zeb_frameSetDestopCenter() {}
void zeb_frameSetZoomFactor(float /*factor*/) {}
bool zeb_frameIsZoom() { return false; }

void zeb_frameSwitchZoom() {
    engine::GLView* view = glView();
    const float height = view ? view->getFrameSize().height : 0;
    if (height <= 0) return;
    zeb_frameSetZoomFactor(780 / height);
    zeb_frameSetDestopCenter();
    zeb_frameUpdateTitle();
}
