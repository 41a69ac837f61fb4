/*
 * Converts blocks of bytes between forms and back: a keyed byte cipher behind a short header,
 * base64 either plain or over position-shifted bytes, and zlib streams, with a CRC-32 beside them.
 * Most public functions are thin wrappers over the helpers in the unnamed namespace, where a flag
 * picks the shift variant and a template parameter picks the container. Scrambled encoding shifts
 * a copy of the bytes and then writes base64; decoding undoes the two steps in the opposite order.
 * Base64 decoding has no error result, because a character it doesn't know simply ends the data.
 */
#include "zeb/platform/ZebData.h"

#include <zlib.h>

#include <climits>
#include <cstring>

#include "zeb/ZebConfig.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks lie above the 6-bit values 0 to 63, so they can't be confused with a decoded
// character.
constexpr unsigned char kWhitespace = 64;
constexpr unsigned char kEndOfData = 65;

// Maps a character to its 6-bit value or to one of the two marks. Everything starts as end of data
// and the known characters are then overwritten, which leaves "=" and the terminating zero as ends
// without a special case.
struct DecodeTable {
    unsigned char value[256];
    constexpr DecodeTable() : value() {
        for (auto& v : value) v = kEndOfData;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        value[static_cast<unsigned char>('\t')] = kWhitespace;
        value[static_cast<unsigned char>('\n')] = kWhitespace;
        value[static_cast<unsigned char>('\r')] = kWhitespace;
        value[static_cast<unsigned char>(' ')] = kWhitespace;
    }
};
constexpr DecodeTable kDecode;

// The cast keeps characters above 127 from becoming negative indexes where char is signed.
unsigned char decodeValue(char c) { return kDecode.value[static_cast<unsigned char>(c)]; }

// The largest input the int-sized low-level encoder can take without its length overflowing.
constexpr std::size_t kMaxEncodeInput = static_cast<std::size_t>(INT_MAX / 4) * 3 - 64;

std::string encodePlain(const unsigned char* bytes, std::size_t length) {
    // The limit is tested before the narrowing to int below, so neither the cast nor the length
    // formula can overflow.
    if (length == 0 || length > kMaxEncodeInput) return {};
    const int n = static_cast<int>(length);
    std::string text(static_cast<std::size_t>(zeb_base64_encode_len(n)), '\0');
    // The buffer is sized by an upper bound and the return value counts the terminating zero,
    // hence the cut to written - 1. Three bytes reserve 12 characters, return 5 and leave 4.
    const int written = zeb_base64_encode(text.data(), bytes, n, false);
    text.resize(static_cast<std::size_t>(written - 1));
    return text;
}

// The alphabet characters before the end of the data (whitespace is not counted).
int alphabetCount(const char* text) {
    int count = 0;
    // The terminating zero maps to the end mark, so this stops at the end of the string at the
    // latest; a zero byte inside a std::string ends the data too.
    for (const char* s = text; decodeValue(*s) != kEndOfData; ++s) {
        if (decodeValue(*s) != kWhitespace) ++count;
    }
    return count;
}

// Decodes the `remaining` alphabet characters of text (as alphabetCount counts them) into out.
int decodeCounted(unsigned char* out, const char* text, int remaining) {
    // Every character read below lies before the end of the data: whitespace is only skipped,
    // never counted, and exactly `remaining` characters are taken in groups.
    const char* s = text;
    unsigned char* p = out;
    auto bits = [](char c) { return static_cast<unsigned>(decodeValue(c)); };
    // The comparison is > 4, not >= 4, so a final full group is left to the tail below. Eight
    // characters take one turn here and leave four.
    while (remaining > 4) {
        while (decodeValue(*s) == kWhitespace) ++s;
        const unsigned v = (bits(s[0]) << 18) | (bits(s[1]) << 12) | (bits(s[2]) << 6) | bits(s[3]);
        *p++ = static_cast<unsigned char>(v >> 16);
        *p++ = static_cast<unsigned char>(v >> 8);
        *p++ = static_cast<unsigned char>(v);
        s += 4;
        remaining -= 4;
    }
    while (decodeValue(*s) == kWhitespace) ++s;
    // A single leftover character carries only 6 bits, too few for a byte, so it is dropped: five
    // characters give three bytes.
    if (remaining >= 2) {
        unsigned v = (bits(s[0]) << 18) | (bits(s[1]) << 12);
        // The third and fourth characters are read only if they were counted; otherwise they may
        // lie past the end of the text.
        if (remaining >= 3) v |= bits(s[2]) << 6;
        if (remaining >= 4) v |= bits(s[3]);
        *p++ = static_cast<unsigned char>(v >> 16);
        if (remaining >= 3) *p++ = static_cast<unsigned char>(v >> 8);
        if (remaining >= 4) *p++ = static_cast<unsigned char>(v);
    }
    return static_cast<int>(p - out);
}

