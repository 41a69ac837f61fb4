// Every sound decodes through SDL_mixer with the length it was made for, and the melody notes
// form one ascending major scale.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "content/support/ContentFiles.h"

using namespace content_test;

namespace {

struct Expected {
    std::string path;
    double seconds;
};

std::vector<Expected> expectedSounds() {
    std::vector<Expected> out = {
        {"nothing2play.wav", 0.1},      {"music/menu.wav", 0.05},        {"music/cat_red.wav", 0.35},
        {"music/cat_miss.wav", 0.45},   {"music/cat_acc.wav", 0.4},      {"music/cat_dec.wav", 0.4},
        {"music/cat_ice.wav", 0.35},    {"music/cat_time.wav", 0.12},    {"music/game_begin.wav", 0.55},
        {"music/over_good.wav", 0.95},  {"music/new_record.wav", 1.3},   {"music/cp_acc.wav", 0.6},
        {"music/cp_action.wav", 0.12},  {"music/cp_begin.wav", 0.1},     {"music/cpimpact.wav", 0.5},
        {"music/sbgmusic.mp3", 8.0},    {"music/over_bg.mp3", 6.0},      {"music/parkour_bg.mp3", 16 * 60.0 / 140}};
    char name[32];
    for (int i = 21; i <= 34; ++i) {
        std::snprintf(name, sizeof name, "music/%02d.mp3", i);
        out.push_back({name, 1.0});
    }
    for (int i = 0; i <= 4; ++i) {
        std::snprintf(name, sizeof name, "music/stast_%02d.mp3", i);
        out.push_back({name, 0.8});
    }
    return out;
}

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Decoded samples (mono floats) of a resource, in the mixer's output format.
    static std::vector<float> decode(const std::string& path, int& rate) {
        std::vector<float> out;
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        Mix_Chunk* chunk = Mix_LoadWAV((resourceDir() + "/" + path).c_str());
        if (!chunk) return out;
        auto samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        size_t count = chunk->alen / 2 / channels;
        for (size_t i = 0; i < count; ++i) out.push_back(samples[i * channels] / 32768.f);
        Mix_FreeChunk(chunk);
        return out;
    }
};

// The fundamental of a tone, from the autocorrelation of a stretch after its attack.
double pitchOf(const std::vector<float>& s, int rate) {
    size_t start = static_cast<size_t>(rate * 0.05), length = static_cast<size_t>(rate * 0.2);
    if (s.size() < start + length + rate / 100) return 0;
    int minLag = rate / 1200, maxLag = rate / 150;
    std::vector<double> corr(maxLag + 1, 0);
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double sum = 0, e1 = 0, e2 = 0;
        for (size_t i = start; i < start + length; ++i) {
            sum += s[i] * s[i + lag];
            e1 += s[i] * s[i];
            e2 += s[i + lag] * s[i + lag];
        }
        corr[lag] = sum / std::sqrt(e1 * e2 + 1e-12);
        best = std::max(best, corr[lag]);
    }
    // The first peak close to the best one: the period, not a multiple of it.
    for (int lag = minLag + 1; lag < maxLag; ++lag)
        if (corr[lag] >= 0.9 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1]) {
            // Parabolic refinement of the peak.
            double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
            double shift = (a - c) / (2 * (a - 2 * b + c));
            return rate / (lag + (std::isfinite(shift) ? shift : 0));
        }
    return 0;
}

}  // namespace

TEST_F(Sounds, EachDecodesWithTheLengthItWasMadeFor) {
    for (const Expected& e : expectedSounds()) {
        int rate = 0;
        std::vector<float> s = decode(e.path, rate);
        ASSERT_FALSE(s.empty()) << e.path << ": " << Mix_GetError();
        double seconds = static_cast<double>(s.size()) / rate;
        // MP3 frames may add a few milliseconds of padding the decoder keeps.
        double tolerance = e.path.find(".mp3") != std::string::npos ? 0.08 : 0.002;
        EXPECT_NEAR(seconds, e.seconds, tolerance) << e.path;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        if (e.path == "nothing2play.wav") EXPECT_EQ(peak, 0.f) << "silence";
        else EXPECT_GT(peak, 0.2f) << e.path << " is nearly silent";
        EXPECT_LT(peak, 0.999f) << e.path << " clips";
    }
}

TEST_F(Sounds, MelodyNotesClimbAMajorScaleFromA3) {
    // Note files 21..34: A3 B3 C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5.
    const int semitones[14] = {-12, -10, -9, -7, -5, -4, -2, 0, 2, 3, 5, 7, 8, 10};
    char name[32];
    for (int n = 21; n <= 34; ++n) {
        std::snprintf(name, sizeof name, "music/%02d.mp3", n);
        int rate = 0;
        std::vector<float> s = decode(name, rate);
        double expected = 440.0 * std::pow(2.0, semitones[n - 21] / 12.0);
        double pitch = pitchOf(s, rate);
        // Within a quarter of a semitone.
        EXPECT_NEAR(12 * std::log2(pitch / expected), 0.0, 0.25) << name << " sounds at " << pitch << " Hz";
    }
}

TEST_F(Sounds, LoopingTracksLoadAsMusic) {
    for (const char* path : {"music/sbgmusic.mp3", "music/over_bg.mp3", "music/parkour_bg.mp3"}) {
        Mix_Music* music = Mix_LoadMUS((resourceDir() + "/" + path).c_str());
        ASSERT_NE(music, nullptr) << path << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3) << path;
        Mix_FreeMusic(music);
    }
}
