// The running parkour game at its top speed: a launched game on a 720 x 1280 headless screen,
// the run put at 9000 m (1500 board units a second, the last speed step before the finish) and
// steered by the built-in player. After a warm-up of 240 frames each iteration is one frame
// (update, drawing, input). Reports fps and allocs_per_frame, the heap allocations of a
// warmed-up frame, twice: steered by real touches with sound on (the touch ring restarts its
// pulse with new actions every second a finger is down, and the audio engine's call record keeps
// the effect's file name), and steered by Left/Right keys with sound off, the game's own loop,
// where the count must be 0: a non-zero count fails the benchmark.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "game/app/AppDelegate.h"
#include "game/pages/PageMover.h"
#include "game/parkour/parkour_autoplay.h"
#include "game/parkour/parkourbase.h"
#include "game/records/PageData.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "zeb/ZebInit.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebScene.h"

#include "support/AllocationCounter.h"

namespace {

// The generated resources beside this program's build folder, unless BLOCKGRIN_RESOURCE_DIR says.
void findResources() {
    if (const char* dir = std::getenv("BLOCKGRIN_RESOURCE_DIR"); dir && *dir) return;
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    std::string path(self, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/'));   // build/bench
    path = path.substr(0, path.rfind('/'));   // build
    engine::FileUtils::instance().addSearchPath(path + "/res", true);
}

// state.range(0): 0 steers by touches with sound on, 1 by keys with sound off.
void BM_ParkourTopSpeed(benchmark::State& state) {
    const bool keys = state.range(0) == 1;
    findResources();
    char pattern[] = "/tmp/blockgrin-bench-parkour-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    engine::HeadlessRunner runner(engine::Size(720, 1280));
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createOffscreen(720, 1280);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    renderer->attachToSceneRunner();
    engine::SettingsStore::instance().open(dir + "/settings.store");
    zeb_initResetForTests();
    AppDelegate app;
    if (!app.launch()) {
        state.SkipWithError("the game does not launch");
        return;
    }
    runner.stepFrames(1);
    __kora__::h_rand_set_state(2024);
    page_next_gm = gm_parkour;
    runner.runScene(PageMover::createScene());
    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    auto* page = scene && scene->getChildrenCount() ? dynamic_cast<PageMover*>(scene->getChildren().front()) : nullptr;
    auto* game = page ? dynamic_cast<parkourbase*>(page->getParkour()) : nullptr;
    if (!game) {
        state.SkipWithError("the parkour page does not open");
        return;
    }
    game->start_run();
    runner.stepFrames(2);
    game->skip_to(9000 * parkour_chess::__unit_per_metre);
    // The jump may land the runner on an obstacle: its lane starts clear.
    for (auto it = game->obstacles().begin(); it != game->obstacles().end();) {
        const bool onRunner = it->lane == game->lane && it->y1 > game->distance - 100 && it->y0 < game->distance + 700;
        if (!onRunner) {
            ++it;
            continue;
        }
        it->setParent(nullptr);
        it = game->obstacles().erase(it);
    }
    if (keys) __kora__::hSNode::getInstance()->_sound = false;
    parkour_autoplayer::install(keys);
    runner.stepFrames(240);

    const long before = allocations.load();
    const int startMetres = game->metres;
    long frames = 0;
    for (auto _ : state) {
        runner.stepFrames(1);
        ++frames;
    }
    const long made = allocations.load() - before;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
    state.counters["speed"] = game->speed;
    state.counters["metres_run"] = game->metres - startMetres;
    state.counters["lane_changes"] = parkour_autoplayer::instance() ? parkour_autoplayer::instance()->drags() : 0;
    state.counters["shown_obstacles"] = static_cast<double>(game->obstacles().size());
    const bool crashed = game->over;
    std::fprintf(stderr, "parkour top speed: %ld frames, %ld allocations, %d m run, %d lane changes%s\n", frames, made,
                 game->metres - startMetres, parkour_autoplayer::instance() ? parkour_autoplayer::instance()->drags() : 0,
                 crashed ? ", crashed" : "");
    parkour_autoplayer::uninstall();
    runner.reset();
    zeb_screenResetForTests();
    zeb_initResetForTests();
    PageData::destroyInstance();
    std::system(("rm -rf " + dir).c_str());
    if (crashed) state.SkipWithError("the run ended during the measurement");
    else if (made != 0 && keys) state.SkipWithError("a warmed-up frame allocates");
}
BENCHMARK(BM_ParkourTopSpeed)->Arg(0)->Arg(1)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
