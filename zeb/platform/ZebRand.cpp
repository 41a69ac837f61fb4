/*
 * Produces repeatable pseudo-random numbers from 31 state words and two positions that walk round
 * them together. ZebRand::rand() makes the raw values, which randInt folds into a range and
 * randFloat divides down from thousandths. The process-wide functions share one generator, while
 * the blur functions reseed a second one from their argument, so blurring leaves the shared
 * sequence alone. Copying, saving and restoring go through the 128-byte status.
 */
#include "zeb/platform/ZebRand.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "zeb/zebos/ZebOs.h"

namespace {

// The initial state of the BSD TYPE_3 generator: the type word, then the 31 state words.
constexpr std::uint32_t kInitialStatus[32] = {
    3,          0x9A319039, 0x32D9C024, 0x9B663182, 0x5DA1F342, 0xDE3B81E0, 0xDF0A6FB5, 0xF103BC02,
    0x48F340FB, 0x7449E56B, 0xBEB1DBB0, 0xAB5C5918, 0x946554FD, 0x8C2E680F, 0xEB3D799F, 0xB11EE0B7,
    0x2D436B86, 0xDA672E2A, 0x1588CA88, 0xE369735D, 0x904F35F7, 0xD7158FD6, 0x6FA6F051, 0x616E6B96,
    0xAC94EFDC, 0x36413F93, 0xC622C298, 0xF5A42AB8, 0x8A88D77B, 0xF5AD9D0E, 0x8999220B, 0x27FB47B9,
};

constexpr int kSeparation = 3;

void putWord(std::uint8_t* at, std::uint32_t v) {
    // Shifts rather than a memory copy fix the byte order, so a status has the same bytes on any
    // host.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getWord(const std::uint8_t* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{at[i]} << (8 * i);
    return v;
}

// Float to int truncating toward zero, held inside the int range (NaN gives 0), as the
// conversion instruction of the phones this runs on does; plain C++ leaves it undefined.
int toIntSaturated(double v) {
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

ZebRand& processRand() {
    static ZebRand instance;
    return instance;
}

// The generator needs no starting seed of its own, since zeb_blurFloat seeds it before each draw.
struct Blur {
    ZebRand rand;
    float scale = 1;
    float spread = 0;
};

Blur& blur() {
    static Blur instance;
    return instance;
}

}  // namespace

ZebRand::ZebRand() {
    std::memcpy(status_, kInitialStatus, sizeof status_);
    saveStatus();
}

// setStatus fills the positions and words 1 to 31, so word 0 gets its value from the table copy.
// saved_ stays empty, a size setStatus refuses, which makes restoreStatus a no-op on the copy.
ZebRand::ZebRand(const ZebRand& other) {
    std::memcpy(status_, kInitialStatus, sizeof status_);
    setStatus(other.getStatus());
}

ZebRand& ZebRand::operator=(const ZebRand& other) {
    if (this != &other) setStatus(other.getStatus());
    return *this;
}

void ZebRand::seed(std::uint32_t s) {
    std::uint32_t* state = status_ + 1;
    state[0] = s & 0x7FFFFFFFu;
    for (int i = 1; i < kWords; ++i) state[i] = state[i - 1] * 1103515145u + 12345u;
    // Without resetting the positions, the same seed would give different sequences depending on
    // earlier draws.
    front_ = kSeparation;
    rear_ = 0;
}

void ZebRand::seedNow() {
    const double now = zeb_timeNowSec();
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof now);
    std::memcpy(&bits, &now, sizeof bits);
    seed((static_cast<std::uint32_t>(bits) + static_cast<std::uint32_t>(bits >> 32)) & 0x7FFFFFFFu);
}

std::uint32_t ZebRand::rand() {
    std::uint32_t* state = status_ + 1;
    state[front_] += state[rear_];
    const std::uint32_t result = state[front_] >> 1;
    // Both positions step together, so their distance round the ring is kept: front 30 and rear 27
    // become 0 and 28.
    if (++front_ == kWords) front_ = 0;
    if (++rear_ == kWords) rear_ = 0;
    return result;
}

