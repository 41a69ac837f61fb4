// From a tap to its note and to its frame, in the program's own paths: the wave mode's game scene
// with its board held at the wave's top speed (misses forgiven, no end), the built-in player
// tapping every black tile through the touch path, drawing through the real renderer (offscreen
// GL) and sounding through the real mixer (SDL's dummy audio driver unless SDL_AUDIODRIVER names
// another, "disk" for instance).
//
//   BM_TapToNote       2000 taps with the frame loop unpaced (each frame drawn, presented and
//                      waited for). Per tap: from the touch reaching the event dispatcher (where a
//                      host's input event goes in) to the mixer's first buffer holding its note,
//                      plus the device buffer, which that buffer takes to play out: median and
//                      worst (tap_to_note_median_ms, tap_to_note_worst_ms); and from the touch to
//                      the presented frame that shows the tapped tile, the GPU finished
//                      (tap_to_frame_median_ms).
//   BM_AutoplayedGame  the same game paced at 60 frames a second, as the desktop host paces it,
//                      for BENCH_TAP_MINUTES minutes (default 10), with the same figures.
//
// Both report the buffer the device granted (buffer_frames, buffer_ms) and the underruns the
// mixer's callback timing shows (underruns; see AudioEngine::mixTiming), with the number of
// callbacks and the longest gap between two of them. Skip the long one with
// --benchmark_filter=BM_TapToNote.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "game/app/GameOptions.h"
#include "game/tiles/autoplay.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "support/GameWorld.h"
#include "support/GpuSync.h"
#include "support/TopSpeed.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60;
constexpr int kTaps = 2000;
constexpr int kWarmUpFrames = 300;
// A note not mixed this long after its tap is counted as lost.
constexpr double kLostAfterSeconds = 1.0;

double ticksToMs(std::uint64_t ticks) {
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

struct World : bench::GameWorld {
    World() : GameWorld("tap") {
        AudioEngine& audio = AudioEngine::instance();
        audio.recorder().setCapacity(64);
        audio.setEffectStartTiming(true);
        for (int n = 21; n <= 34; ++n) audio.preloadEffect("music/" + std::to_string(n) + ".mp3");
    }
};

World& world() {
    static World w;
    return w;
}

// A note file of the melody: "music/NN.mp3".
bool isNote(const std::string& file) {
    return file.size() == 12 && file.compare(0, 6, "music/") == 0 && file.compare(8, 4, ".mp3") == 0;
}

struct Figures {
    std::vector<double> toNote, toFrame;
    int lost = 0;

    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
};

// Plays the wave game until `done` says so; collects every tap's figures into `out`.
template <typename Done>
void playWave(bool paced, Figures& out, Done done) {
    World& w = world();
    AudioEngine& audio = AudioEngine::instance();
    SceneRunner& runner = SceneRunner::instance();
    __kora__::h_rand_set_state(1);
    tile_autoplayer::install({});
    Scene* scene = blockgrin_openMode(gm_wave);
    w.runner->runScene(scene);
    bench::holdTopSpeed(scene);

    // The touch as the dispatcher first hears it: before every other listener, claiming nothing.
    std::uint64_t touchedAt = 0;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touchedAt](Touch*, Event*) {
        touchedAt = SDL_GetPerformanceCounter();
        return false;
    };
    runner.getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1000000);

    for (int i = 0; i < kWarmUpFrames; ++i) runner.step(kDt);
    while (audio.grantedBufferFrames() == 0) SDL_Delay(1);
    const double bufferMs = audio.bufferMilliseconds();
    audio.resetMixTiming();

    struct Pending {
        unsigned id;
        std::uint64_t touched;
    };
    std::deque<Pending> pending;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const auto lostAfter = static_cast<std::uint64_t>(kLostAfterSeconds * static_cast<double>(frequency));
    auto settle = [&](std::uint64_t now) {
        while (!pending.empty()) {
            const std::uint64_t mixed = audio.effectFirstMixedAt(pending.front().id);
            if (mixed != 0) {
                out.toNote.push_back(ticksToMs(mixed - pending.front().touched) + bufferMs);
            } else if (now - pending.front().touched > lostAfter) {
                ++out.lost;
            } else {
                break;
            }
            pending.pop_front();
        }
    };

    const std::uint64_t interval = frequency / 60;
    std::uint64_t nextFrame = SDL_GetPerformanceCounter();
    while (!done(out)) {
        touchedAt = 0;
        audio.recorder().clear();
        runner.step(kDt);
        bench::syncOnePixel(*w.renderer);
        const std::uint64_t shown = SDL_GetPerformanceCounter();
        if (touchedAt != 0) {
            for (const AudioCall& call : audio.recorder().calls()) {
                if (call.what != "playEffect" || !call.ok || !isNote(call.file)) continue;
                out.toFrame.push_back(ticksToMs(shown - touchedAt));
                pending.push_back({call.id, touchedAt});
                break;
            }
        }
        settle(shown);
        if (paced) {
            nextFrame += interval;
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (now < nextFrame) SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000 / frequency));
            else nextFrame = now;  // a late frame does not make the next ones hurry
        }
    }
    while (!pending.empty()) {
        SDL_Delay(1);
        settle(SDL_GetPerformanceCounter());
    }
    runner.getEventDispatcher()->removeEventListener(listener);
    tile_autoplayer::uninstall();
}

void report(benchmark::State& state, const Figures& figures) {
    AudioEngine& audio = AudioEngine::instance();
    const AudioEngine::MixTiming timing = audio.mixTiming();
    state.counters["tap_to_note_median_ms"] = Figures::median(figures.toNote);
    state.counters["tap_to_note_worst_ms"] =
        figures.toNote.empty() ? 0 : *std::max_element(figures.toNote.begin(), figures.toNote.end());
    state.counters["tap_to_frame_median_ms"] = Figures::median(figures.toFrame);
    state.counters["tap_to_frame_worst_ms"] =
        figures.toFrame.empty() ? 0 : *std::max_element(figures.toFrame.begin(), figures.toFrame.end());
    state.counters["taps"] = static_cast<double>(figures.toNote.size());
    state.counters["notes_lost"] = figures.lost;
    state.counters["buffer_frames"] = audio.grantedBufferFrames();
    state.counters["buffer_ms"] = audio.bufferMilliseconds();
    state.counters["underruns"] = static_cast<double>(timing.underruns);
    state.counters["callbacks"] = static_cast<double>(timing.callbacks);
    state.counters["worst_callback_gap_ms"] = timing.worstGapMs;
    if (figures.lost > 0) state.SkipWithError("a tapped note was never mixed");
}

void BM_TapToNote(benchmark::State& state) {
    Figures figures;
    for (auto _ : state) playWave(false, figures, [](const Figures& f) { return f.toFrame.size() >= kTaps; });
    report(state, figures);
}

void BM_AutoplayedGame(benchmark::State& state) {
    const char* minutes = std::getenv("BENCH_TAP_MINUTES");
    const double seconds = 60.0 * (minutes && *minutes ? std::atof(minutes) : 10.0);
    Figures figures;
    for (auto _ : state) {
        // The clock starts with the first counted frame, after the warm-up.
        std::uint64_t start = 0;
        const auto length = static_cast<std::uint64_t>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
        playWave(true, figures, [&](const Figures&) {
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (start == 0) start = now;
            return now - start >= length;
        });
    }
    report(state, figures);
    state.counters["minutes"] = seconds / 60.0;
}

BENCHMARK(BM_TapToNote)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AutoplayedGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
