// The heartbeat reply: parsing and applying a typical reply, and the largest one the framework
// reads (256 KiB of short lines; larger replies fail unread), with the time and the allocations
// each takes on the frame loop.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "engine/io/SettingsStore.h"
#include "zeb/publish/ZebHeartBeat.h"

namespace {

std::string typicalReply() {
    std::string reply =
        "server_ad=true\nsec_between_ad=40\npromote_alert=1\nv2_chartboost_percent=1000\nv2_chartboost_enable=1\n"
        "v2_admob_percent=1000\nv2_admob_enable=1\nboothappytime=300\npromote_infos_size=10\n";
    for (int i = 0; i < 10; ++i) {
        const std::string p = "promote_" + std::to_string(i);
        reply += p + "_appid=com.other.game" + std::to_string(i) + "\n" + p + "_yesbtn=Get it\n" + p +
                 "_nobtn=Later\n" + p + "_title=Try this game\n" + p + "_text=A game you may like.\n" + p +
                 "_url=https://example.com/game" + std::to_string(i) + "\n";
    }
    return reply;
}

// The largest reply read: short distinct lines up to the cap, and a huge promotion count.
std::string largestReply() {
    std::string reply = "server_ad=true\npromote_infos_size=2147483647\n";
    for (int i = 0; reply.size() + 16 < ZebHttpClientImpl::kMaxReplyBytes; ++i) reply += "k" + std::to_string(i) + "=v\n";
    return reply;
}

void applyReply(benchmark::State& state, const std::string& body) {
    // Saving flushes the store; a store that cannot be written keeps the figure about the parsing.
    engine::SettingsStore::instance().open("/proc/blockgrin-bench/settings.store");
    long allocationsPerReply = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        const ZebHttpMap reply = ZebHttpClientImpl::parseReply(body);
        zeb_httpHeartBeatCompleted("HEART_BEAT", "", true, 200, 0.0f, {}, reply);
        allocationsPerReply = allocations.load() - before;
        benchmark::DoNotOptimize(zeb_promoteList().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
    state.counters["allocations"] = static_cast<double>(allocationsPerReply);
}

void heartBeatTypicalReply(benchmark::State& state) { applyReply(state, typicalReply()); }
BENCHMARK(heartBeatTypicalReply)->Unit(benchmark::kMicrosecond);

void heartBeatLargestReply(benchmark::State& state) { applyReply(state, largestReply()); }
BENCHMARK(heartBeatLargestReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