// One count of the text sizes the result and steers the decoder: every group of four characters
// gives three bytes, a last group of two or three gives one or two.
ZebBytes decodePlain(const std::string& text) {
    const int remaining = alphabetCount(text.c_str());
    // The 2 spare bytes cover the largest partial group. Seven characters reserve 3 + 2 = 5 bytes
    // and fill them all; eight reserve 8 and fill 6, and the resize below trims the rest.
    ZebBytes bytes(static_cast<std::size_t>(remaining / 4 * 3 + 2));
    bytes.resize(static_cast<std::size_t>(decodeCounted(bytes.data(), text.c_str(), remaining)));
    return bytes;
}

// The shift of byte i; computed in 64 bits so a long input cannot overflow it.
std::uint64_t shiftOf(std::uint32_t step, std::uint32_t base, std::size_t i) {
    return static_cast<std::uint64_t>(step) * i + base;
}

unsigned char scrambleV1(unsigned char b, std::uint64_t shift) {
    std::uint64_t v = b + shift;
    // Wrapped values land in 1 to 255, never on 0. Byte 100 with shift 200 gives 300, then 299 %
    // 255 + 1 = 45.
    if (v >= 256) v = (v - 1) % 255 + 1;  // subtracting 255 until below 256
    return static_cast<unsigned char>(v);
}

// Reverses scrambleV1. For 45 with shift 200 the deficit is 155, and 255 - 155 gives back 100. A
// deficit that is a multiple of 255 has to give 0, not 255, hence the separate case.
unsigned char unscrambleV1(unsigned char c, std::uint64_t shift) {
    if (c >= shift) return static_cast<unsigned char>(c - shift);
    // Adding 255 until the value is no longer negative.
    const std::uint64_t deficit = shift - c;
    const std::uint64_t rest = deficit % 255;
    return static_cast<unsigned char>(rest == 0 ? 0 : 255 - rest);
}

std::string scrambledEncode(const void* data, std::size_t length, bool v2) {
    if (data == nullptr || length == 0) return {};
    // The shift works on a copy, so the caller's bytes stay as they were.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + length);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (v2) {
            // The cast keeps the low 8 bits, which is the wrap modulo 256: byte 250 with shift 10
            // becomes 4.
            copy[i] = static_cast<unsigned char>(copy[i] + shiftOf(ZebConfig::kBase64V2Step, ZebConfig::kBase64V2Base, i));
        } else {
            copy[i] = scrambleV1(copy[i], shiftOf(ZebConfig::kBase64V1Step, ZebConfig::kBase64V1Base, i));
        }
    }
    return encodePlain(copy.data(), copy.size());
}

std::vector<char> scrambledDecode(const std::string& text, bool v2) {
    const ZebBytes bytes = decodePlain(text);
    std::vector<char> out(bytes.size());
    // The shift depends on the byte's position, so i has to count from the start of the decoded
    // data, just as it did when encoding.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b;
        if (v2) {
            // The unsigned subtraction may wrap below zero, but its low 8 bits are still right: 4
            // - 10 gives 250.
            b = static_cast<unsigned char>(bytes[i] - shiftOf(ZebConfig::kBase64V2Step, ZebConfig::kBase64V2Base, i));
        } else {
            b = unscrambleV1(bytes[i], shiftOf(ZebConfig::kBase64V1Step, ZebConfig::kBase64V1Base, i));
        }
        out[i] = static_cast<char>(b);
    }
    return out;
}

void cipherBytes(std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // Applying this twice restores the byte, as the key byte cancels out. With a key byte of
        // 20, 10 becomes 255 - 30 = 225, and 225 becomes 255 - 245 = 10.
        bytes[i] = static_cast<std::uint8_t>(255 - ((bytes[i] + ZebConfig::kCipherKey[i % 8]) & 0xFF));
    }
}

