// The net codec on a 1 MiB payload: encoding and decoding throughput.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "zeb/publish/ZebNet.h"

namespace {

// Half text-like (compressible), half noise, so neither zlib's best nor worst case dominates.
std::string makePayload() {
    std::string payload;
    payload.reserve(1 << 20);
    // The fixed seed gives both benchmarks, and every run, the same payload.
    std::mt19937 random(42);
    while (payload.size() < (1u << 19)) payload += "ad=" + std::to_string(random() % 1000) + "&net=admob&";
    while (payload.size() < (1u << 20)) payload += static_cast<char>(random());
    // Records are 15 to 17 bytes, so the text half ends at most 16 bytes past 512 KiB; noise then
    // fills up to 1 MiB byte by byte.
    payload.resize(1 << 20);
    return payload;
}

void netEncode1MiB(benchmark::State& state) {
    const std::string payload = makePayload();
    for (auto _ : state) {
        std::string wire = zeb_netEncode(payload.data(), static_cast<int>(payload.size()));
        benchmark::DoNotOptimize(wire);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(netEncode1MiB)->Unit(benchmark::kMillisecond);

void netDecode1MiB(benchmark::State& state) {
    const std::string payload = makePayload();
    // Encoded once, outside the loop, so only decoding is timed.
    const std::string wire = zeb_netEncode(payload.data(), static_cast<int>(payload.size()));
    for (auto _ : state) {
        std::string decoded = zeb_netDecode(wire.data(), static_cast<int>(wire.size()));
        // Comparing sizes costs almost nothing inside the timing, unlike comparing the full
        // contents.
        if (decoded.size() != payload.size()) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(decoded);
    }
    // Counts decoded bytes rather than wire bytes, as the encoder's figure does, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(netDecode1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
