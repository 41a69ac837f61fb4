// Cost of one frame of the action manager and of the scheduler, and the number of heap
// allocations a warmed-up frame makes (reported as allocs_per_frame; it must be 0: the frame
// pass reuses its containers). A non-zero count marks the benchmark as failed.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"

#include "support/ActionMix.h"
#include "support/AllocationCounter.h"

namespace {

using namespace engine;

using bench::makeAction;

// Each node is entered by hand and given its own manager, so the loop times that manager's update
// alone, with no scene, runner or drawing around it.
void BM_ActionFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RefPtr<ActionManager> manager(ActionManager::create());
    std::vector<RefPtr<Node>> nodes;
    int calls = 0;
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        node->setActionManager(manager.get());
        node->onEnter();
        node->runAction(makeAction(i, &calls));
        // The RefPtr keeps the node alive past the pool drain below.
        nodes.emplace_back(node);
    }
    AutoreleasePool::instance().drain();
    // 120 steps of 1/60 s are two simulated seconds, run before the allocation count is read so
    // that container growth stays out of it.
    for (int i = 0; i < 120; ++i) manager->update(1.0f / 60);  // warm up

    long framesRun = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        manager->update(1.0f / 60);
        ++framesRun;
    }
    // An average over the timed frames, yet a single allocation is enough to fail: 1 in 1,000
    // frames gives 0.001, which is not 0.
    const double perFrame = static_cast<double>(allocations.load() - before) / static_cast<double>(framesRun);
    state.counters["allocs_per_frame"] = perFrame;
    state.counters["actions"] = static_cast<double>(manager->getNumberOfRunningActions());
    if (perFrame != 0) state.SkipWithError("the action frame allocates");
    benchmark::DoNotOptimize(calls);
    // Done while `calls` is still in scope, since the actions were given its address.
    for (auto& node : nodes) {
        node->onExit();
        node->cleanup();
    }
}
BENCHMARK(BM_ActionFrame)->Arg(2000);

void BM_SchedulerFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RefPtr<Scheduler> scheduler(Scheduler::create());
    std::vector<RefPtr<Node>> targets;
    long work = 0;
    for (int i = 0; i < count; ++i) {
        Node* target = Node::create();
        targets.emplace_back(target);
        // Priorities run from -3 (i = 0) to 3 (i = 6) and repeat, so the update list holds
        // negative, zero and positive entries.
        scheduler->scheduleUpdate(target, i % 7 - 3, false, [&work](float) { ++work; });
        if (i % 10 == 0) {
            // Here i is a multiple of 10, so i % 4 is 0 or 2: the intervals alternate between 0
            // and 0.2 s.
            scheduler->schedule([&work](float) { work += 2; }, target, 0.1f * static_cast<float>(i % 4), false, "t");
        }
    }
    AutoreleasePool::instance().drain();
    for (int i = 0; i < 120; ++i) scheduler->update(1.0f / 60);

    long framesRun = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        scheduler->update(1.0f / 60);
        ++framesRun;
    }
    const double perFrame = static_cast<double>(allocations.load() - before) / static_cast<double>(framesRun);
    state.counters["allocs_per_frame"] = perFrame;
    if (perFrame != 0) state.SkipWithError("the scheduler frame allocates");
    benchmark::DoNotOptimize(work);
    // The callbacks hold `work` by reference, and it is destroyed before the scheduler, so they
    // are dropped first.
    scheduler->unscheduleAll();
}
BENCHMARK(BM_SchedulerFrame)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
