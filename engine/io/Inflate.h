#pragma once
// Inflating zlib or gzip data held in memory when the inflated size is not known in advance.

#include <cstddef>
#include <cstdint>

#include "engine/base/ByteBuffer.h"

namespace engine {

/// Inflates one zlib or gzip stream (the wrapper is detected from its header) into `out`.
/// Returns false, with `out` emptied and one log line, when the data is damaged or truncated,
/// or when the output would grow beyond `maxOutput` bytes (a guard against hostile streams).
/// Bytes after the end of the stream are ignored.
bool inflateMemory(const std::uint8_t* data, std::size_t size, ByteBuffer& out,
                   std::size_t maxOutput = 64 << 20);

}  // namespace engine
