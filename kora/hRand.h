#pragma once
// The game's own random numbers: one 32-bit linear congruential state shared by the whole process.
//
// Every random choice of the boards, the colours and the effects goes through `h_rand`. The state
// starts from the run-time address of the state word, so a new process usually starts a different
// sequence; the game never reseeds it. Main thread only.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace __kora__ {

/// Advances the state (state * 214013 + 2531011, modulo 2^32) and returns bits 16..30 of the new
/// state: an integer from 0 to 32767.
int h_rand();

/// h_rand() / 32767 as a float: 0.0 and 1.0 are both possible.
float h_rand_0_1();

/// Replaces the random state (tests use it to replay a known sequence).
void h_rand_set_state(std::uint32_t state);
/// The current random state.
std::uint32_t h_rand_get_state();

namespace detail {
/// `value` truncated toward zero into the range of I; NaN gives `fallback`.
template <typename I, typename F>
I truncate_into(const F& value, I fallback) {
    if constexpr (std::is_floating_point_v<F>) {
        if (std::isnan(value)) return fallback;
        if (value <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
        if (value >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    }
    return static_cast<I>(value);
}
}  // namespace detail

/// A uniform-ish integer in the closed range between `a` and `b` (b truncated toward zero):
/// the smaller bound plus h_rand() modulo (the distance between the bounds + 1). Equal bounds
/// give that bound. A `b` outside the range of A is clamped to it; NaN counts as `a`.
template <typename A, typename B>
A r_mode(const A& a, const B& b) {
    static_assert(std::is_integral_v<A>, "r_mode returns an integer");
    const A bi = detail::truncate_into<A>(b, a);
    const A lo = a < bi ? a : bi;
    const A hi = a < bi ? bi : a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(lo)) + 1;
    const std::uint64_t offset = static_cast<std::uint64_t>(h_rand()) % span;
    return static_cast<A>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(offset));
}

}  // namespace __kora__