// Out needs resize() and a data() that gives writable bytes. The key position counts from the
// first body byte, not from the header, and decryptInto relies on the same start.
template <typename Out>
Out encryptInto(const void* data, std::size_t length) {
    Out out;
    out.resize(sizeof ZebConfig::kCipherHeader + length);
    std::memcpy(out.data(), ZebConfig::kCipherHeader, sizeof ZebConfig::kCipherHeader);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes. The result is then the header alone.
    if (length > 0) std::memcpy(out.data() + sizeof ZebConfig::kCipherHeader, data, length);
    cipherBytes(out.data() + sizeof ZebConfig::kCipherHeader, length);
    return out;
}

template <typename Out>
Out decryptInto(const void* data, std::size_t length) {
    Out out;
    // Input without the header and a protected blob with an empty body both give an empty result;
    // zeb_cipherIsEncrypted tells them apart.
    if (!zeb_cipherIsEncrypted(data, length)) return out;
    const std::size_t bodyLength = length - sizeof ZebConfig::kCipherHeader;
    out.resize(bodyLength);
    if (bodyLength > 0) {
        std::memcpy(out.data(), static_cast<const std::uint8_t*>(data) + sizeof ZebConfig::kCipherHeader, bodyLength);
    }
    cipherBytes(out.data(), bodyLength);
    return out;
}

}  // namespace

// ---- Byte cipher ----------------------------------------------------------------------------

bool zeb_cipherIsEncrypted(const void* data, std::size_t length) {
    // The null and length tests come first so that memcmp never reads beyond short input.
    return data != nullptr && length >= sizeof ZebConfig::kCipherHeader &&
           std::memcmp(data, ZebConfig::kCipherHeader, sizeof ZebConfig::kCipherHeader) == 0;
}

bool zeb_cipherIsEncrypted(const ZebBytes& data) { return zeb_cipherIsEncrypted(data.data(), data.size()); }

bool zeb_cipherIsEncrypted(const engine::ByteBuffer& data) {
    return zeb_cipherIsEncrypted(data.data(), data.size());
}

void* zeb_cipherEncrypt(void* data, std::size_t length) {
    if (data != nullptr) cipherBytes(static_cast<std::uint8_t*>(data), length);
    return data;
}

// One step serves both directions because it is its own inverse. The key starts at the pointer
// given, so data handled in pieces must be split at multiples of 8 bytes.
void* zeb_cipherDecrypt(void* data, std::size_t length) { return zeb_cipherEncrypt(data, length); }

ZebBytes zeb_cipherEncryptC(const void* data, std::size_t length) {
    // Null data counts as empty whatever the length says, so the result is just the header.
    return encryptInto<ZebBytes>(data, data == nullptr ? 0 : length);
}

ZebBytes zeb_cipherEncryptV(const ZebBytes& data) { return encryptInto<ZebBytes>(data.data(), data.size()); }

engine::ByteBuffer zeb_cipherEncryptD(const engine::ByteBuffer& data) {
    return encryptInto<engine::ByteBuffer>(data.data(), data.size());
}

ZebBytes zeb_cipherDecryptC(const void* data, std::size_t length) { return decryptInto<ZebBytes>(data, length); }

ZebBytes zeb_cipherDecryptV(const ZebBytes& data) { return decryptInto<ZebBytes>(data.data(), data.size()); }

engine::ByteBuffer zeb_cipherDecryptD(const engine::ByteBuffer& data) {
    return decryptInto<engine::ByteBuffer>(data.data(), data.size());
}

// ---- Base64, low level ----------------------------------------------------------------------

int zeb_base64_encode_len(int n) { return (n + 2) / 3 * 4 + (n / 57) * 2 + 8; }

