// The sound node's music, effects and press debounce, heard through the audio engine's recorder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/HeadlessRunner.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "support/FreshProcess.h"

namespace {

using namespace __kora__;
using engine::AudioEngine;

// A short 16-bit mono PCM WAV file.
void writeTone(const std::string& path, double seconds) {
    const int rate = 22050;
    // Three seconds give 3 * 22050 = 66150 frames of two bytes each, so 132300 bytes of samples
    // and a RIFF size of 132336.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Numbers are written in the machine's own byte order. WAV wants little-endian, so this holds
    // on little-endian machines.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain, plus the samples.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk's fields have a fixed order: chunk length, PCM, one channel, sample rate,
    // bytes per second, bytes per frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // An amplitude of 6000 stays well inside the 16-bit range, so the casts lose nothing but the
    // fraction.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(6000 * std::sin(i * 0.06))));
}

class SoundTest : public ::testing::Test {
protected:
    // The dummy driver has to be chosen before the audio device opens. A driver already set in the
    // environment is kept, since setenv is told not to overwrite.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = folder_.slashed();
        ::mkdir((dir_ + "music").c_str(), 0755);
        for (const char* name : {"sbgmusic.wav", "over_bg.wav", "menu.wav", "cat_miss.wav", "over_good.wav"})
            writeTone(dir_ + "music/" + name, 3.0);
        // The search paths belong to the whole process, so they are saved here and put back in
        // TearDown. Meanwhile the test's folder is the single root.
        savedRoots_ = engine::FileUtils::instance().getSearchPaths();
        engine::FileUtils::instance().setSearchPaths({dir_});
        ASSERT_TRUE(audio().isDeviceOpen());
        // The recorder outlives each test, so calls left by an earlier one must go before anything
        // is counted.
        audio().recorder().clear();
        sound_ = hSNode::getInstance();
    }
    void TearDown() override {
        // The audio engine outlives the fixture. It is shut down here, while the runner and the
        // folder, both members, still exist.
        audio().shutdown();
        engine::FileUtils::instance().setSearchPaths(savedRoots_);
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }
    /// The recorded calls as "what file" lines.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& call : AudioEngine::instance().recorder().calls())
            out.push_back(call.file.empty() ? call.what : call.what + " " + call.file);
        return out;
    }
    /// Steps until the timer's frame number is `frame`.
    void stepToFrame(std::uint32_t frame) {
        // `frame` must not lie behind the timer's number: the difference is unsigned and the
        // runner can only step forward.
        headless_.stepFrames(static_cast<int>(frame - hTimer::getInstance()->_frames));
        ASSERT_EQ(hTimer::getInstance()->_frames, frame);
    }

    engine::HeadlessRunner headless_;
    hSNode* sound_ = nullptr;
    test_state::TempDir folder_{"kora"};
    std::string dir_;
    std::vector<std::string> savedRoots_;
};

TEST_F(SoundTest, LockAcceptsOnePressInSixFramesAndClicksEveryTime) {
    struct Press {
        std::uint32_t frame;
        bool accepted;
    };
    // 103 is 3 frames after the accepted press and is refused; 106 is 6 after it and is accepted.
    // A refused press does not restart the wait, or 106 would be measured from 103 and fail.
    for (Press press : {Press{100, true}, Press{103, false}, Press{106, true}}) {
        stepToFrame(press.frame);
        EXPECT_EQ(hSNode::lock(true), press.accepted) << press.frame;
    }
    // The click sounds for the refused press too, hence three calls.
    EXPECT_EQ(calls(), std::vector<std::string>(3, "playEffect music/menu.wav"));
    for (const auto& call : audio().recorder().calls()) {
        EXPECT_FALSE(call.loop);
        EXPECT_EQ(call.pitch, 1.0f);
        EXPECT_EQ(call.gain, 1.0f);
    }
}

TEST_F(SoundTest, LockRefusesTheFirstFramesAndIsSilentWithoutClickOrSound) {
    stepToFrame(5);
    EXPECT_FALSE(hSNode::lock(false));  // last accepted press counts as frame 0
    stepToFrame(6);
    EXPECT_TRUE(hSNode::lock(false));
    // With the switch off the press is still judged, and 20 - 6 = 14 frames are enough. Just the
    // click is missing.
    sound_->_sound = false;
    stepToFrame(20);
    EXPECT_TRUE(hSNode::lock(true));
    EXPECT_TRUE(calls().empty());
}

TEST_F(SoundTest, PlayBackLetsTheSameTrackGoOnAndStartsItAgainAfterStopBack) {
    hSNode::PlayBack("music/sbgmusic.wav");
    ASSERT_TRUE(audio().isBackgroundMusicPlaying());
    // The track is already playing, so it is resumed and keeps its place instead of starting over.
    hSNode::PlayBack("music/sbgmusic.wav");
    hSNode::StopBack();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    hSNode::StopBack();  // nothing plays: no call
    hSNode::PlayBack("music/sbgmusic.wav");
    // Another track replaces the playing one directly, with no stop call recorded in between.
    hSNode::PlayBack("music/over_bg.wav");
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "playBackgroundMusic music/sbgmusic.wav",
                           "resumeBackgroundMusic",
                           "stopBackgroundMusic",
                           "playBackgroundMusic music/sbgmusic.wav",
                           "playBackgroundMusic music/over_bg.wav",
                       }));
    EXPECT_TRUE(audio().recorder().calls().front().loop);
}

TEST_F(SoundTest, PlayBackWithSoundOffChangesNothingSoTheTrackStartsAnewLater) {
    hSNode::PlayBack("music/sbgmusic.wav");
    sound_->_sound = false;
    hSNode::StopBack();  // ignores the switch
    // With the switch off, a real name and an empty one alike reach the audio engine with no call.
    hSNode::PlayBack("music/over_bg.wav");
    hSNode::PlayBack("");
    sound_->_sound = true;
    // StopBack has ended the track, so it is played from the start and not resumed.
    hSNode::PlayBack("music/sbgmusic.wav");
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "playBackgroundMusic music/sbgmusic.wav",
                           "stopBackgroundMusic",
                           "playBackgroundMusic music/sbgmusic.wav",
                       }));
}

TEST_F(SoundTest, EffectNamesGetTheMusicFolderAndWavWhenTheyHaveNoDot) {
    hSNode::_playmusic("cat_miss");
    hSNode::_playmusic("over_good.wav");
    // A null name is refused without a call, as is the overlong one below.
    hSNode::_playmusic(nullptr);
    hSNode::_playmusic(std::string(400, 'x').c_str());  // longer than any resource name: refused
    // Plays the same file as the click of lock(), and obeys the same switch.
    hSNode::playSound();
    sound_->_sound = false;
    hSNode::_playmusic("cat_miss");
    hSNode::playSound();
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "playEffect music/cat_miss.wav",
                           "playEffect music/over_good.wav",
                           "playEffect music/menu.wav",
                       }));
    // The recorder also notes calls that fail, so matching names alone would not prove that the
    // files were found.
    for (const auto& call : audio().recorder().calls()) EXPECT_TRUE(call.ok) << call.toLine();
}

}  // namespace
