#pragma once
// A stable sort that allocates nothing once its scratch list has had room for as many elements:
// std::stable_sort takes a new buffer from the heap at every call, and boards are sorted again
// at every restart of a demo.

#include <algorithm>
#include <cstddef>
#include <vector>

/// Sorts `list` by `less`, keeping the order of equal elements; `scratch` is working room that
/// keeps its size for the next call (its contents are left unspecified).
template <class T, class Less>
void kept_stable_sort(std::vector<T>& list, std::vector<T>& scratch, Less less) {
    const std::size_t n = list.size();
    if (n < 2) return;
    if (scratch.size() < n) scratch.resize(n);
    // Runs of 16 by insertion, then bottom-up merges between the two lists.
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(lo + kRun, n);
        for (std::size_t i = lo + 1; i < hi; ++i)
            for (std::size_t j = i; j > lo && less(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
    }
    T* from = list.data();
    T* to = scratch.data();
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
        }
        std::swap(from, to);
    }
    if (from != list.data()) std::copy(from, from + n, list.data());
}
