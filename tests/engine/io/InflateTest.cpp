/*
 * Packs known text with zlib and checks that inflateMemory gives the same bytes back, whichever of
 * the two wrappers is used. Cut, garbled and uncompressed input has to be refused, and so does a
 * stream that grows past the cap. Some buffers start out as "stale", so that old content left in
 * the output would show.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/io/Inflate.h"

namespace {

using engine::ByteBuffer;

// Deflates `plain` with a zlib (windowBits 15) or gzip (windowBits 31) wrapper.
std::vector<std::uint8_t> deflateWith(const std::string& plain, int windowBits) {
    // Zeroed because deflateInit2 reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is asked after the init, since the bound depends on the stream's settings. With
    // that much room a single Z_FINISH call can complete the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string sampleText() {
    std::string text;
    // The step through the remainders gives 5000 different numbers (0, 7919, 5831, ...), so the
    // text is not one repeated line.
    for (int i = 0; i < 5000; ++i) text += "res/picture_" + std::to_string(i * 7919 % 10007) + ".png\n";
    return text;
}

TEST(Inflate, ZlibAndGzipStreamsInflateToTheOriginal) {
    const std::string plain = sampleText();
    for (int windowBits : {15, 31}) {
        auto packed = deflateWith(plain, windowBits);
        ByteBuffer out;
        ASSERT_TRUE(engine::inflateMemory(packed.data(), packed.size(), out)) << windowBits;
        EXPECT_EQ(out.toString(), plain) << windowBits;
    }
}

TEST(Inflate, EmptyPayloadAndTrailingBytes) {
    auto packed = deflateWith("", 15);
    ByteBuffer out("stale");
    EXPECT_TRUE(engine::inflateMemory(packed.data(), packed.size(), out));
    EXPECT_TRUE(out.empty());

    packed = deflateWith("hello", 31);
    // A byte after the end of the stream is ignored, not taken as damage.
    packed.push_back('x');
    EXPECT_TRUE(engine::inflateMemory(packed.data(), packed.size(), out));
    EXPECT_EQ(out.toString(), "hello");
}

TEST(Inflate, TruncatedOrDamagedStreamsFailAndLeaveNothing) {
    const std::string plain = sampleText();
    for (int windowBits : {15, 31}) {
        auto packed = deflateWith(plain, windowBits);
        // One or two bytes end inside or right after the header. The longest cut loses only the
        // final byte of the trailer, so even complete data must fail without a whole trailer.
        for (std::size_t cut : {std::size_t{1}, std::size_t{2}, packed.size() / 2, packed.size() - 1}) {
            ByteBuffer out("stale");
            EXPECT_FALSE(engine::inflateMemory(packed.data(), cut, out)) << windowBits << " cut at " << cut;
            EXPECT_TRUE(out.empty());
        }
        auto garbled = packed;
        // Starting at 10 leaves the plain ten-byte gzip header intact, so the damage lies behind
        // it.
        for (std::size_t i = 10; i < garbled.size(); i += 13) garbled[i] ^= 0x5a;
        ByteBuffer out;
        EXPECT_FALSE(engine::inflateMemory(garbled.data(), garbled.size(), out)) << windowBits;
    }
    const std::uint8_t notCompressed[] = "plain text, not a stream";
    ByteBuffer out;
    EXPECT_FALSE(engine::inflateMemory(notCompressed, sizeof notCompressed, out));
    EXPECT_FALSE(engine::inflateMemory(nullptr, 0, out));
}

TEST(Inflate, OutputIsCappedAgainstBombs) {
    // 16 MiB of zeros packs into a few KiB.
    const std::string zeros(16u << 20, '\0');
    auto bomb = deflateWith(zeros, 31);
    ASSERT_LT(bomb.size(), 64u << 10);
    ByteBuffer out;
    EXPECT_FALSE(engine::inflateMemory(bomb.data(), bomb.size(), out, 1u << 20));
    EXPECT_TRUE(out.empty());
    // One byte below the real size of 16777216 is still refused.
    EXPECT_FALSE(engine::inflateMemory(bomb.data(), bomb.size(), out, zeros.size() - 1));
    EXPECT_TRUE(engine::inflateMemory(bomb.data(), bomb.size(), out, zeros.size())) << "exactly the cap fits";
    EXPECT_EQ(out.size(), zeros.size());
}

}  // namespace
