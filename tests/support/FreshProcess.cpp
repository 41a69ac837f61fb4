#include "support/FreshProcess.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Log.h"
#ifdef BLOCKGRIN_TEST_LINKS_ZEB
#include "zeb/ZebInit.h"
#include "zeb/platform/ZebFile.h"
#include "zeb/platform/ZebIni.h"
#include "zeb/platform/ZebSheet.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/scene/ZebPlayer.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"
#endif
#ifdef BLOCKGRIN_TEST_LINKS_GAME
#include "game/pages/PageHelp.h"
#include "game/pages/PageRecords.h"
#include "game/records/PageData.h"
#endif

namespace test_state {

// ---- The globals -------------------------------------------------------------------------------
//
// One line per global a test can change, back to what a new process has. From the top library
// down, so that what a higher global holds of a lower one is let go first.

void resetProcessState() {
#ifdef BLOCKGRIN_TEST_LINKS_GAME
    PageData::destroyInstance();  // records, reloaded from the settings store on next use
    PageHelp::setDemoBuilder(nullptr);  // the help pages build the game's own demos
    PageRecords::resetForTests();       // nothing seen yet, the next page opens as it chooses
#endif

    // kora: the node timer and the sound node it keeps belong to the scene runner (its
    // notification node) and go when the runner is reset or destroyed.

#ifdef BLOCKGRIN_TEST_LINKS_ZEB
    if (ZebPlayer* player = ZebPlayer::peekInstance()) {  // the player lives for the process
        player->setSoundEnableFunc([] { return false; });
        player->setMusicEnableFunc([] { return false; });
    }
    zeb_initResetForTests();  // not started; screen geometry in design-size mode 0
    zeb_gateResetRecordsForTests();
    zeb_setUTF82GBKFunction(nullptr);
    zeb_setComilePlistFunc(nullptr);
    zeb_setComilePlistTextureFunc(nullptr);
    zeb_iniResetForTests();
    zeb_fileClearDirCache();
    zeb_adResetForTests();
    ZEB_AD_INFO::resetForTests();  // reloaded from the settings store on next use
    zeb_promoteList().clear();
    zeb_httpResetForTests();       // the build's endpoint, switched on
    zeb_callbackResetForTests();   // the publishing values registered again on next use
    zeb_osClearRecordedMsgBoxes();
    zeb_osClearRecordedOpenedURLs();
    zeb_osClearRecordedDialogs();
    zeb_osSetDialogAnswerFunction(nullptr);
    zeb_osSetOpenURLFunction(nullptr);
    zeb_osResetAppFactsForTests();  // the build's app id, title and version
    zeb_osSetLogHook(nullptr);
    zeb_osSetNowSecFunction(nullptr);
    zeb_setNewestSceneForMenu(nullptr);  // the scene a button's tap must belong to
#endif

    engine::AutoreleasePool::instance().drain();  // a test without frames drains nothing itself
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::Texture2D::setDefaultPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
    engine::AudioEngine::instance().recorder().clear();
    engine::setLogSink({});
    engine::SettingsStore::instance().setSavingEnabled(true);  // its file and notices: SetUp's open
}

// ---- TempDir -----------------------------------------------------------------------------------

TempDir::TempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("blockgrin-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) ADD_FAILURE() << "temporary folder " << path_ << " not removed: " << error.message();
}

// ---- FreshProcess ------------------------------------------------------------------------------

FreshProcess::FreshProcess(std::optional<engine::Size> frame) : frame_(frame) {}

void FreshProcess::SetUp() {
    resetProcessState();
    if (frame_) runner_.emplace(*frame_);
    engine::SettingsStore::instance().open(settingsFile());
}

void FreshProcess::TearDown() {
    if (runner_) runner_->reset();
    resetProcessState();
    if (savedSearchPaths_) engine::FileUtils::instance().setSearchPaths(*savedSearchPaths_);
    if (savedWritablePath_) engine::FileUtils::instance().setWritablePath(*savedWritablePath_);
}

engine::HeadlessRunner& FreshProcess::runner() {
    if (!runner_) throw std::logic_error("this fixture was made without a headless runner");
    return *runner_;
}

void FreshProcess::setSearchPaths(const std::vector<std::string>& paths) {
    engine::FileUtils& files = engine::FileUtils::instance();
    if (!savedSearchPaths_) savedSearchPaths_ = files.getSearchPaths();
    files.setSearchPaths(paths);
}

void FreshProcess::setWritablePath(const std::string& dir) {
    engine::FileUtils& files = engine::FileUtils::instance();
    if (!savedWritablePath_) savedWritablePath_ = files.getWritablePath();
    files.setWritablePath(dir);
}

}  // namespace test_state
