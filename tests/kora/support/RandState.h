#pragma once
// Test helper: the random state whose next h_rand() step lands on a chosen state.

#include <cstdint>

namespace kora_test {

/// The state before `next`: the LCG step is invertible modulo 2^32 (214013 is odd).
inline std::uint32_t stateBefore(std::uint32_t next) {
    std::uint32_t inverse = 214013u;  // Newton's iteration doubles the correct low bits each time
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    return (next - 2531011u) * inverse;
}

}  // namespace kora_test
