// Random numbers, permutations, the fixed containers, the palette and the holders.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "kora/hArray.h"
#include "kora/hDataRef.h"
#include "kora/hPalette.h"
#include "kora/hPermutation.h"
#include "kora/hQueue.h"
#include "kora/hRand.h"
#include "kora/hSaveRef.h"
#include "support/RandState.h"

namespace {

using namespace __kora__;

using kora_test::stateBefore;

// Checks the small building blocks the game rests on: the random generator, shuffled permutations,
// ring positions and fixed containers, palette lookup and reference holders. The generator has one
// global state, so tests that depend on its draws set that state first, and some compare it
// afterwards to count the draws made. The holder tests follow reference counts step by step and
// use a flag or a counter to see when the object is really freed.
TEST(RandomTest, KnownSequenceFromStateOne) {
    h_rand_set_state(1);
    // The draw is taken from bits 16 to 30 of the new state: 2745024 / 65536 is 41, remainder
    // dropped.
    EXPECT_EQ(h_rand(), 41);
    EXPECT_EQ(h_rand_get_state(), 2745024u);
    EXPECT_EQ(h_rand(), 18467);
}

TEST(RandomTest, UnitFloatReachesBothEnds) {
    // stateBefore gives the state whose next step lands on the argument. Here bits 16 to 30 are
    // all set, the largest draw, 32767, which must map to exactly 1.
    h_rand_set_state(stateBefore(0x7fff0000u));
    EXPECT_EQ(h_rand_0_1(), 1.0f);
    h_rand_set_state(stateBefore(0x80000000u));  // bit 31 is not part of the result
    EXPECT_EQ(h_rand_0_1(), 0.0f);
}

TEST(RandomTest, RangeDrawsStayInsideTheClosedRange) {
    struct Case {
        int a;
        float b;
        int lo, hi;
    };
    const Case cases[] = {
        {5, 2.9f, 2, 5},     // b truncated toward zero
        {2, 5.9f, 2, 5},     // either order
        {-3, -1.7f, -3, -1}, // negative bounds truncate toward zero too
        {7, 7.2f, 7, 7},     // equal bounds give that bound
    };
    h_rand_set_state(12345);
    for (const Case& c : cases) {
        std::set<int> seen;
        // At most four values are possible, so 400 draws from a fixed seed are ample to meet each
        // one, both ends included.
        for (int i = 0; i < 400; ++i) {
            const int v = r_mode<int, float>(c.a, c.b);
            ASSERT_GE(v, c.lo) << c.a << ", " << c.b;
            ASSERT_LE(v, c.hi) << c.a << ", " << c.b;
            seen.insert(v);
        }
        // Both bounds belong to the range, hence the + 1: 2 to 5 gives four values.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo + 1)) << c.a << ", " << c.b;
    }
}

TEST(RandomTest, RangeWithBoundsOutsideIntIsClampedNotUndefined) {
    EXPECT_EQ((r_mode<int, float>(3, std::numeric_limits<float>::quiet_NaN())), 3);
    const int far = r_mode<int, float>(0, 1e20f);
    EXPECT_GE(far, 0);
    // Clamped to INT_MAX, this range has 2^32 values, one more than a 32-bit unsigned count can
    // hold. Every int is a valid result, so the call only has to complete.
    const int wide = r_mode<int, float>(INT_MIN, 1e20f);  // the full int range
    (void)wide;
}

TEST(PermutationTest, HoldsEveryValueOnceAndEachPassDrawsOncePerElement) {
    auto& perm = hPermutation<401, 408>::getInstance();
    EXPECT_EQ(&perm, (&hPermutation<401, 408>::getInstance()));
    std::vector<int> values(perm.begin(), perm.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{401, 402, 403, 404, 405, 406, 407, 408}));

    h_rand_set_state(99);
    perm.rerand();
    const std::uint32_t after = h_rand_get_state();
    h_rand_set_state(99);
    // Replays eight plain draws from the same seed; equal end states mean that rerand drew once
    // for each of its eight elements.
    for (int i = 0; i < 8; ++i) h_rand();
    EXPECT_EQ(after, h_rand_get_state());
    values.assign(perm.begin(), perm.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values.front(), 401);
    EXPECT_EQ(values.back(), 408);
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
}

TEST(PermutationTest, FirstUseShufflesWithNPasses) {
    // A permutation of one element never swaps but still draws its pass.
    h_rand_set_state(5);
    EXPECT_EQ((hPermutation<7, 7>::getInstance()[0]), 7);
    // Building the instance on first use may draw as well, so the state is set again before
    // anything is measured.
    h_rand_set_state(5);
    h_rand();
    const std::uint32_t oneDraw = h_rand_get_state();
    h_rand_set_state(5);
    hPermutation<7, 7>::getInstance().rerand();
    EXPECT_EQ(h_rand_get_state(), oneDraw);
}

TEST(RingTest, PositionsWrapBothWays) {
    // The template argument is a number of bits: 9 gives 2^9 = 512 positions, 0 to 511, so 511
    // steps to 0 and 512 + 7 becomes 7.
    _hQueue_iterator_base<9> at(511);
    ++at;
    EXPECT_EQ(at.get(), 0u);
    --at;
    EXPECT_EQ(at.get(), 511u);
    EXPECT_EQ((at + 3).get(), 2u);
    EXPECT_EQ(_hQueue_iterator_base<9>(512 + 7).get(), 7u);
    _hQueue_iterator_base<16> wide(65535);
    EXPECT_EQ((++wide).get(), 0u);
}

