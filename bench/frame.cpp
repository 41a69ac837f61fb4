// One whole frame of the scene runner over a tree of 2,000 nodes that all run actions: the
// scheduler with the action manager, then the visit of the tree with a null renderer (no
// drawing), then the pool drain. Reports nodes_per_ms and allocs_per_frame, the heap
// allocations a warmed-up frame makes; it must be 0, and a non-zero count marks the benchmark
// as failed.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "support/ActionMix.h"
#include "support/AllocationCounter.h"

namespace {

using namespace engine;

using bench::makeAction;

// A scene of `rows` layers with `perRow` tiles each, every node running an action; the tiles
// of odd rows also take a per-frame update.
class Tile : public Node {
public:
    static Tile* create() {
        auto* tile = new Tile();
        tile->init();
        tile->autorelease();
        return tile;
    }
    void update(float dt) override { setPositionY(getPositionY() + dt); }
};

int buildTree(Scene* scene, int rows, int perRow, int* calls) {
    int nodes = 0;
    for (int r = 0; r < rows; ++r) {
        Layer* row = Layer::create();
        row->setContentSize({720, 40});
        row->setPosition(0, 40.0f * r);
        row->setCascadeOpacityEnabled(true);
        row->runAction(makeAction(r, calls));
        scene->addChild(row, r % 3 - 1);
        ++nodes;
        for (int t = 0; t < perRow; ++t) {
            Tile* tile = Tile::create();
            tile->setContentSize({14, 40});
            tile->setAnchorPoint({0.5f, 0.5f});
            tile->setPosition(7.0f + 14.0f * t, 20);
            tile->runAction(makeAction(t + r, calls));
            if (r % 2) tile->scheduleUpdate();
            row->addChild(tile, t % 2);
            ++nodes;
        }
    }
    return nodes;
}

void BM_Frame(benchmark::State& state) {
    HeadlessRunner runner(Size(720, 1280));
    runner.setDesignResolution(720, 1280);
    SceneRunner& scenes = SceneRunner::instance();
    Scene* scene = Scene::create();
    runner.runScene(scene);
    int calls = 0;
    const int nodes = buildTree(scene, 40, 49, &calls);  // 40 rows + 1960 tiles = 2,000 nodes
    // Warm up: every container reaches its working size.
    for (int i = 0; i < 120; ++i) scenes.step(1.0f / 60);

    long before = allocations.load();
    long frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scenes.step(1.0f / 60);
        ++frames;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    long made = allocations.load() - before;
    benchmark::DoNotOptimize(calls);
    state.counters["nodes"] = nodes;
    state.counters["nodes_per_ms"] = ms > 0 ? static_cast<double>(nodes) * static_cast<double>(frames) / ms : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
    if (made != 0) state.SkipWithError("a warmed-up frame allocates");
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// A frame with a tap: two touches begin and end on a board that takes all touches at once,
// behind a one-by-one button that refuses them.
class Board : public Layer {
public:
    static Board* create() {
        auto* board = new Board();
        board->init();
        board->autorelease();
        return board;
    }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override { taps += touches.size(); }
    std::size_t taps = 0;
};

void BM_TapFrame(benchmark::State& state) {
    HeadlessRunner runner(Size(720, 1280));
    runner.setDesignResolution(720, 1280);
    SceneRunner& scenes = SceneRunner::instance();
    Scene* scene = Scene::create();
    runner.runScene(scene);
    int calls = 0;
    buildTree(scene, 40, 49, &calls);
    Board* board = Board::create();
    board->setTouchEnabled(true);
    scene->addChild(board, 5);
    Node* button = Node::create();
    scene->addChild(button, 6);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return false; };
    scenes.getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);

    EventDispatcher* dispatcher = scenes.getEventDispatcher();
    const int ids[2] = {1, 2};
    const float xs[2] = {100, 400};
    const float ys[2] = {300, 900};
    auto frame = [&] {
        dispatcher->handleTouchesBegin(2, ids, xs, ys);
        dispatcher->handleTouchesEnd(2, ids, xs, ys);
        scenes.step(1.0f / 60);
    };
    for (int i = 0; i < 120; ++i) frame();

    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    long made = allocations.load() - before;
    benchmark::DoNotOptimize(board->taps);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
    if (made != 0) state.SkipWithError("a warmed-up frame with touches allocates");
}
BENCHMARK(BM_TapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
