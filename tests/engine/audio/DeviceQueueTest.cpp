/*
 * Feeds DeviceQueue made-up callback times and checks how often it reports that a two-buffer
 * device ran out of sound. No clock or audio device is involved, so the results are exact and
 * repeatable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/DeviceQueue.h"

namespace {

using engine::DeviceQueue;

constexpr double kPeriod = 256.0 / 44100;  // seconds a buffer plays

struct Case {
    const char* name;
    std::vector<double> gaps;  // between callbacks, in buffer periods
    int underruns;
};

// Gaps are added up from a first callback that only starts the count; 100.0 is an arbitrary start
// time.
int underrunsFor(const std::vector<double>& gaps) {
    DeviceQueue queue(2);
    double at = 100.0;
    queue.onCallback(at, kPeriod);
    for (double gap : gaps) {
        at += gap * kPeriod;
        queue.onCallback(at, kPeriod);
    }
    return queue.underruns();
}

TEST(DeviceQueue, CountsTheTimesTheDeviceRanDry) {
    // The counts fit a queue where a callback adds one period of sound, capped at two ahead. With
    // gaps 1.0, 1.6, 1.6 sound lasts until 3, then 4, but the last callback comes at 4.2: one
    // underrun.
    const std::vector<Case> cases = {
        {"callbacks on time", std::vector<double>(1000, 1.0), 0},
        {"early callbacks (a sleeping driver) cannot bank more than the queue", {0.8, 0.8, 0.8, 0.8, 2.1}, 1},
        {"one late callback within the queue's second buffer", {1.0, 1.9, 1.0, 1.0}, 0},
        {"one callback later than both buffers", {1.0, 2.1, 1.0}, 1},
        {"lateness that adds up: 1.6 then 1.6 with no time to refill", {1.0, 1.6, 1.6, 1.0}, 1},
        {"late, refilled by early ones, late again", {1.9, 0.5, 0.5, 1.9}, 0},
        {"every callback slow: dry every second callback, after each refill", std::vector<double>(10, 1.6), 5},
    };
    for (const Case& c : cases) EXPECT_EQ(underrunsFor(c.gaps), c.underruns) << c.name;
}

TEST(DeviceQueue, KeepsTheWorstGapAndStartsAfreshOnReset) {
    DeviceQueue queue(2);
    queue.onCallback(10.0, kPeriod);
    // Three periods exceed the two queued.
    queue.onCallback(10.0 + 3 * kPeriod, kPeriod);
    EXPECT_EQ(queue.underruns(), 1);
    EXPECT_NEAR(queue.worstGap(), 3 * kPeriod, 1e-9);
    queue.reset();
    EXPECT_EQ(queue.underruns(), 0);
    EXPECT_EQ(queue.worstGap(), 0.0);
    // The first callback after a reset is a start, not a gap, however long ago the last one was.
    EXPECT_FALSE(queue.onCallback(50.0, kPeriod));
    EXPECT_EQ(queue.worstGap(), 0.0);
}

}  // namespace
