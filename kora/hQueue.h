#pragma once
// A ring of 2^N elements in one block, and positions in such a ring.
//
// `_hQueue_iterator_base<N>` is a position that always stays below 2^N and wraps forward and
// back. `hQueue<T, N>` holds the 2^N elements (value-initialised, so plain data starts zeroed) and
// is indexed by positions or by any unsigned number (taken modulo 2^N).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace __kora__ {

template <unsigned N>
class _hQueue_iterator_base {
    static_assert(N > 0 && N < 32, "ring positions need 1 to 31 bits");

public:
    /// Number of positions in the ring.
    static constexpr std::uint32_t kSize = std::uint32_t{1} << N;
    static constexpr std::uint32_t kMask = kSize - 1;

    constexpr _hQueue_iterator_base() = default;
    /// The position `value` modulo 2^N.
    constexpr explicit _hQueue_iterator_base(std::uint32_t value) : _pos(value & kMask) {}

    /// The position as a number below 2^N.
    constexpr std::uint32_t get() const { return _pos; }
    constexpr void set(std::uint32_t value) { _pos = value & kMask; }

    /// One position forward, wrapping from 2^N - 1 to 0.
    constexpr _hQueue_iterator_base& operator++() { _pos = (_pos + 1) & kMask; return *this; }
    constexpr _hQueue_iterator_base operator++(int) { auto old = *this; ++*this; return old; }
    /// One position back, wrapping from 0 to 2^N - 1.
    constexpr _hQueue_iterator_base& operator--() { _pos = (_pos - 1) & kMask; return *this; }
    constexpr _hQueue_iterator_base operator--(int) { auto old = *this; --*this; return old; }
    /// `n` positions forward (negative: back).
    constexpr _hQueue_iterator_base operator+(int n) const {
        return _hQueue_iterator_base(_pos + static_cast<std::uint32_t>(n));
    }
    constexpr _hQueue_iterator_base operator-(int n) const {
        return _hQueue_iterator_base(_pos - static_cast<std::uint32_t>(n));
    }

    /// Steps forward from `from` to reach this position (0 to 2^N - 1).
    constexpr std::uint32_t distanceFrom(_hQueue_iterator_base from) const { return (_pos - from._pos) & kMask; }

    /// True when this position lies in the ring segment walked forward from `first` to `last`,
    /// both ends included.
    constexpr bool isInMiddle(_hQueue_iterator_base first, _hQueue_iterator_base last) const {
        return last.distanceFrom(first) >= last.distanceFrom(*this);
    }

    constexpr bool operator==(const _hQueue_iterator_base&) const = default;

private:
    std::uint32_t _pos = 0;
};

template <typename T, unsigned N>
class hQueue {
public:
    using iterator_base = _hQueue_iterator_base<N>;
    static constexpr std::size_t kSize = iterator_base::kSize;

    hQueue() : _items(new T[kSize]()) {}
    hQueue(const hQueue&) = delete;
    hQueue& operator=(const hQueue&) = delete;
    hQueue(hQueue&&) noexcept = default;
    hQueue& operator=(hQueue&&) noexcept = default;

    T& operator[](iterator_base at) { return _items[at.get()]; }
    const T& operator[](iterator_base at) const { return _items[at.get()]; }
    /// The element at `index` modulo 2^N.
    T& operator[](std::uint32_t index) { return _items[index & iterator_base::kMask]; }
    const T& operator[](std::uint32_t index) const { return _items[index & iterator_base::kMask]; }

    static constexpr std::size_t size() { return kSize; }
    T* data() { return _items.get(); }
    const T* data() const { return _items.get(); }
    T* begin() { return _items.get(); }
    T* end() { return _items.get() + kSize; }
    const T* begin() const { return _items.get(); }
    const T* end() const { return _items.get() + kSize; }

private:
    std::unique_ptr<T[]> _items;
};

}  // namespace __kora__
