/*
 * Checks a seedable pseudo-random generator, the free functions that draw from one shared instance
 * of it, and the value blurring next to them. The tests fix the state by construction, seeding or
 * a status blob, then compare a run of draws with known numbers, with a reference written out here
 * or with a second generator. Each draw moves the state on, so two runs agree only when they start
 * from the same point. The clock hook, the shared generator and the blur parameters outlive a
 * test, so tests that touch them set them first or put them back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "zeb/platform/ZebRand.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

std::vector<std::uint32_t> draw(ZebRand& r, int n) {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < n; ++i) values.push_back(r.rand());
    return values;
}

// The seeding rule written out on its own: 31 words from the seed, front 3 words ahead of the
// rear, every output kept.
std::vector<std::uint32_t> referenceAfterSeed(std::uint32_t seed, int n) {
    std::uint32_t state[31];
    state[0] = seed & 0x7FFFFFFFu;
    // Unsigned arithmetic wraps modulo 2^32, which the rule relies on. Seed 0 is usable because of
    // the added constant: the words start 0, 12345 and then spread.
    for (int i = 1; i < 31; ++i) state[i] = state[i - 1] * 1103515145u + 12345u;
    std::vector<std::uint32_t> values;
    // Both positions walk the 31 words as a ring and keep their distance: after 28 draws front
    // wraps from 30 to 0 while rear is at 28.
    for (int i = 0, front = 3, rear = 0; i < n; ++i, front = (front + 1) % 31, rear = (rear + 1) % 31) {
        state[front] += state[rear];
        values.push_back(state[front] >> 1);
    }
    return values;
}

TEST(ZebRand, UnseededGivesTheClassicBsdSequence) {
    // The first outputs of 4.3BSD's unseeded random() (the same initial table). glibc fills its
    // table differently, so its random() is not the reference here.
    ZebRand r;
    EXPECT_EQ(draw(r, 5), (std::vector<std::uint32_t>{2078917053u, 143302914u, 1027100827u, 1953210302u, 755253631u}));
    ZebRand again;
    EXPECT_EQ(draw(again, 200), [] { ZebRand fresh; return draw(fresh, 200); }());
}

TEST(ZebRand, SeedFollowsItsRuleWithNothingDiscarded) {
    for (const std::uint32_t seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0xDEADBEEFu}) {
        ZebRand r;
        r.seed(seed);
        EXPECT_EQ(draw(r, 100), referenceAfterSeed(seed, 100)) << seed;
    }
}

TEST(ZebRand, TopBitOfTheSeedDoesNotMatter) {
    ZebRand a;
    ZebRand b;
    a.seed(0x00001234u);
    b.seed(0x80001234u);
    EXPECT_EQ(draw(a, 50), draw(b, 50));
    ZebRand c;
    c.seed(0x00001235u);
    // The 50 draws above moved a on, so it is seeded again to make the seed the only difference
    // from c.
    a.seed(0x00001234u);
    EXPECT_NE(draw(a, 50), draw(c, 50));
}

TEST(ZebRand, StatusReplaysDraws) {
    ZebRand r;
    r.seed(99);
    draw(r, 17);
    const std::vector<std::uint8_t> status = r.getStatus();
    // Two 16-bit positions and 31 words of 4 bytes: 4 + 124 = 128.
    ASSERT_EQ(status.size(), 128u);
    const auto first = draw(r, 40);
    r.setStatus(status);
    EXPECT_EQ(draw(r, 40), first);

    ZebRand other;
    other.setStatus(status);
    EXPECT_EQ(draw(other, 40), first);
}

TEST(ZebRand, StatusFormatHoldsPositionsThenLittleEndianWords) {
    ZebRand r;
    const std::vector<std::uint8_t> status = r.getStatus();
    // Rear 0 and front 3 come first as two bytes each, then the first state word 0x9A319039,
    // lowest byte first.
    EXPECT_EQ((std::vector<std::uint8_t>(status.begin(), status.begin() + 8)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x03, 0x00, 0x39, 0x90, 0x31, 0x9A}));
    r.rand();
    const std::vector<std::uint8_t> after = r.getStatus();
    EXPECT_EQ(after[0], 1);  // rear
    EXPECT_EQ(after[2], 4);  // front
}

TEST(ZebRand, BadStatusChangesNothing) {
    ZebRand r;
    r.seed(5);
    const std::vector<std::uint8_t> before = r.getStatus();
    r.setStatus(std::vector<std::uint8_t>(127, 0));
    r.setStatus({});
    std::vector<std::uint8_t> outOfRange = before;
    outOfRange[2] = 31;  // front index past the 31 state words
    r.setStatus(outOfRange);
    outOfRange = before;
    outOfRange[0] = 0xFF;
    r.setStatus(outOfRange);
    EXPECT_EQ(r.getStatus(), before);
}

TEST(ZebRand, SaveRestoreAndWhatCopiesKeep) {
    ZebRand r;
    const auto defaults = [] { ZebRand fresh; return draw(fresh, 10); }();
    draw(r, 3);
    r.restoreStatus();  // the constructor saved the default status
    EXPECT_EQ(draw(r, 10), defaults);

    r.seed(77);
    r.saveStatus();
    const auto seeded = draw(r, 10);

    ZebRand copy(r);  // a copy takes the state but starts without a saved status
    const auto continued = draw(r, 10);
    EXPECT_EQ(draw(copy, 10), continued);
    copy.restoreStatus();
    EXPECT_NE(draw(copy, 10), seeded);

    ZebRand assigned;
    assigned = r;  // an assigned generator keeps its own saved status
    assigned.restoreStatus();
    EXPECT_EQ(draw(assigned, 10), defaults);

    r.restoreStatus();
    EXPECT_EQ(draw(r, 10), seeded);
    r.reset();
    EXPECT_EQ(draw(r, 10), defaults);
}

TEST(ZebRand, RandIntIncludesBothBoundsInEitherOrder) {
    ZebRand r;
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const int v = r.randInt(5, 3);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.randInt(7, 7), 7);
    for (int i = 0; i < 20; ++i) {
        const int v = r.randInt(-2, 2);
        EXPECT_TRUE(v >= -2 && v <= 2) << v;
    }
}

TEST(ZebRand, WholeIntRangeIsTheLowBoundPlusTheDraw) {
    ZebRand a;
    ZebRand b;
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t r = b.rand();
        // The range holds 2^32 values, a count that does not fit in 32 bits, so the draw is added
        // unreduced. A draw has 31 bits, so results run from INT_MIN to -1.
        EXPECT_EQ(a.randInt(INT_MAX, INT_MIN), static_cast<int>(static_cast<std::uint32_t>(INT_MIN) + r));
    }
}

TEST(ZebRand, RandFloatStepsByAThousandthAndReachesBothEnds) {
    ZebRand r;
    for (int i = 0; i < 500; ++i) {
        const float v = r.randFloat(0, 5);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 5.0f);
        // Near 5000 neighbouring floats lie about 0.0005 apart, so the tolerance covers rounding
        // but not a value between two steps.
        EXPECT_NEAR(v * 1000, std::round(v * 1000), 1e-3) << v;
    }
    std::set<int> seen;
    // Bounds 0.002 and 0 leave the three steps 0, 1 and 2; scaling and rounding turn them back
    // into integers.
    for (int i = 0; i < 200; ++i) seen.insert(static_cast<int>(std::lround(r.randFloat(0.002f, 0) * 1000)));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    for (int i = 0; i < 20; ++i) {
        const float v = r.randFloat(-1.5f, -1.0f);
        EXPECT_TRUE(v >= -1.5f && v <= -1.0f) << v;
    }
}

TEST(ZebRand, HugeAndNanBoundsStayDefined) {
    ZebRand r;
    const float big = r.randFloat(-1e30f, 1e30f);
    EXPECT_TRUE(big >= -1e30f && big <= 1e30f);
    (void)r.randFloat(NAN, 1);
    // A NaN bound has no expected value; getting this far is the check.
    SUCCEED();
}

class SeedFromClock : public ::testing::Test {
protected:
    // The clock function is process-wide, so the fixed time is dropped here even when an assertion
    // ends the test early.
    void TearDown() override { zeb_osSetNowSecFunction({}); }
};

TEST_F(SeedFromClock, SeedIsTheSumOfTheClockHalves) {
    const double now = 1734940800.123456;
    zeb_osSetNowSecFunction([now] { return now; });
    std::uint64_t bits;
    std::memcpy(&bits, &now, sizeof bits);
    ZebRand fromClock;
    fromClock.seedNow();
    ZebRand expected;
    expected.seed((static_cast<std::uint32_t>(bits) + static_cast<std::uint32_t>(bits >> 32)) & 0x7FFFFFFFu);
    EXPECT_EQ(draw(fromClock, 20), draw(expected, 20));

    // Doubles of this size are about 0.24 microseconds apart, so one microsecond moves the low
    // half by about 4 and with it the seed.
    zeb_osSetNowSecFunction([now] { return now + 0.000001; });
    ZebRand later;
    later.seedNow();
    expected.seed((static_cast<std::uint32_t>(bits) + static_cast<std::uint32_t>(bits >> 32)) & 0x7FFFFFFFu);
    EXPECT_NE(draw(later, 5), draw(expected, 5));  // a microsecond later, another sequence
}

TEST(ZebRandProcessWide, FreeFunctionsShareOneGenerator) {
    zeb_randReset();
    ZebRand fresh;
    EXPECT_EQ(zeb_rand(), fresh.rand());
    const std::vector<std::uint8_t> status = zeb_randGetStatus();
    const int a = zeb_randInt(0, 1000);
    const float f = zeb_randFloat(0, 5);
    // Putting the status back rewinds the shared generator to just before the two draws, so both
    // must repeat.
    zeb_randSetStatus(status);
    EXPECT_EQ(zeb_randInt(0, 1000), a);
    EXPECT_EQ(zeb_randFloat(0, 5), f);
    // The shared generator has already drawn, so seeding must put its positions back too, not just
    // refill the words.
    zeb_randSeed(4);
    ZebRand four;
    four.seed(4);
    EXPECT_EQ(zeb_rand(), four.rand());
    zeb_randReset();
    ZebRand defaults;
    EXPECT_EQ(zeb_rand(), defaults.rand());
}

TEST(ZebBlur, InitialParametersLeaveValuesAlone) {
    zeb_blurSetParams(1, 0);
    for (const float x : {0.0f, 1.5f, -3.25f, 1e9f}) EXPECT_EQ(zeb_blurFloat(x), x);
    EXPECT_EQ(zeb_blurInt(42), 42);
}

TEST(ZebBlur, SpreadGivesTheSameNearbyValueForTheSameInput) {
    zeb_blurSetParams(1, 0.1f);
    std::set<float> results;
    for (const float x : {10.0f, 250.0f, 3600.0f, 12.5f}) {
        const float blurred = zeb_blurFloat(x);
        // A spread of 0.1 means at most 10 percent either way: 250 may become 225 to 275. The
        // extra 0.001 absorbs float rounding.
        EXPECT_GE(blurred, x * 0.9f - 0.001f);
        EXPECT_LE(blurred, x * 1.1f + 0.001f);
        EXPECT_EQ(zeb_blurFloat(x), blurred);
        results.insert(blurred / x);
    }
    EXPECT_GT(results.size(), 1u);  // not one fixed factor
    const int n = zeb_blurInt(1000);
    EXPECT_GE(n, 900);
    EXPECT_LE(n, 1100);
    EXPECT_EQ(zeb_blurInt(1000), n);
    (void)zeb_blurFloat(1e12f);  // seed far beyond the int range: defined, no trap
    zeb_blurSetParams(1, 0);
}

}  // namespace
