#pragma once
// A process-wide shuffled run of the integers A..B, reshuffled on demand.
//
// `hPermutation<401, 408>::getInstance()` is the same array everywhere in the process: built on
// first use as A, A+1, ..., B and shuffled by N passes, where N = B - A + 1.

#include <cstddef>

#include "kora/hRand.h"

namespace __kora__ {

template <int A, int B>
class hPermutation {
    static_assert(A <= B, "hPermutation needs A <= B");

public:
    /// Number of elements, B - A + 1.
    static constexpr std::size_t N = static_cast<std::size_t>(B - A) + 1;

    /// The process-wide permutation, made and shuffled on the first call.
    static hPermutation& getInstance() {
        static hPermutation instance;
        return instance;
    }

    /// One shuffle pass: for each i, swap element i with element h_rand() % N (when different).
    void rerand() {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t j = static_cast<unsigned>(h_rand()) % N;
            if (j != i) {
                const int t = _values[i];
                _values[i] = _values[j];
                _values[j] = t;
            }
        }
    }

    int operator[](std::size_t i) const { return _values[i]; }
    static constexpr std::size_t size() { return N; }
    const int* begin() const { return _values; }
    const int* end() const { return _values + N; }

    hPermutation(const hPermutation&) = delete;
    hPermutation& operator=(const hPermutation&) = delete;

private:
    hPermutation() {
        for (std::size_t i = 0; i < N; ++i) _values[i] = A + static_cast<int>(i);
        for (std::size_t pass = 0; pass < N; ++pass) rerand();
    }

    int _values[N];
};

}  // namespace __kora__
