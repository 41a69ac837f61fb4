#pragma once
// An owned, growable run of bytes: file contents, decoded data, network bodies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size) : bytes_(size) {}
    ByteBuffer(const void* data, std::size_t size) { assign(data, size); }
    explicit ByteBuffer(std::string_view text) { assign(text.data(), text.size()); }

    /// Replaces the contents with a copy of `size` bytes at `data`.
    void assign(const void* data, std::size_t size) {
        auto p = static_cast<const std::uint8_t*>(data);
        bytes_.assign(p, p + size);
    }
    /// Adds `size` bytes at `data` to the end.
    void append(const void* data, std::size_t size) {
        auto p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void resize(std::size_t size) { bytes_.resize(size); }
    void reserve(std::size_t size) { bytes_.reserve(size); }
    void clear() { bytes_.clear(); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    /// The bytes as text (no conversion).
    std::string toString() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    bool operator==(const ByteBuffer&) const = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
