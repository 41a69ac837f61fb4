// The help page with its eleven demos, drawn by the real offscreen renderer at 720 x 1280: frames
// per second while every demo runs (a fresh page), and after the player has paged through all
// eleven and back to the first (only the demo in view runs). Each frame is the scene runner's
// whole step, drawing included, and waits for the GPU by reading one pixel back. Reports fps and
// allocs_per_frame, the heap allocations of a warmed-up frame: it must be 0, and a non-zero count
// marks the benchmark as failed.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "game/common/Page.h"
#include "game/pages/PageHelp.h"
#include "zeb/scene/ZebScene.h"

#include "support/AllocationCounter.h"
#include "support/GpuSync.h"
#include "support/LaunchedGame.h"

namespace {

using namespace engine;
using bench::syncOnePixel;

// A preview cycle lasts at least 13 s (a start, twelve seconds and up to 42 taps of play, its
// fade), a parkour demo's run 20 to 40 s. Effects are made the first time they show (a heart's
// halves at each of the six lives, a badge), and some show only in a rare cycle, so the warm-up
// plays until a minute and a half has passed without one allocation: every effect, pooled sprite
// and container has been made or has grown to its working size by then. Something that allocates
// at every cycle never gets there, and the warm-up ends at its limit with the allocation still to
// be counted.
constexpr int kQuietFrames = 60 * 90;
constexpr int kWarmUpLimit = 60 * 600;

// The launched game at 720 x 1280, its tile pools grown for the demos.
struct Game : bench::LaunchedGame {
    Game() : LaunchedGame(720, 1280, "help") {
        // The tile pools make a sprite whenever their pages in use reach a new peak; eleven demos
        // reach their joint peak only after a long time, so the warm-up gives every ring room for
        // more than they ever hold at once.
        for (int c = pc_white; c <= pc_ice; ++c) Page::fillRing(static_cast<page_color>(c), c == pc_white ? 2048 : 512);
        for (int c = pc_colour1; c <= pc_done; ++c) Page::fillRing(static_cast<page_color>(c), 512);
    }
};

Game& game() {
    static Game instance;
    return instance;
}


PageHelp* openHelp(Game& g) {
    g.runner->runScene(PageHelp::createScene());
    auto* scene = dynamic_cast<ZebScene*>(SceneRunner::instance().getRunningScene());
    return scene && scene->getChildrenCount() ? dynamic_cast<PageHelp*>(scene->getChildren().front()) : nullptr;
}

int runningDemos(const PageHelp* help) {
    int n = 0;
    for (int i = 0; i < PageHelp::kPageCount; ++i)
        if (help->getDemo(i) && !help->getDemo(i)->isPaused()) ++n;
    return n;
}

void measure(benchmark::State& state, Game& g, const PageHelp* help) {
    SceneRunner& scenes = SceneRunner::instance();
    int quiet = 0;
    for (int i = 0; i < kWarmUpLimit && quiet < kQuietFrames; ++i) {
        const long was = allocations.load();
        scenes.step(1.0f / 60);
        quiet = allocations.load() == was ? quiet + 1 : 0;
    }
    const long before = allocations.load();
    long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scenes.step(1.0f / 60);
        syncOnePixel(*g.renderer);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long made = allocations.load() - before;
    state.counters["fps"] = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
    state.counters["demos_running"] = runningDemos(help);
    state.counters["draw_calls"] = static_cast<double>(g.renderer->getDrawCallCount());
    if (made != 0) {
        // The error hides the counters: say the figures in it.
        char why[160];
        std::snprintf(why, sizeof why, "a warmed-up frame allocates: %.2f allocations per frame at %.1f fps, %d demos running",
                      state.counters["allocs_per_frame"].value, state.counters["fps"].value, runningDemos(help));
        state.SkipWithError(why);
    }
}

// The help page opened afresh, or null (the benchmark marked failed).
PageHelp* openHelp(benchmark::State& state, Game& g) {
    PageHelp* help = openHelp(g);
    if (!help) state.SkipWithError("no help page");
    return help;
}

void BM_HelpAllDemosRunning(benchmark::State& state) {
    Game& g = game();
    if (PageHelp* help = openHelp(state, g)) measure(state, g, help);
}
// A minute of play, so that the parkour demo restarts on a new board at least once in it.
BENCHMARK(BM_HelpAllDemosRunning)->Unit(benchmark::kMillisecond)->Iterations(3600);

void BM_HelpAfterPaging(benchmark::State& state) {
    Game& g = game();
    PageHelp* help = openHelp(state, g);
    if (!help) return;
    // Through all eleven pages and back to the first, as the arrow keys turn them.
    for (int step : {1, -1})
        for (int i = 1; i < PageHelp::kPageCount; ++i) {
            help->turnPage(step);
            g.runner->stepFrames(35);
        }
    measure(state, g, help);
}
BENCHMARK(BM_HelpAfterPaging)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