TEST(RingTest, IsInMiddleIncludesBothEndsOfAWrappedSegment) {
    using Pos = _hQueue_iterator_base<9>;
    // The segment runs 510, 511, 0, 1, 2, 3. Its end is the smaller number, so a plain first <=
    // pos <= last test would reject every position in it.
    const Pos first(510), last(3);
    struct Case {
        unsigned pos;
        bool inside;
    };
    for (Case c : {Case{510, true}, Case{511, true}, Case{0, true}, Case{3, true}, Case{4, false},
                   Case{509, false}, Case{200, false}}) {
        EXPECT_EQ(Pos(c.pos).isInMiddle(first, last), c.inside) << c.pos;
    }
    // A segment of one position holds just that position.
    EXPECT_TRUE(Pos(8).isInMiddle(Pos(8), Pos(8)));
    EXPECT_FALSE(Pos(9).isInMiddle(Pos(8), Pos(8)));
}

TEST(RingTest, QueueStartsZeroedAndIndexesModuloItsSize) {
    struct Slot {
        int value;
        void* pointer;
    };
    hQueue<Slot, 13> ring;
    EXPECT_EQ(ring.size(), 8192u);
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](const Slot& s) { return s.value == 0 && !s.pointer; }));
    ring[_hQueue_iterator_base<13>(8191)].value = 5;
    // 8191 + 8192 = 16383, which modulo 8192 is 8191 again, the slot just written.
    EXPECT_EQ(ring[8191u + 8192u].value, 5);
    hArray<int, 6> cells;
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[5], 0);
}

TEST(PaletteTest, IdsWrapModuloTenAlsoWhenNegative) {
    using engine::Color3B;
    EXPECT_EQ(ccc3ById(0), Color3B(255, 0, 0));
    EXPECT_EQ(ccc3ById(1), Color3B(255, 100, 0));
    EXPECT_EQ(ccc3ById(8), Color3B(255, 50, 255));
    EXPECT_EQ(ccc3ById(9), Color3B(255, 0, 100));
    EXPECT_EQ(ccc3ById(13), Color3B(100, 255, 0));
    EXPECT_EQ(ccc3ById(-1), Color3B(255, 0, 100));
    EXPECT_EQ(ccc3ById(-10), Color3B(255, 0, 0));
    // INT_MIN % 10 is -8 in C++, and adding 10 gives id 2. Negating the id first would overflow
    // for this value.
    EXPECT_EQ(ccc3ById(INT_MIN), ccc3ById(INT_MIN % 10 + 10));
}

// A counted object for the holder tests.
class Probe : public engine::Ref {
public:
    explicit Probe(bool* gone) : gone_(gone) {}
    ~Probe() override { *gone_ = true; }

private:
    // Points to a flag owned by the test, which must outlive the probe because the destructor
    // writes to it.
    bool* gone_;
};

TEST(HolderTest, SaveRefRetainsCopiesAndReleasesOnce) {
    bool gone = false;
    // The new object starts with one reference, owned by the test; each holder adds its own on
    // top.
    auto* probe = new Probe(&gone);
    {
        hSaveRef held(probe);
        EXPECT_EQ(probe->referenceCount(), 2u);
        hSaveRef copy = held;
        EXPECT_EQ(probe->referenceCount(), 3u);
        // Saving the object already held must leave the count as it is, neither leaking a
        // reference nor dropping one.
        copy.save(probe);  // the object it already holds
        EXPECT_EQ(probe->referenceCount(), 3u);
        hSaveRef moved = std::move(copy);
        // The move hands the reference over and leaves the source empty, so the count stays at 3.
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.as<Probe>(), probe);
        EXPECT_EQ(probe->referenceCount(), 3u);
        moved.save(nullptr);
        EXPECT_EQ(probe->referenceCount(), 2u);
    }
    EXPECT_EQ(probe->referenceCount(), 1u);
    probe->release();
    EXPECT_TRUE(gone);
}

TEST(HolderTest, SaveRefSelfAssignmentKeepsTheObject) {
    bool gone = false;
    auto* probe = new Probe(&gone);
    hSaveRef held(probe);
    // Gives up the test's own reference, leaving the holder as the only owner. An assignment that
    // released before it retained would now destroy the object.
    probe->release();
    hSaveRef& alias = held;
    held = alias;
    EXPECT_FALSE(gone);
    EXPECT_EQ(probe->referenceCount(), 1u);
}

TEST(HolderTest, DataRefFreesItsBlockWhenTheLastReferenceGoes) {
    int freed = 0;
    float* block = new float[6]{};
    hDataRef* box = hDataRef::create(block, [&freed](void* data) {
        delete[] static_cast<float*>(data);
        ++freed;
    });
    box->retain();
    // Draining drops the reference the pool held from create; the retain above is what keeps the
    // box and its block alive.
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(box->getDataAs<float>(), block);
    box->release();
    EXPECT_EQ(freed, 1);

    hDataRef::create(nullptr, nullptr);  // no deleter: nothing to call
    engine::AutoreleasePool::instance().drain();
}

}  // namespace