int ZebRand::randInt(int a, int b) {
    if (a > b) std::swap(a, b);
    // Unsigned arithmetic avoids signed overflow. The full int span wraps to 0, which the test
    // below keeps away from the modulo. For bounds 3 and 5 the range is 3, and a raw 7 gives
    // offset 1, so 4.
    const std::uint32_t range = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
    const std::uint32_t r = rand();
    const std::uint32_t offset = range == 0 ? r : r % range;
    return static_cast<int>(static_cast<std::uint32_t>(a) + offset);
}

float ZebRand::randFloat(float a, float b) {
    if (a > b) std::swap(a, b);
    const int low = toIntSaturated(a * 1000.0 + 0.5);
    const int high = toIntSaturated(b * 1000.0 + 0.5);
    float r = static_cast<float>(randInt(low, high)) / 1000.0f;
    // Rounding to thousandths can step outside the bounds: a = 0.0004 gives low = 0, and a draw of
    // 0 is raised back to 0.0004.
    if (r < a) r = a;
    if (r > b) r = b;
    return r;
}

std::vector<std::uint8_t> ZebRand::getStatus() const {
    std::vector<std::uint8_t> status(kStatusSize);
    putWord(status.data(), (static_cast<std::uint32_t>(front_) << 16) | static_cast<std::uint32_t>(rear_));
    for (int i = 0; i < kWords; ++i) putWord(status.data() + 4 + 4 * i, status_[1 + i]);
    return status;
}

void ZebRand::setStatus(const std::vector<std::uint8_t>& status) {
    if (status.size() != static_cast<std::size_t>(kStatusSize)) return;
    const std::uint32_t positions = getWord(status.data());
    const std::uint32_t front = positions >> 16;
    const std::uint32_t rear = positions & 0xFFFFu;
    // Both checks come before the first write, so a refused status leaves the generator untouched.
    if (front >= kWords || rear >= kWords) return;
    front_ = static_cast<int>(front);
    rear_ = static_cast<int>(rear);
    for (int i = 0; i < kWords; ++i) status_[1 + i] = getWord(status.data() + 4 + 4 * i);
}

void ZebRand::saveStatus() { saved_ = getStatus(); }

void ZebRand::restoreStatus() { setStatus(saved_); }

void ZebRand::reset() { *this = ZebRand(); }

void zeb_randSeed(std::uint32_t s) { processRand().seed(s); }
std::uint32_t zeb_rand() { return processRand().rand(); }
void zeb_randSeedNow() { processRand().seedNow(); }
int zeb_randInt(int a, int b) { return processRand().randInt(a, b); }
float zeb_randFloat(float a, float b) { return processRand().randFloat(a, b); }
std::vector<std::uint8_t> zeb_randGetStatus() { return processRand().getStatus(); }
void zeb_randSetStatus(const std::vector<std::uint8_t>& status) { processRand().setStatus(status); }
void zeb_randReset() { processRand() = ZebRand(); }

void zeb_blurSetParams(float scale, float spread) {
    blur().scale = scale;
    blur().spread = spread;
}

float zeb_blurFloat(float x) {
    Blur& b = blur();
    // Returning early also spares x the rounding to thousandths in randFloat.
    if (b.scale == 1 && b.spread == 0) return x;
    const float upper = x * b.scale * (1 + b.spread);
    const float lower = x * b.scale * (1 - b.spread);
    const float larger = upper > lower ? upper : lower;
    // The seed depends on x and the parameters alone, hence equal results for equal input. With
    // scale 2, spread 0.5 and x = 10 the bounds are 30 and 10 and the seed is 30 * 123456 =
    // 3703680. For a negative x the bounds change places, which randFloat accepts.
    b.rand.seed(static_cast<std::uint32_t>(toIntSaturated(larger * 123456.0f)));
    return b.rand.randFloat(upper, lower);
}

int zeb_blurInt(int n) { return toIntSaturated(zeb_blurFloat(static_cast<float>(n))); }
