#pragma once
// Inflating zlib or gzip data held in memory when the inflated size is not known in advance.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/ByteBuffer.h"

namespace engine {

/// The output limit inflateMemory applies unless told otherwise (64 MiB).
constexpr std::size_t kInflateMaxOutput = std::size_t{64} << 20;

/// Inflates one zlib or gzip stream (the wrapper is detected from its header) into `out`.
/// Returns false, with `out` emptied and one log line, when the data is damaged or truncated,
/// or when the output would grow beyond `maxOutput` bytes (a guard against hostile streams);
/// `failure`, when given, then receives the cause ("truncated data", "damaged data", ...).
/// Bytes after the end of the stream are ignored.
bool inflateMemory(const std::uint8_t* data, std::size_t size, ByteBuffer& out,
                   std::size_t maxOutput = kInflateMaxOutput, std::string* failure = nullptr);

}  // namespace engine
