// Frames of the node timer and the sound node with the registries a busy page holds: 200
// owners with three timer callbacks each, 600 sound-node callbacks on nodes on stage, and every
// frame a churn of registrations and removals (timer entries, sound-node entries freed from
// inside the func pass, one-shots). Reports allocs_per_frame, the heap allocations of a
// warmed-up frame; it must be 0, and a non-zero count marks the benchmark as failed.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"

#include "support/AllocationCounter.h"

namespace {

using namespace __kora__;

void BM_KitFrame(benchmark::State& state) {
    engine::HeadlessRunner runner(engine::Size(720, 1280));
    engine::SceneRunner& scenes = engine::SceneRunner::instance();
    engine::Scene* scene = engine::Scene::create();
    runner.runScene(scene);
    hTimer* timer = hTimer::getInstance();
    hSNode* sound = hSNode::getInstance();

    static long counter = 0;
    std::vector<int> owners(200);
    for (int& owner : owners)
        for (int tag = 0; tag < 3; ++tag) timer->auto_func(&owner, [] { ++counter; }, tag);

    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        nodes.push_back(node);
        sound->auto_func(node, [](engine::Node*) { ++counter; }, -1, 0);
        sound->auto_func(node, [](engine::Node*) { ++counter; }, 1993, 2);
        sound->auto_func(nullptr, [](engine::Node*) { ++counter; }, -1, 2);
    }

    // Churn: each frame one timer owner is refiled, one node's tagged callback frees itself from
    // inside the func pass and is registered again, and a one-shot runs.
    engine::Node* churn = nodes.front();
    timer->auto_func(&owners.front(), [timer, &owners] {
        timer->free_func(&owners.back(), 7);
        timer->auto_func(&owners.back(), [] { ++counter; }, 7);
    }, 9);
    sound->auto_func(churn, [sound](engine::Node* n) {
        sound->free_func(n, 5);
        sound->auto_func(n, [](engine::Node*) { ++counter; }, 5, 0);
        sound->auto_once(n, [](engine::Node*) { ++counter; });
    }, 4, 0);
    sound->auto_func(churn, [](engine::Node*) {}, 5, 0);

    for (int i = 0; i < 120; ++i) scenes.step(1.0f / 60);

    const long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        scenes.step(1.0f / 60);
        ++frames;
    }
    const long made = allocations.load() - before;
    benchmark::DoNotOptimize(counter);
    state.counters["timer_owners"] = static_cast<double>(timer->ownerCount());
    state.counters["sound_entries"] = static_cast<double>(sound->funcCount());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(made) / static_cast<double>(frames) : 0;
    if (made != 0) state.SkipWithError("a warmed-up frame allocates");
}
BENCHMARK(BM_KitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
