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

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

// A mix of what a game runs: moves back and forth, pulses, fades, delays with calls, eased turns.
Action* makeAction(int i, int* calls) {
    switch (i % 5) {
    case 0: {
        auto* move = MoveBy::create(0.5f, Vec2(10, 0));
        return RepeatForever::create(Sequence::create({move, move->reverse()}));
    }
    case 1:
        return RepeatForever::create(
            Sequence::create({ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.3f, 1.0f)}));
    case 2:
        return RepeatForever::create(Sequence::create({FadeOut::create(0.4f), FadeIn::create(0.4f)}));
    case 3:
        return RepeatForever::create(
            Sequence::create({DelayTime::create(0.25f), CallFunc::create([calls] { ++*calls; })}));
    default:
        return RepeatForever::create(EaseSineInOut::create(RotateBy::create(0.7f, 173)));
    }
}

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
        nodes.emplace_back(node);
    }
    AutoreleasePool::instance().drain();
    for (int i = 0; i < 120; ++i) manager->update(1.0f / 60);  // warm up

    long framesRun = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        manager->update(1.0f / 60);
        ++framesRun;
    }
    const double perFrame = static_cast<double>(allocations.load() - before) / static_cast<double>(framesRun);
    state.counters["allocs_per_frame"] = perFrame;
    state.counters["actions"] = static_cast<double>(manager->getNumberOfRunningActions());
    if (perFrame != 0) state.SkipWithError("the action frame allocates");
    benchmark::DoNotOptimize(calls);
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
        scheduler->scheduleUpdate(target, i % 7 - 3, false, [&work](float) { ++work; });
        if (i % 10 == 0) {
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
    scheduler->unscheduleAll();
}
BENCHMARK(BM_SchedulerFrame)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
