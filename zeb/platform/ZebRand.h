#pragma once
// The framework's pseudo-random generator: the additive-feedback generator of the BSD random()
// family (31 words of state, separation 3). Its state can be saved, restored and copied, so a
// sequence can be replayed.
//
// Main thread only.

#include <cstdint>
#include <vector>

class ZebRand {
public:
    // Size of a status (getStatus/setStatus): a position word and the 31 state words.
    static constexpr int kStatusSize = 128;

    // The classic BSD initial table, front at state word 3 and rear at word 0; this status is
    // also saved (restoreStatus goes back to it).
    ZebRand();
    // Take the other generator's state and positions; the saved status is not copied (a copy
    // starts with none, an assigned generator keeps its own).
    ZebRand(const ZebRand& other);
    ZebRand& operator=(const ZebRand& other);

    // Word 0 = s without its top bit, word i = word(i-1) * 1103515145 + 12345; front at word 3,
    // rear at word 0. No outputs are discarded.
    void seed(std::uint32_t s);
    // Seeds from zeb_timeNowSec(): the low plus the high half of the double's bits, top bit
    // cleared.
    void seedNow();
    // The next value, 0 to 2^31 - 1.
    std::uint32_t rand();
    // A value from a to b, both included (the bounds may come in either order).
    int randInt(int a, int b);
    // A multiple of 0.001 from a to b, both included (either order).
    float randFloat(float a, float b);

    // 128 bytes: (front << 16) | rear as a little-endian word, then the 31 state words.
    std::vector<std::uint8_t> getStatus() const;
    // Loads a status. One of another size, or with a position outside the state, changes nothing.
    void setStatus(const std::vector<std::uint8_t>& status);
    // Keeps getStatus() as the saved status.
    void saveStatus();
    // Loads the saved status; without one nothing changes.
    void restoreStatus();
    // Loads the status of a freshly constructed generator.
    void reset();

private:
    static constexpr int kWords = 31;

    // Word 0 is the position header (the BSD generator type), words 1-31 the state.
    std::uint32_t status_[kWords + 1];
    std::vector<std::uint8_t> saved_;
    // Indexes into the state (status_ + 1) of the front and rear words.
    int front_ = 3;
    int rear_ = 0;
};

// The process-wide generator (default state at start; nothing seeds it).
void zeb_randSeed(std::uint32_t s);
std::uint32_t zeb_rand();
void zeb_randSeedNow();
int zeb_randInt(int a, int b);
float zeb_randFloat(float a, float b);
std::vector<std::uint8_t> zeb_randGetStatus();
void zeb_randSetStatus(const std::vector<std::uint8_t>& status);
// Assigns a default generator to the process-wide one.
void zeb_randReset();

// Value blur on a private generator: with the parameters (scale, spread), x becomes a value
// between x * scale * (1 - spread) and x * scale * (1 + spread), the same one for the same x.
// The initial parameters (1, 0) return x unchanged.
void zeb_blurSetParams(float scale, float spread);
float zeb_blurFloat(float x);
// zeb_blurFloat of n, truncated toward zero (and held inside the int range).
int zeb_blurInt(int n);
