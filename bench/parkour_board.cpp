// Parkour board generation over the property tests' 100 first seeds: the median and the worst
// time of one makeGameData (a fresh generator and an obstacle set on a fresh pool each time, as
// the play layer has them), its heap allocations,
// and the size of a board (route nodes and node-cache blocks, white segments, tiles, visible
// obstacles). Also the share of the boards a runner can get through to 10 000 m from either start
// lane (see tests/game/parkour/support/Passability.h), with the distance where the others end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory_resource>
#include <cstdio>
#include <vector>

#include "game/parkour/parkou_chessboard.h"
#include "game/parkour/parkour_node.h"
#include "kora/hRand.h"
#include "tests/game/parkour/support/Passability.h"
#include "tests/game/parkour/support/Seeds.h"

#include "support/AllocationCounter.h"

namespace {

const std::vector<std::uint32_t> kSeeds = parkour_test::seeds(100);

void BM_ParkourGenerate(benchmark::State& state) {
    std::vector<double> ms;
    long allocs = 0, boards = 0;
    double obstacles = 0, whites = 0, tiles = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        __kora__::h_rand_set_state(kSeeds[next++ % kSeeds.size()]);
        const long before = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        std::pmr::unsynchronized_pool_resource pool;  // as the play layer keeps its obstacles
        parkour_chess_set set(&pool);
        parkou_chessboard board;
        board.makeGameData(set);
        const auto t1 = std::chrono::steady_clock::now();
        allocs += allocations.load() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++boards;
        obstacles += static_cast<double>(set.size());
        whites += static_cast<double>(board.white_list().size());
        for (int lane = 0; lane < 4; ++lane) tiles += static_cast<double>(board.tiles(lane).size());
        benchmark::DoNotOptimize(set);
    }
    std::sort(ms.begin(), ms.end());
    const double n = static_cast<double>(boards);
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["allocs_per_board"] = static_cast<double>(allocs) / n;
    state.counters["white_segments"] = whites / n;
    state.counters["tiles"] = tiles / n;
    state.counters["obstacles"] = obstacles / n;
}
BENCHMARK(BM_ParkourGenerate)->Iterations(100)->Unit(benchmark::kMillisecond);

// A demo's restarts: one generator and one obstacle set (on its pool), emptied and filled again
// for every board, after ten boards of warm-up.
void BM_ParkourRegenerate(benchmark::State& state) {
    std::pmr::unsynchronized_pool_resource pool;
    parkour_chess_set set(&pool);
    parkou_chessboard board;
    std::size_t next = 0;
    auto make = [&] {
        __kora__::h_rand_set_state(kSeeds[next++ % kSeeds.size()]);
        set.clear();
        board.makeGameData(set);
    };
    for (int i = 0; i < 10; ++i) make();
    std::vector<double> ms;
    long allocs = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        make();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += allocations.load() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        benchmark::DoNotOptimize(set);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["allocs_per_board"] = static_cast<double>(allocs) / static_cast<double>(ms.size());
}
BENCHMARK(BM_ParkourRegenerate)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_ParkourRoute(benchmark::State& state) {
    double nodes = 0, blocks = 0, allocs = 0, boards = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        __kora__::h_rand_set_state(kSeeds[next++ % kSeeds.size()]);
        const long before = allocations.load();
        parkour_node_board route;
        route.make_white();
        allocs += static_cast<double>(allocations.load() - before);
        nodes += static_cast<double>(route.cache().in_use());
        blocks += static_cast<double>(route.cache().blocks());
        ++boards;
    }
    state.counters["route_nodes"] = nodes / boards;
    state.counters["cache_blocks"] = blocks / boards;
    state.counters["allocs_per_route"] = allocs / boards;
}
BENCHMARK(BM_ParkourRoute)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_ParkourPassable(benchmark::State& state) {
    int passed = 0, runs = 0;
    std::vector<int> ends;
    for (auto _ : state) {
        for (std::uint32_t seed : kSeeds) {
            __kora__::h_rand_set_state(seed);
            parkour_chess_set set;
            parkou_chessboard board;
            board.makeGameData(set);
            for (int lane : {1, 2}) {
                const parkour_test::Passage p = parkour_test::passage(set, lane);
                ++runs;
                if (p.passed) ++passed;
                else ends.push_back(static_cast<int>(p.reached / parkour_chess::__unit_per_metre));
            }
        }
    }
    state.counters["passable_share"] = runs ? static_cast<double>(passed) / runs : 0;
    state.counters["runs"] = runs;
    for (int metres : ends) std::printf("impassable: a run from one start lane ends at %d m\n", metres);
}
BENCHMARK(BM_ParkourPassable)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
