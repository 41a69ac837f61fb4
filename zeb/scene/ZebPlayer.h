#pragma once
// The framework's gate in front of the engine's audio: effects and background music play only
// while the app's sound and music switches allow them, and a per-frame watch stops what plays
// the moment a switch goes off.
//
// The app gives the player its two switches at launch. Switching one on again restarts nothing:
// the app starts its music again itself. Main thread only.

#include <functional>
#include <string>

#include "engine/base/Ref.h"

class ZebPlayer : public engine::Ref {
public:
    using EnableFunc = std::function<bool()>;

    /// Key of the per-frame watch on the scene runner's scheduler.
    static constexpr const char* kWatchKey = "__zebplayer_key";

    /// The one player, made on first use with both switches off. Each call makes sure the watch
    /// runs on the scene runner's current scheduler (registered on the first call, and again
    /// when the runner has been given a new scheduler since).
    static ZebPlayer* getInstance();
    /// The player when getInstance has made it, else null; makes nothing and schedules nothing.
    static ZebPlayer* peekInstance();

    /// Replace the switches (copies of f). An empty function is refused with a log line and the
    /// switch then reads as off.
    void setSoundEnableFunc(const EnableFunc& f);
    void setMusicEnableFunc(const EnableFunc& f);
    /// Reads a switch.
    bool isSoundEnable() const { return soundEnabled_(); }
    bool isMusicEnable() const { return musicEnabled_(); }

    /// Plays an effect (pitch 1, pan 0, gain 1) while sound is on; returns the engine's effect
    /// id, or 0 (nothing played) while it is off.
    unsigned playEffect(const std::string& file, bool loop = false);
    /// Starts the background music while music is on; otherwise nothing.
    void playBackgroundMusic(const std::string& file, bool loop = true);

    /// Forwarded to the engine whatever the switches say.
    void stopEffect(unsigned id);
    void stopAllEffects();
    /// Stops the music and releases its data.
    void stopBackgroundMusic();
    /// All effects, then the music.
    void stopAllMusicAndEffects();

    /// The per-frame watch: stops all effects when sound has gone off, the music when music has
    /// gone off (on the first step: when it is off).
    void checkUpdate(float dt);

private:
    ZebPlayer() = default;
    void ensureWatch();

    EnableFunc soundEnabled_ = [] { return false; };
    EnableFunc musicEnabled_ = [] { return false; };
    bool scheduled_ = false;
    bool watchedOnce_ = false;
    bool lastSound_ = false;
    bool lastMusic_ = false;
};
