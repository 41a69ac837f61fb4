#pragma once
// A plain fixed array of N elements of T, constructed and destroyed with its owner.

#include <cstddef>

namespace __kora__ {

template <typename T, std::size_t N>
class hArray {
    static_assert(N > 0, "hArray needs at least one element");

public:
    T& operator[](std::size_t i) { return _data[i]; }
    const T& operator[](std::size_t i) const { return _data[i]; }
    static constexpr std::size_t size() { return N; }
    T* data() { return _data; }
    const T* data() const { return _data; }
    T* begin() { return _data; }
    T* end() { return _data + N; }
    const T* begin() const { return _data; }
    const T* end() const { return _data + N; }

    T _data[N]{};
};

}  // namespace __kora__
