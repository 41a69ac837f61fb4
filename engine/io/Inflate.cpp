/*
 * Inflates a compressed stream in one call, growing the output buffer as data arrives because the
 * final size is unknown. The loop enlarges the buffer when it is full, gives zlib the remaining
 * input and output, and counts what it used of each. Every failure found in the loop sets
 * `failure` and falls through to one exit, which releases the zlib state, logs the cause and
 * empties `out`.
 */
#include "engine/io/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/runtime/Log.h"

namespace engine {

bool inflateMemory(const std::uint8_t* data, std::size_t size, ByteBuffer& out, std::size_t maxOutput,
                   std::string* failureOut) {
    out.clear();
    if (!data || size == 0) {
        logLine("inflate: no input");
        if (failureOut) *failureOut = "no input";
        return false;
    }
    z_stream stream{};
    // 15 window bits plus 32: accept a zlib or a gzip header, whichever is there.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        logLine("inflate: cannot start zlib");
        if (failureOut) *failureOut = "cannot start zlib";
        return false;
    }
    std::size_t produced = 0;
    std::size_t consumed = 0;
    // The buffer grows up to one byte past the cap so that reaching it can be told from exceeding it.
    const std::size_t limit = maxOutput < SIZE_MAX ? maxOutput + 1 : SIZE_MAX;
    // 1000 input bytes start with 4096 bytes of output, then 8192 and so on. With maxOutput 5000
    // the limit is 5001, so the second size is 5001 instead.
    std::size_t capacity = std::min<std::size_t>(std::max<std::size_t>(size * 4, 4096), limit);
    out.resize(capacity);
    int status = Z_OK;
    const char* failure = nullptr;
    while (status != Z_STREAM_END) {
        if (produced == out.size()) {
            if (produced > maxOutput) {
                failure = "output exceeds the size limit";
                break;
            }
            // Comparing with half the limit keeps the doubling from passing it or overflowing.
            out.resize(out.size() > limit / 2 ? limit : out.size() * 2);
        }
        std::size_t inputLeft = size - consumed;
        std::size_t outputLeft = out.size() - produced;
        // Pointers are set anew each round because resize may move the buffer, and the counts are
        // capped because uInt can be narrower than size_t.
        stream.next_in = const_cast<Bytef*>(data + consumed);
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, UINT_MAX));
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(outputLeft, UINT_MAX));
        uInt inBefore = stream.avail_in;
        uInt outBefore = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        produced += outBefore - stream.avail_out;
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
            failure = status == Z_MEM_ERROR ? "out of memory" : "damaged data";
            break;
        }
        if (status == Z_BUF_ERROR || (status == Z_OK && consumed == size && produced < out.size())) {
            // No progress possible: the input ended before the stream did.
            if (consumed == size && produced < out.size()) {
                failure = "truncated data";
                break;
            }
        }
    }
    inflateEnd(&stream);
    // The stream can end in the very call that fills the spare byte, which leaves the loop before
    // its own size check.
    if (!failure && produced > maxOutput) failure = "output exceeds the size limit";
    if (failure) {
        logLine("inflate: %s (%zu bytes in)", failure, size);
        if (failureOut) *failureOut = failure;
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace engine
