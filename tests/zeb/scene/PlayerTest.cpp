// The audio player: effects and music only while their switches allow, and the per-frame watch
// that stops what plays once a switch goes off.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "zeb/scene/ZebPlayer.h"

namespace {

using engine::AudioEngine;

// Puts two local booleans behind the player's switch callbacks and judges the player by the calls
// the audio engine has recorded. A test flips sound_ or music_, steps frames so that the watch
// reads the switch, then counts the recorded calls by name. The player and the audio engine are
// shared instances that outlive a test, so SetUp installs its own callbacks and ends by clearing
// the recorder, which makes counts start from zero.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        runner_.runScene(engine::Scene::create());
        player_ = ZebPlayer::getInstance();
        player_->setSoundEnableFunc([this] { return sound_; });
        player_->setMusicEnableFunc([this] { return music_; });
        runner_.stepFrames(1);  // the watch has seen the switches once
        audio().recorder().clear();
    }
    void TearDown() override {
        player_->stopAllMusicAndEffects();
        // The callbacks from SetUp capture this fixture, so they must be replaced before it is
        // destroyed; the shared player would otherwise call into a dead object.
        player_->setSoundEnableFunc([] { return false; });
        player_->setMusicEnableFunc([] { return false; });
    }

    static AudioEngine& audio() { return AudioEngine::instance(); }
    static int count(const char* what) {
        int n = 0;
        // Each comparison adds 1 or 0, so the result is the number of matching calls since the
        // recorder was last cleared.
        for (const engine::AudioCall& call : audio().recorder().calls()) n += call.what == what;
        return n;
    }

    engine::HeadlessRunner runner_;
    ZebPlayer* player_ = nullptr;
    bool sound_ = true;
    bool music_ = true;
};

TEST_F(Player, PlaysOnlyWhileTheSwitchesAreOn) {
    sound_ = false;
    music_ = false;
    // An id of 0 means that no effect was started.
    EXPECT_EQ(player_->playEffect("nothing2play.wav"), 0u);
    player_->playBackgroundMusic("nothing2play.wav", true);
    EXPECT_EQ(count("playEffect"), 0);
    EXPECT_EQ(count("playBackgroundMusic"), 0);

    sound_ = true;
    music_ = true;
    EXPECT_NE(player_->playEffect("nothing2play.wav", true), 0u);
    player_->playBackgroundMusic("nothing2play.wav", false);
    ASSERT_EQ(count("playEffect"), 1);
    // The effect was requested before the music and the refused requests left no record, so the
    // first entry is the effect.
    const engine::AudioCall& effect = audio().recorder().calls().front();
    EXPECT_TRUE(effect.loop);
    // The call passed only a name and the loop flag, so pitch 1, pan 0 and gain 1 are the player's
    // defaults.
    EXPECT_EQ(effect.pitch, 1.0f);
    EXPECT_EQ(effect.pan, 0.0f);
    EXPECT_EQ(effect.gain, 1.0f);
    EXPECT_EQ(count("playBackgroundMusic"), 1);
}

TEST_F(Player, SwitchingSoundOffStopsRunningEffectsWithinOneFrame) {
    const unsigned id = player_->playEffect("nothing2play.wav", true);
    ASSERT_NE(id, 0u);
    runner_.stepFrames(3);
    EXPECT_EQ(count("stopAllEffects"), 0);  // nothing stops while the switch stays on

    sound_ = false;
    runner_.stepFrames(1);
    EXPECT_EQ(count("stopAllEffects"), 1);
    EXPECT_FALSE(audio().isEffectPlaying(id));

    // Off stays off without stopping again; on again resumes nothing.
    runner_.stepFrames(3);
    sound_ = true;
    runner_.stepFrames(3);
    EXPECT_EQ(count("stopAllEffects"), 1);
    EXPECT_FALSE(audio().isEffectPlaying(id));
    EXPECT_EQ(count("playEffect"), 1);
}

TEST_F(Player, SwitchingMusicOffStopsTheMusicAndReleasesIt) {
    player_->playBackgroundMusic("nothing2play.wav", true);
    sound_ = false;  // the other switch going off touches only effects
    runner_.stepFrames(1);
    EXPECT_EQ(count("stopBackgroundMusic+release"), 0);
    EXPECT_EQ(count("stopAllEffects"), 1);

    music_ = false;
    runner_.stepFrames(1);
    ASSERT_EQ(count("stopBackgroundMusic+release"), 1);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(Player, StopsAreForwardedWhateverTheSwitchesSay) {
    sound_ = false;
    music_ = false;
    player_->stopEffect(42);
    player_->stopAllMusicAndEffects();
    // No frame is stepped after the switches go off, so the watch adds no stops of its own. One
    // entry comes from stopEffect and two from stopAllMusicAndEffects, which stops effects before
    // music.
    ASSERT_EQ(audio().recorder().calls().size(), 3u);
    EXPECT_EQ(audio().recorder().calls()[0].what, "stopEffect");
    EXPECT_EQ(audio().recorder().calls()[1].what, "stopAllEffects");
    EXPECT_EQ(audio().recorder().calls()[2].what, "stopBackgroundMusic+release");
}

TEST_F(Player, AnEmptySwitchReadsAsOff) {
    player_->setSoundEnableFunc(ZebPlayer::EnableFunc());
    EXPECT_FALSE(player_->isSoundEnable());
    EXPECT_EQ(player_->playEffect("nothing2play.wav"), 0u);
    runner_.stepFrames(1);  // the watch reads it too, without throwing
    // The watch last saw the switch on during SetUp, so the empty function counts as a change to
    // off and causes one stop.
    EXPECT_EQ(count("stopAllEffects"), 1);
}

TEST_F(Player, TheWatchFollowsANewScheduler) {
    engine::SceneRunner& scenes = engine::SceneRunner::instance();
    engine::Scheduler* fresh = engine::Scheduler::create();
    scenes.setScheduler(fresh);
    // Replacing the scheduler does not carry the watch over; the new one knows nothing of the
    // player yet.
    EXPECT_FALSE(fresh->isScheduled(ZebPlayer::kWatchKey, player_));
    // This call does more than compare pointers: getInstance also puts the watch on the current
    // scheduler, which the next check relies on.
    EXPECT_EQ(ZebPlayer::getInstance(), player_);
    EXPECT_TRUE(fresh->isScheduled(ZebPlayer::kWatchKey, player_));

    player_->playEffect("nothing2play.wav", true);
    sound_ = false;
    runner_.stepFrames(1);
    EXPECT_EQ(count("stopAllEffects"), 1);
}

}  // namespace
