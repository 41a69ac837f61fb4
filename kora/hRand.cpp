#include "kora/hRand.h"

namespace __kora__ {

namespace {
// Starts as its own address, so each process (with address randomisation) starts elsewhere.
std::uint32_t g_state = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&g_state));
}  // namespace

int h_rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

float h_rand_0_1() { return static_cast<float>(h_rand() / 32767.0); }

void h_rand_set_state(std::uint32_t state) { g_state = state; }

std::uint32_t h_rand_get_state() { return g_state; }

}  // namespace __kora__
