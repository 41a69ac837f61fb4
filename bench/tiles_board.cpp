// The tile board at the top speed of the endless wave, updated and drawn through the real
// renderer (offscreen GL), with the built-in player tapping every black tile through the touch
// path:
//   BM_WaveBoard   one board alone over 10 000 rows: frames per second, heap allocations per frame
//                  after warm-up, the peak number of live tile pages
//   BM_GameScene   the whole game scene (HUD, board; start overlay and preview gone)
//   BM_DuelScene   the duel's scene with both boards running
//   BM_TapToNote   one tap from the touch to the note's audio call (in the same frame)
//
// Any allocation in a warmed-up frame is an error: the program then exits with status 1.
// The wave's speed is held at its crest after five minutes of play, (1 + 0.04 t) times
// (1 + 0.5 / (1 + 0.03 t)) at t = 295 s: about 13.4 rows per second.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameOptions.h"
#include "game/common/Page.h"
#include "game/records/PageData.h"
#include "game/tiles/autoplay.h"
#include "game/tiles/moverbase.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "support/AllocationCounter.h"
#include "support/GameWorld.h"
#include "support/TopSpeed.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"

namespace {

using namespace engine;
using bench::holdTopSpeed;
using bench::topSpeed;

bool g_failed = false;
constexpr float kDt = 1.0f / 60;
constexpr int kWarmUpFrames = 600;

struct World : bench::GameWorld {
    World() : GameWorld("tiles") {
        // The headless audio back end keeps a list of calls for tests; a device does not, so the
        // frame benchmarks run without it (the tap benchmark switches it on to see its note).
        AudioEngine::instance().recorder().setCapacity(0);
        tile_autoplayer::install({});
        // Every note file resolved once, as a game that has played the whole tune has.
        for (int n = 21; n <= 34; ++n) AudioEngine::instance().preloadEffect("music/" + std::to_string(n) + ".mp3");
        if (!std::getenv("BENCH_NO_POOL_FILL")) {
            // The pools make a sprite whenever their pages in use reach a new peak; the warm-up
            // gives the rings the boards use room for more than they ever hold at once.
            for (page_color c : {pc_white, pc_black, pc_mark, pc_faster, pc_slower, pc_done}) Page::fillRing(c, 1024);
        }
    }
};

World& world() {
    static World w;
    return w;
}

// A place for a debugger to stop once the warm-up is over (break here, then on malloc).
[[gnu::noinline]] void warmedUp() { benchmark::ClobberMemory(); }

void frame() {
    SceneRunner::instance().step(kDt);
    benchmark::ClobberMemory();
}

void failOnAllocations(benchmark::State& state, double perFrame) {
    state.counters["allocs_per_frame"] = perFrame;
    if (perFrame > 0) {
        g_failed = true;
        state.SkipWithError("a warmed-up frame allocated");
    }
}

moverbase* firstBoard(Node* node) {
    for (Node* child : node->getChildren()) {
        if (auto* b = dynamic_cast<moverbase*>(child)) return b;
        if (moverbase* b = firstBoard(child)) return b;
    }
    return nullptr;
}

// Runs a scene of `mode` at top speed: warm-up, then the timed frames.
void runScene(benchmark::State& state, game_mode mode, bool boardOnly) {
    World& w = world();
    (void)w;
    __kora__::h_rand_set_state(1);
    Scene* scene = nullptr;
    if (boardOnly) {
        page_next_gm = mode;
        scene = Scene::create();
        moverbase* b = moverbase::create();
        b->setPosition(zeb_vsAt(0.5f, 0.5f));
        scene->addChild(b);
    } else {
        scene = blockgrin_openMode(mode);
    }
    world().runner->runScene(scene);
    holdTopSpeed(scene);
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    moverbase* board = firstBoard(scene);
    moverbase* other = board->opponent;
    const int tappedAtStart = board->score + (other ? other->score : 0);
    std::size_t peakPages = 0;
    long frames = 0;
    const long before = allocations.load();
    warmedUp();
    for (auto _ : state) {
        frame();
        ++frames;
        if (boardOnly && frames % 240 == 0) {
            state.PauseTiming();
            const long paused = allocations.load();
            peakPages = std::max(peakPages, Page::countInUse());
            allocations.store(paused);
            state.ResumeTiming();
        }
    }
    const double perFrame = double(allocations.load() - before) / double(frames ? frames : 1);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["tiles_tapped"] = double(board->score + (other ? other->score : 0) - tappedAtStart);
    state.counters["rows_per_s"] = topSpeed();
    if (boardOnly) state.counters["peak_pages"] = double(peakPages);
    failOnAllocations(state, perFrame);
}

void BM_WaveBoard(benchmark::State& state) { runScene(state, gm_wave, true); }
void BM_GameScene(benchmark::State& state) { runScene(state, gm_wave, false); }
void BM_DuelScene(benchmark::State& state) { runScene(state, gm_duel, false); }

// A touch on the current black tile, delivered as the host delivers one, until its note reaches
// the audio engine. The note must be played inside the touch's delivery, before the next frame.
void BM_TapToNote(benchmark::State& state) {
    world();
    tile_autoplayer::uninstall();
    page_next_gm = gm_timed;
    Scene* scene = Scene::create();
    moverbase* b = moverbase::create();
    b->setPosition(zeb_vsAt(0.5f, 0.5f));
    scene->addChild(b);
    world().runner->runScene(scene);
    b->startGame();
    b->timeup_rule = {};
    frame();
    EventDispatcher* dispatcher = SceneRunner::instance().getEventDispatcher();
    AudioEngine::instance().recorder().setCapacity(64);
    const AudioRecorder& recorder = AudioEngine::instance().recorder();
    int sameFrame = 0, taps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame();
        chessman_type* black = b->rows[b->current_row].blackCell();
        Sprite* s = black->layer[0]->getSprite();
        const Vec2 at = SceneRunner::instance().getGLView()->convertDesignToView(
            s->convertToWorldSpace(Vec2(s->getContentSize().width / 2, s->getContentSize().height / 2)));
        AudioEngine::instance().recorder().clear();
        int id = 7;
        float x = at.x, y = at.y;
        state.ResumeTiming();
        dispatcher->handleTouchesBegin(1, &id, &x, &y);
        state.PauseTiming();
        const bool played = !recorder.calls().empty() && recorder.calls().back().file.rfind("music/", 0) == 0;
        sameFrame += played;
        ++taps;
        dispatcher->handleTouchesEnd(1, &id, &x, &y);
        state.ResumeTiming();
    }
    state.counters["note_in_same_frame"] = double(sameFrame) / double(taps ? taps : 1);
    if (sameFrame != taps) {
        g_failed = true;
        state.SkipWithError("a note came later than its touch");
    }
    AudioEngine::instance().recorder().setCapacity(0);
    tile_autoplayer::install({});
}

const int kRows = 10000;
// Frames for 10 000 rows at the top speed: a free board passes a row every 0.95 / speed seconds.
const long kWaveFrames = static_cast<long>(kRows * 0.95 / topSpeed() * 60);

BENCHMARK(BM_WaveBoard)->Unit(benchmark::kMicrosecond)->Iterations(kWaveFrames)->UseRealTime();
BENCHMARK(BM_GameScene)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseRealTime();
BENCHMARK(BM_DuelScene)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseRealTime();
BENCHMARK(BM_TapToNote)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
