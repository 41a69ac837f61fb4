/*
 * Plays generated WAV files through the shared AudioEngine and checks its answers against what its
 * recorder noted. The fixture writes the sounds into a temporary folder, makes that folder the
 * only search path, and puts engine and paths back afterwards, because both are singletons that
 * outlive a test. Play and stop calls are recorded with their outcome, while state queries leave
 * no entry, so tests can compare the whole call list. The resampler is tested directly on small
 * arrays, and the last test runs the engine with a driver that cannot open.
 */
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Log.h"
#include "support/FreshProcess.h"

namespace {

using engine::AudioEngine;

// Writes a 16-bit PCM WAV file holding a sine tone.
void writeTone(const std::string& path, double seconds, int rate, int channels) {
    // For example 0.5 s at 44100 Hz gives 22050 frames, and with two channels of two bytes each
    // 88200 bytes of data.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write an integer's bytes as they lie in memory, which gives the little-endian
    // fields WAV needs on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame below: 176400 and 4 for 44100 Hz stereo. They must
    // agree with the rate, channels and sample width written around them.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A 440 Hz tone with a peak of 8000, well inside the 16-bit range, so the cast cannot
        // overflow.
        const auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440.0 / rate));
        // Each channel gets the same sample, interleaved frame by frame.
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(sample));
    }
}

class AudioEngineTest : public ::testing::Test {
protected:
    // The driver is set without overwriting, so one chosen in the environment wins over the silent
    // dummy driver.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = folder_.slashed();
        ::mkdir((dir_ + "music").c_str(), 0755);
        // Twenty seconds is far longer than a test runs, so music played without looping is still
        // sounding when it is checked. The two files also differ in rate and channel count.
        writeTone(dir_ + "music/bg.wav", 20.0, 22050, 1);
        writeTone(dir_ + "music/tap.wav", 0.5, 44100, 2);
        std::ofstream(dir_ + "music/broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
        savedRoots_ = engine::FileUtils::instance().getSearchPaths();
        engine::FileUtils::instance().setSearchPaths({dir_});
        // The recorder is shared too; entries from an earlier test would shift the indexes the
        // tests rely on.
        audio().recorder().clear();
        // The previous test's TearDown shut the engine down, so this also shows that it comes up
        // again without an explicit open call. A failure here keeps the test body from running.
        ASSERT_TRUE(audio().isDeviceOpen());
    }
    // Shuts the engine down while the sound files still exist, since the temporary folder is a
    // member and is destroyed only after TearDown.
    void TearDown() override {
        audio().shutdown();
        audio().recorder().setLogFile("");
        engine::FileUtils::instance().setSearchPaths(savedRoots_);
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }

    test_state::TempDir folder_{"audio"};
    std::string dir_;
    std::vector<std::string> savedRoots_;
};

