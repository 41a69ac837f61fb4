/*
 * Puts two switch functions between the app and the audio engine. A play call asks its switch at
 * that moment and does nothing when it is off, while stop calls go straight through. getInstance
 * also keeps checkUpdate on the scheduler, where each step compares the switches with the step
 * before and stops what is playing.
 */
#include "zeb/scene/ZebPlayer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "zeb/ZebInited.h"
#include "zeb/platform/ZebText.h"

namespace {
// Lives for the process once made: never released.
ZebPlayer* thePlayer = nullptr;
}  // namespace

ZebPlayer* ZebPlayer::getInstance() {
    if (!thePlayer) thePlayer = new ZebPlayer();
    zeb_InitedAssert();
    thePlayer->ensureWatch();
    return thePlayer;
}

ZebPlayer* ZebPlayer::peekInstance() { return thePlayer; }

void ZebPlayer::ensureWatch() {
    engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler();
    // The launch makes the player after the framework has installed its scheduler, so this
    // normally registers once; a runner given a fresh scheduler later gets the watch again.
    if (scheduled_ && scheduler->isScheduled(kWatchKey, this)) return;
    // The bare this is fine to capture because the player is never released.
    scheduler->schedule([this](float dt) { checkUpdate(dt); }, this, 0.0f, false, kWatchKey);
    scheduled_ = true;
}

namespace {

// The result is never empty, so the switches can be called unchecked; calling an empty
// std::function throws.
ZebPlayer::EnableFunc orOff(const ZebPlayer::EnableFunc& f, const char* which) {
    if (f) return f;
    __ZEBLOG(__FILE__, __LINE__)("ZebPlayer: empty %s switch function; the switch reads as off", which);
    return [] { return false; };
}

}  // namespace

void ZebPlayer::setSoundEnableFunc(const EnableFunc& f) { soundEnabled_ = orOff(f, "sound"); }

void ZebPlayer::setMusicEnableFunc(const EnableFunc& f) { musicEnabled_ = orOff(f, "music"); }

unsigned ZebPlayer::playEffect(const std::string& file, bool loop) {
    if (!isSoundEnable()) return 0;
    return engine::AudioEngine::instance().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void ZebPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    if (!isMusicEnable()) return;
    engine::AudioEngine::instance().playBackgroundMusic(file, loop);
}

void ZebPlayer::stopEffect(unsigned id) { engine::AudioEngine::instance().stopEffect(id); }

void ZebPlayer::stopAllEffects() { engine::AudioEngine::instance().stopAllEffects(); }

void ZebPlayer::stopBackgroundMusic() { engine::AudioEngine::instance().stopBackgroundMusic(true); }

void ZebPlayer::stopAllMusicAndEffects() {
    stopAllEffects();
    stopBackgroundMusic();
}

void ZebPlayer::checkUpdate(float /*dt*/) {
    const bool sound = isSoundEnable();
    const bool music = isMusicEnable();
    // The first step has no earlier values to compare with, so a switch that is off stops its
    // sound outright. Later only a change from on to off does: on, off, off stops once.
    if (!watchedOnce_) {
        watchedOnce_ = true;
        if (!sound) stopAllEffects();
        if (!music) stopBackgroundMusic();
    } else {
        if (!sound && lastSound_) stopAllEffects();
        if (!music && lastMusic_) stopBackgroundMusic();
    }
    lastSound_ = sound;
    lastMusic_ = music;
}