int zeb_base64_encode(char* out, const unsigned char* in, int n, bool lineBreaks) {
    char* p = out;
    int i = 0;
    int groups = 0;
    for (; n - i >= 3; i += 3) {
        const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = kAlphabet[v & 63];
        // Nineteen groups are 57 input bytes or 76 characters. The break follows a full line even
        // when no input is left after it.
        if (lineBreaks && ++groups == 19) {
            groups = 0;
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    // One or two leftover bytes are padded with zero bits and "=" to a full group. With n = 0
    // neither branch runs, so only the terminator is written and the result is 1.
    if (n - i == 1) {
        const unsigned v = unsigned{in[i]} << 16;
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = '=';
        *p++ = '=';
    } else if (n - i == 2) {
        const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8);
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = '=';
    }
    *p++ = '\0';
    return static_cast<int>(p - out);
}

int zeb_base64_decode_len(const char* text) {
    int m = 0;
    while (decodeValue(text[m]) != kEndOfData) ++m;
    // Whitespace is counted here although it yields no bytes, so the result is an upper bound.
    // Eight characters give 11, while decoding writes at most 6.
    return (m + 3) / 4 * 3 + 5;
}

int zeb_base64_decode(unsigned char* out, const char* text) {
    // The text is scanned twice, first to count and then to decode; out must have room for the
    // whole result, since nothing here checks its size.
    return decodeCounted(out, text, alphabetCount(text));
}

// ---- Base64, high level ---------------------------------------------------------------------

std::string zeb_base64Encode(const void* data, std::size_t length) { return scrambledEncode(data, length, false); }

std::string zeb_base64EncodeString(const std::string& text) { return zeb_base64Encode(text.data(), text.size()); }

std::string zeb_base64EncodeV2(const void* data, std::size_t length) { return scrambledEncode(data, length, true); }

std::string zeb_base64EncodeV2String(const std::string& text) {
    return zeb_base64EncodeV2(text.data(), text.size());
}

std::vector<char> zeb_base64Decode(const std::string& text) { return scrambledDecode(text, false); }

std::string zeb_base64DecodeString(const std::string& text) {
    const std::vector<char> bytes = zeb_base64Decode(text);
    // Building from the range rather than from a C string keeps zero bytes inside the text.
    return {bytes.begin(), bytes.end()};
}

std::vector<char> zeb_base64DecodeV2(const std::string& text) { return scrambledDecode(text, true); }

std::string zeb_base64DecodeV2String(const std::string& text) {
    const std::vector<char> bytes = zeb_base64DecodeV2(text);
    return {bytes.begin(), bytes.end()};
}

std::string zeb_base64EncodePlain(const void* data, std::size_t length) {
    if (data == nullptr) return {};
    return encodePlain(static_cast<const unsigned char*>(data), length);
}

ZebBytes zeb_base64DecodePlain(const std::string& text) { return decodePlain(text); }

// ---- Checksum and compression ---------------------------------------------------------------

std::uint32_t zeb_crc32(const void* data, unsigned int length) {
    // Zero is also the CRC-32 of no bytes, so null and empty input agree.
    if (data == nullptr || length == 0) return 0;
    return static_cast<std::uint32_t>(::crc32(0L, static_cast<const Bytef*>(data), length));
}

std::string zeb_compress(const void* data, unsigned int length) {
    if (data == nullptr) return {};
    // compressBound gives the worst case for this length. size goes in as the room available and
    // comes back as the bytes written, hence the resize below.
    uLongf size = compressBound(length);
    std::string out(size, '\0');
    if (::compress(reinterpret_cast<Bytef*>(out.data()), &size, static_cast<const Bytef*>(data), length) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string zeb_uncompress(const void* data, unsigned int length, unsigned int expectedSize) {
    if (data == nullptr) return {};
    // Deflate cannot expand one input byte into more than 1032 output bytes (a 258-byte match in
    // two bits), so a larger expected size can never be reached: allocating less than it asks
    // changes no result and keeps a hostile size field from claiming gigabytes.
    const std::uint64_t reachable = static_cast<std::uint64_t>(length) * 1032 + 64;
    // Ten input bytes with an expected size of 1000000 allocate only 10 * 1032 + 64 = 10384 bytes.
    uLongf size = static_cast<uLongf>(expectedSize < reachable ? expectedSize : reachable);
    std::string out(size, '\0');
    const int result = ::uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                    static_cast<const Bytef*>(data), length);
    if (result != Z_OK) return {};
    // A stream that inflates to less than expectedSize still succeeds and gives a shorter string,
    // so a caller that needs the exact size has to compare it.
    out.resize(size);
    return out;
}