TEST_F(AudioEngineTest, PlayingStateFollowsPlaysStopsPausesAndResumes) {
    audio().playBackgroundMusic("music/bg.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("music/bg.wav", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    // Zero is the id of a failed play, so real ids must differ from it as well as from each other,
    // even for the same file. Both plays loop, so neither can end by itself before it is stopped.
    const unsigned first = audio().playEffect("music/tap.wav", true);
    const unsigned second = audio().playEffect("music/tap.wav", true, 1.5f, -1.0f, 0.5f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio().isEffectPlaying(first));
    EXPECT_TRUE(audio().isEffectPlaying(second));
    audio().stopEffect(first);
    EXPECT_FALSE(audio().isEffectPlaying(first));
    EXPECT_TRUE(audio().isEffectPlaying(second));
    audio().stopEffect(first);  // again: nothing happens
    audio().stopAllEffects();
    EXPECT_FALSE(audio().isEffectPlaying(second));
    audio().stopBackgroundMusic(true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    struct Expected { const char* what; const char* file; unsigned id; };
    // The journal of the calls above in order, eleven entries. The second stopEffect on the same
    // id still counts as a successful call, and stopping with true is noted under a name of its
    // own.
    const Expected expected[] = {
        {"playBackgroundMusic", "music/bg.wav", 0},
        {"pauseBackgroundMusic", "", 0},
        {"resumeBackgroundMusic", "", 0},
        {"stopBackgroundMusic", "", 0},
        {"playBackgroundMusic", "music/bg.wav", 0},
        {"playEffect", "music/tap.wav", first},
        {"playEffect", "music/tap.wav", second},
        {"stopEffect", "", first},
        {"stopEffect", "", first},
        {"stopAllEffects", "", 0},
        {"stopBackgroundMusic+release", "", 0},
    };
    const auto& calls = audio().recorder().calls();
    // Must be fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].what, expected[i].what) << i;
        EXPECT_EQ(calls[i].file, expected[i].file) << i;
        EXPECT_EQ(calls[i].id, expected[i].id) << i;
        EXPECT_TRUE(calls[i].ok) << i;
    }
    // Entries 0 and 4 are the looped and the single music play; entry 6 is the second effect, the
    // one given pitch, pan and gain.
    EXPECT_TRUE(calls[0].loop);
    EXPECT_FALSE(calls[4].loop);
    EXPECT_FLOAT_EQ(calls[6].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[6].pan, -1.0f);
    EXPECT_FLOAT_EQ(calls[6].gain, 0.5f);
}

TEST_F(AudioEngineTest, MissingOrBrokenFilesGiveIdZeroAndPlayingGoesOn) {
    EXPECT_EQ(audio().playEffect("music/none.wav"), 0u);
    EXPECT_EQ(audio().playEffect("music/broken.wav"), 0u);
    EXPECT_EQ(audio().playEffect(""), 0u);
    EXPECT_FALSE(audio().preloadEffect("music/none.wav"));
    audio().playBackgroundMusic("music/none.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("music/broken.wav", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Has to come before the successful calls below, as it expects each entry so far to have
    // failed.
    for (const auto& call : audio().recorder().calls()) EXPECT_FALSE(call.ok) << call.toLine();

    EXPECT_TRUE(audio().preloadEffect("music/tap.wav"));
    const unsigned id = audio().playEffect("music/tap.wav", true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    audio().unloadEffect("music/tap.wav");
    EXPECT_FALSE(audio().isEffectPlaying(id)) << "unloading stops its plays";
}

// A WAV file cut short is refused (not played in part without a word), with one report that
// names it however often it is played.
TEST_F(AudioEngineTest, SoundCutShortIsRefusedWithOneReport) {
    writeTone(dir_ + "music/whole.wav", 0.5, 44100, 2);
    std::string bytes;
    {
        std::ifstream in(dir_ + "music/whole.wav", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    // The header survives whole and still announces 88200 bytes of data, but only half of the
    // 88244-byte file follows it: 44122 bytes.
    std::ofstream(dir_ + "music/cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it is taken out again before the vector
    // goes out of scope.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const unsigned first = audio().playEffect("music/cut.wav");
    const unsigned second = audio().playEffect("music/cut.wav");
    engine::setLogSink({});
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("music/cut.wav"), std::string::npos) << lines[0];
    // The uncut file plays, so the refusal came from the missing half and not from the format.
    EXPECT_NE(audio().playEffect("music/whole.wav"), 0u);
}

// Compares the lengths in bytes of the chunks the mixer really plays. They are measured against
// the chunk at normal pitch, not the file, since the mixer may have converted the sound to the
// device's format. Pitch 2 must halve the length and pitch 0.5 double it, give or take a few
// samples, and two plays at one pitch must share one chunk.
TEST_F(AudioEngineTest, PitchPlaysAResampledCopyCachedPerPitch) {
    auto playedLength = [](unsigned id) -> Uint32 {
        const int channel = AudioEngine::instance().channelForEffect(id);
        // An effect without a channel counts as length 0, which the check on the base length then
        // catches.
        return channel >= 0 ? Mix_GetChunk(channel)->alen : 0;
    };
    // The plays loop so that their channels are still busy when the chunks are looked up.
    const unsigned normal = audio().playEffect("music/tap.wav", true);
    const unsigned up = audio().playEffect("music/tap.wav", true, 2.0f);
    const unsigned down = audio().playEffect("music/tap.wav", true, 0.5f);
    const unsigned upAgain = audio().playEffect("music/tap.wav", true, 2.0f);
    const Uint32 base = playedLength(normal);
    ASSERT_GT(base, 0u);
    EXPECT_NEAR(playedLength(up), base / 2.0, 8.0);
    EXPECT_NEAR(playedLength(down), base * 2.0, 8.0);
    EXPECT_EQ(Mix_GetChunk(audio().channelForEffect(up)), Mix_GetChunk(audio().channelForEffect(upAgain)));
}

TEST(AudioResample, InterpolatesLinearlyPerChannel) {
    // Two channels: a rising ramp on the left, a falling one on the right.
    const std::int16_t ramp[] = {0, 800, 100, 700, 200, 600, 300, 500};
    // At pitch 2 the output reads source positions 0 and 2, which are the pairs 0, 800 and 200,
    // 600.
    auto up = AudioEngine::resample(ramp, 4, 2, 2.0f);
    EXPECT_EQ(up, (std::vector<std::int16_t>{0, 800, 200, 600}));
    // At pitch 0.5 it reads positions 0, 0.5, 1 and so on up to 3.5. Position 0.5 lies halfway
    // between 0 and 100 on the left and 800 and 700 on the right, giving 50 and 750. Position 3.5
    // has no right-hand neighbour, so the last pair is repeated.
    auto down = AudioEngine::resample(ramp, 4, 2, 0.5f);
    EXPECT_EQ(down, (std::vector<std::int16_t>{0, 800, 50, 750, 100, 700, 150, 650, 200, 600, 250, 550, 300, 500,
                                               300, 500}));
    EXPECT_TRUE(AudioEngine::resample(ramp, 0, 2, 2.0f).empty());
}

TEST_F(AudioEngineTest, LogFileGetsOneLinePerCall) {
    const std::string logPath = dir_ + "audio.log";
    ASSERT_TRUE(audio().recorder().setLogFile(logPath));
    audio().playEffect("music/tap.wav", false, 1.0f, 0.25f, 0.75f);
    audio().playEffect("music/none.wav");
    audio().stopAllEffects();
    // The file is read while the recorder still has it open, so each line must have reached it by
    // the time its call returned.
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto& calls = audio().recorder().calls();
    ASSERT_EQ(lines.size(), calls.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], calls[i].toLine());
    EXPECT_EQ(lines[0], "playEffect file=music/tap.wav id=" + std::to_string(calls[0].id) +
                            " loop=0 pitch=1.000 pan=0.250 gain=0.750 ok=1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lines[1].rfind("playEffect file=music/none.wav id=0 ", 0), 0u);
}

TEST_F(AudioEngineTest, BufferIsShortEnoughForATapToSoundInItsFrame) {
    const double ms = audio().bufferMilliseconds();
    EXPECT_GT(ms, 0.0);
    // A frame at 60 per second lasts about 16.7 ms.
    EXPECT_LT(ms, 1000.0 / 60.0) << "one buffer must be shorter than a frame";
}

}  // namespace

namespace {

// Does not use the fixture, whose SetUp insists on an open device. The engine is shut down first
// so that it has to open the device anew under the driver name set here.
TEST(AudioEngineWithoutDevice, CallsAreRecordedAndReturnNothing) {
    auto& audio = engine::AudioEngine::instance();
    audio.shutdown();
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer getenv gave may no longer be valid once setenv changes the
    // variable.
    const std::string savedDriver = saved ? saved : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const test_state::TempDir folder("nodevice");
    const std::string tone = folder / "tone.wav";
    // The sound file is real and whole, so the failures below can only come from the missing
    // device.
    writeTone(tone, 0.2, 22050, 1);
    audio.recorder().clear();
    EXPECT_FALSE(audio.isDeviceOpen());
    EXPECT_EQ(audio.playEffect(tone), 0u);
    audio.playBackgroundMusic(tone, true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.stopAllEffects();
    EXPECT_EQ(audio.bufferMilliseconds(), 0.0);
    // The two plays and the stop are recorded; the three queries between them are not.
    ASSERT_EQ(audio.recorder().calls().size(), 3u);
    EXPECT_FALSE(audio.recorder().calls()[0].ok);
    // Shut down again before the driver is restored, so that later tests start from a closed
    // engine.
    audio.shutdown();
    if (saved) ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
