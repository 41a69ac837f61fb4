// Files and settings: the cost of a settings flush (atomic replace with fsync) and of reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/io/SettingsStore.h"

namespace {

std::string benchFolder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/blockgrin-bench-io-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

// One flush of a store holding a 2 KiB value (plus a few small ones), changed before each flush.
void SettingsFlush2KiB(benchmark::State& state) {
    engine::SettingsStore store(benchFolder() + "settings.store");
    store.setBoolForKey("sound", true);
    store.setBoolForKey("music", true);
    std::string value(2048, 'r');
    int n = 0;
    for (auto _ : state) {
        value[n++ % value.size()] ^= 1;
        store.setStringForKey("data", value);
        if (!store.flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(SettingsFlush2KiB)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// Loading that store from disk (read, CRC check, decode).
void SettingsLoad2KiB(benchmark::State& state) {
    const std::string path = benchFolder() + "load.store";
    {
        engine::SettingsStore store(path);
        store.setStringForKey("data", std::string(2048, 'r'));
        store.flush();
    }
    for (auto _ : state) {
        engine::SettingsStore store(path);
        benchmark::DoNotOptimize(store.getStringForKey("data"));
    }
}
BENCHMARK(SettingsLoad2KiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
