// Audio: the mixer's buffer (the delay between a tap's play call and the mixer taking the
// sound, at most one buffer) and the cost of starting a cached effect on the main thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"

namespace {

std::string makeNote() {
    char pattern[] = "/tmp/blockgrin-bench-audio-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    std::string path = std::string(dir ? dir : "/tmp") + "/note.wav";
    const std::uint32_t frames = 22050, dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4); u32(36 + dataBytes); out.write("WAVEfmt ", 8); u32(16); u16(1); u16(2);
    u32(44100); u32(44100 * 4); u16(4); u16(16); out.write("data", 4); u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(6000 * std::sin(i * 0.0627)));
        u16(s); u16(s);
    }
    return path;
}

void setUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::AudioEngine::instance().recorder().setCapacity(0);
}

// Reports the mixer buffer in milliseconds as the counter "buffer_ms".
void MixerBuffer(benchmark::State& state) {
    setUp();
    auto& audio = engine::AudioEngine::instance();
    if (!audio.isDeviceOpen()) state.SkipWithError("no audio device");
    // The device shows the buffer it takes when it first calls back.
    for (int i = 0; i < 200 && audio.grantedBufferFrames() == 0; ++i) ::usleep(1000);
    for (auto _ : state) benchmark::DoNotOptimize(audio.bufferMilliseconds());
    state.counters["buffer_ms"] = audio.bufferMilliseconds();
    state.counters["buffer_frames"] = audio.grantedBufferFrames();
}
BENCHMARK(MixerBuffer)->Iterations(1);

// Starting a preloaded note and stopping it: the work a tap adds to its frame.
void PlayPreloadedEffect(benchmark::State& state) {
    setUp();
    static const std::string note = makeNote();
    auto& audio = engine::AudioEngine::instance();
    audio.preloadEffect(note);
    const float pitch = static_cast<float>(state.range(0)) / 100.0f;
    audio.stopEffect(audio.playEffect(note, false, pitch));  // builds the pitched copy once
    for (auto _ : state) audio.stopEffect(audio.playEffect(note, false, pitch));
}
BENCHMARK(PlayPreloadedEffect)->Arg(100)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
