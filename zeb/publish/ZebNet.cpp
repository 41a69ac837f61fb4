/*
 * Turns payload bytes into a checksummed, scrambled base64 message and back, with URL, INI and
 * request-id helpers beside it. Encoding fills the header, hashes the finished text, shifts its
 * leading bytes and appends the disguised hash; decoding peels these layers off in the opposite
 * order and stops at the first check that fails. Failures come back as text in place of the
 * result, so callers must inspect the string. The request-id counter is the one piece of changing
 * state and is kept without a lock; the other functions work on their arguments and constant
 * tables.
 */
#include "zeb/publish/ZebNet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"

namespace {

// Three fields of kFieldSize characters each; "0x" and eight hex digits make the 10.
constexpr std::size_t kHeaderSize = 30;
constexpr std::size_t kFieldSize = 10;
constexpr std::size_t kMaxTextBeyondScrambled = 10 * 1024 * 1024;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Strict decoding: 0-63 for the alphabet, 64 for "=", 65 for skipped whitespace, 66 for the rest.
constexpr unsigned char kPad = 64;
constexpr unsigned char kSkip = 65;
constexpr unsigned char kForeign = 66;
// Built at compile time. The order matters: each entry starts as foreign, then the alphabet, "="
// and the whitespace overwrite their own places.
struct StrictTable {
    unsigned char value[256];
    constexpr StrictTable() : value() {
        for (auto& v : value) v = kForeign;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        value[static_cast<unsigned char>('=')] = kPad;
        for (char c : {'\t', '\n', '\r', ' '}) value[static_cast<unsigned char>(c)] = kSkip;
    }
};
constexpr StrictTable kStrict;

const char* const kErrorInvalid = "00zeb_netDecode ERROR=RESPONSE INVALID";

std::string decodeError(int n) { return "00zeb_netDecode ERROR=DECODE " + std::to_string(n); }

// For both rotations r must be 1 to 31, because with 0 the opposite shift would be by 32 bits,
// which is undefined for a 32-bit value.
std::uint32_t rotl(std::uint32_t v, unsigned r) { return (v << r) | (v >> (32 - r)); }
std::uint32_t rotr(std::uint32_t v, unsigned r) { return (v >> r) | (v << (32 - r)); }

// The three shift bytes of a message whose text hashes to h.
struct Shifts {
    // Each cast keeps the low 8 bits of the shifted hash, so a shift byte is an 8-bit window of h
    // starting at its configured bit.
    unsigned char byte[3];
    explicit Shifts(std::uint32_t h)
        : byte{static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitA),
               static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitB),
               static_cast<unsigned char>(h >> ZebConfig::kNetShiftBitC)} {}
};

// Overwrites ten characters already present in text. snprintf also writes a terminator, so the
// field is formatted aside and copied without it; otherwise the terminator would land on the first
// byte after the field.
void putField(std::string& text, std::size_t at, std::uint32_t value) {
    char field[16];
    std::snprintf(field, sizeof field, "0x%08X", static_cast<unsigned>(value));
    std::memcpy(text.data() + at, field, kFieldSize);
}

bool isUrlPlain(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
           c == '-' || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string zeb_netEncode(const void* data, int length) {
    static const unsigned char kNothing = 0;
    // A null pointer or a negative length is encoded as an empty payload, which still gives a
    // complete message.
    if (data == nullptr || length < 0) length = 0;
    if (length == 0) data = &kNothing;  // zlib still gives a valid stream for no bytes
    const auto size = static_cast<unsigned int>(length);

    std::string text(kHeaderSize, '\0');
    text += zeb_compress(data, size);
    // The fields are filled from the back: the text checksum at 0 covers everything from byte 10
    // on, so the other two fields and the compressed body must be final before it is computed.
    putField(text, 20, size);
    putField(text, 10, zeb_crc32(data, size));
    putField(text, 0, zeb_crc32(text.data() + kFieldSize, static_cast<unsigned int>(text.size() - kFieldSize)));

    // The hash is taken before the shifting, since the shift bytes come from it. The receiver
    // cannot recompute it from shifted text and therefore needs it in the trailer.
    const std::uint32_t h = zeb_netHashString(text.data(), static_cast<int>(text.size()));
    const Shifts shifts(h);
    const std::size_t scrambled = std::min<std::size_t>(text.size(), ZebConfig::kNetScrambledCount);
    for (std::size_t i = 0; i < scrambled; ++i) {
        // The sum wraps modulo 256, and the decoder's subtraction wraps the same way: 0xF0 + 0x20
        // is stored as 0x10, and 0x10 - 0x20 gives 0xF0 again.
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + shifts.byte[i % 3]);
    }
    // The key is the size including the four trailer bytes, which is the size the decoder sees
    // after base64.
    const std::uint32_t trailer = zeb_netSwitchInt(h, static_cast<std::uint32_t>(text.size() + 4), true);
    for (int i = 0; i < 4; ++i) text += static_cast<char>(trailer >> (8 * i));

    return zeb_netBase64Encode(text.data(), static_cast<int>(text.size()));
}

std::string zeb_netDecode(const void* data, int length) {
    const std::string bytes = zeb_netBase64Decode(data, length);
    const std::size_t n = bytes.size();
    // Also keeps n - 4 below from wrapping around.
    if (n <= 3) return kErrorInvalid;

    std::uint32_t trailer = 0;
    // The unsigned char step stops bytes of 0x80 and above from being sign-extended over the other
    // bits.
    for (int i = 0; i < 4; ++i) trailer |= std::uint32_t{static_cast<unsigned char>(bytes[n - 4 + i])} << (8 * i);
    const std::uint32_t h = zeb_netSwitchInt(trailer, static_cast<std::uint32_t>(n), false);

    std::string text = bytes.substr(0, n - 4);
    const Shifts shifts(h);
    const std::size_t scrambled = std::min<std::size_t>(text.size(), ZebConfig::kNetScrambledCount);
    for (std::size_t i = 0; i < scrambled; ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) - shifts.byte[i % 3]);
    }
    // Must precede the field reads and the size subtraction below, which rely on a whole header.
    if (text.size() < kHeaderSize) return decodeError(1);

    std::uint32_t textCrc = 0;
    std::uint32_t payloadCrc = 0;
    std::uint32_t payloadLength = 0;
    // The offsets 2, 12 and 22 skip the "0x" of each field.
    if (!__decode_hex(text.data() + 2, 8, textCrc)) return decodeError(2);
    if (!__decode_hex(text.data() + 12, 8, payloadCrc)) return decodeError(3);
    if (!__decode_hex(text.data() + 22, 8, payloadLength)) return decodeError(4);
    // Checked before inflating, so a body that does not match its checksum never reaches
    // zeb_uncompress().
    if (textCrc != zeb_crc32(text.data() + kFieldSize, static_cast<unsigned int>(text.size() - kFieldSize))) {
        return decodeError(5);
    }
    if (text.size() > ZebConfig::kNetScrambledCount + kMaxTextBeyondScrambled) return decodeError(6);

    std::string payload = zeb_uncompress(text.data() + kHeaderSize,
                                         static_cast<unsigned int>(text.size() - kHeaderSize), payloadLength);
    if (payload.size() != payloadLength) return decodeError(7);
    if (payloadCrc != zeb_crc32(payload.data(), static_cast<unsigned int>(payload.size()))) return decodeError(8);
    return payload;
}

std::string zeb_netBase64Encode(const void* data, int length) {
    if (data == nullptr || length <= 0) return {};
    return zeb_base64EncodePlain(data, static_cast<std::size_t>(length));
}

std::string zeb_netBase64Decode(const void* data, int length) {
    // A negative length has to stop here, before the conversion to size_t would make it huge.
    if (data == nullptr || length <= 0) return {};
    const auto* in = static_cast<const char*>(data);
    std::string out;
    out.reserve(static_cast<std::size_t>(length) / 4 * 3 + 3);
    unsigned group = 0;
    int count = 0;
    for (int i = 0; i < length; ++i) {
        unsigned value = kStrict.value[static_cast<unsigned char>(in[i])];
        if (value == kSkip) continue;
        if (value == kForeign) return {};
        // Padding fills the group with zero bits, and the surplus bytes are cut at the end. "QQ=="
        // gives 0x41 0x00 0x00, then two bytes are dropped and "A" remains.
        if (value == kPad) value = 0;
        group = (group << 6) | value;
        if (++count == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>(group >> 8);
            out += static_cast<char>(group);
            group = 0;
            count = 0;
        }
    }
    // A partial last group: 2 characters hold one byte, 3 hold two.
    if (count == 2) {
        // Two characters carry 12 bits, of which the lowest 4 are surplus: "QQ" is 16 * 64 + 16 =
        // 1040, and 1040 >> 4 is 65, "A". A single leftover character has only 6 bits and yields
        // nothing.
        out += static_cast<char>(group >> 4);
    } else if (count == 3) {
        out += static_cast<char>(group >> 10);
        out += static_cast<char>(group >> 2);
    }
    // Fewer than three characters are left as decoded, which also keeps both index expressions
    // inside the input.
    if (length >= 3) {
        std::size_t drop = 0;
        if (in[length - 2] == '=') {
            drop = 2;
        } else if (in[length - 1] == '=') {
            drop = 1;
        }
        // The drop can exceed the output: a space followed by "==" yields one byte but asks for
        // two to go, so the size stops at zero.
        out.resize(out.size() > drop ? out.size() - drop : 0);
    }
    return out;
}

std::uint32_t zeb_netHashString(const void* data, int length) {
    // For a length of 0 or less the data is not touched and the hash is 0.
    const std::uint32_t crc = length > 0 ? zeb_crc32(data, static_cast<unsigned int>(length)) : 0;
    return rotl(crc, ZebConfig::kNetHashRotation);
}

std::uint32_t zeb_netSwitchInt(std::uint32_t value, std::uint32_t key, bool forward) {
    const unsigned r = ZebConfig::kNetSwitchMin + (key & 0x7FFFFFFFu) % ZebConfig::kNetSwitchRange;
    // Complementing and rotating can be swapped freely, so the reverse undoes both. With r = 4,
    // 0x12345678 rotates to 0x23456781 and becomes 0xDCBA987E; complementing that and rotating
    // right restores it.
    return forward ? ~rotl(value, r) : rotr(~value, r);
}

std::string zeb_netUrlEncode(const void* data, int length) {
    std::string out;
    if (data == nullptr || length <= 0) return out;
    const auto* in = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that a byte such as 0xE9 is printed as "%E9" and not as a sign-extended
        // integer.
        const unsigned char c = in[i];
        if (isUrlPlain(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string zeb_netUrlDecode(const void* data, int length) {
    std::string out;
    if (data == nullptr || length <= 0) return out;
    const auto* in = static_cast<const char*>(data);
    for (int i = 0; i < length; ++i) {
        const char c = in[i];
        if (c == '%') {
            std::uint32_t value = 0;
            // The length test comes first, so the two digits are read only when they lie inside
            // the input.
            if (length - i < 3 || !__decode_hex(in + i + 1, 2, value)) return "!error!";
            out += static_cast<char>(value);
            // Skips the two digits; the loop steps over the "%" itself. In "a%2Fb" the escape
            // starts at 1 and reading resumes at 4.
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else if (isUrlPlain(static_cast<unsigned char>(c))) {
            out += c;
        } else {
            return "!error!";
        }
    }
    return out;
}

std::string zeb_netIniEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The result holds no raw CR, LF or "=", so a value stays on one line and cannot be split at a
    // second "=". For example a=b becomes a\#b.
    for (const char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        case '=': out += "\\#"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string zeb_netIniDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) return "error: zeb_netDecodeForIni() 1";
        // Takes the escaped character together with its backslash, so two backslashes followed by
        // n decode to a backslash and the letter n, not to a line feed.
        switch (text[++i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '#': out += '='; break;
        case '\\': out += '\\'; break;
        default: return "error: zeb_netDecodeForIni() 2";
        }
    }
    return out;
}

bool zeb_netIniNeedEncode(const std::string& text, bool withEquals) {
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\\' || (withEquals && c == '=')) return true;
    }
    return false;
}

namespace {
// Starts as 0, which unscrambles to -1, so the first id handed out is 0.
std::uint32_t s_requestIdCounter = 0;
}  // namespace

std::string zeb_netGetNextRequestID() {
    const auto current = static_cast<std::int32_t>(zeb_netSwitchInt(s_requestIdCounter, ZebConfig::kNetRequestIdKey, false));
    // Widened to 64 bits so that a counter set to 2147483647 can be incremented without overflow;
    // it then exceeds the limit and becomes 1.
    std::int64_t next = std::int64_t{current} + 1;
    if (next > 1000000000) next = 1;
    zeb_netSetNextRequestID(static_cast<std::uint32_t>(next));
    return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(next)));
}

void zeb_netSetNextRequestID(std::uint32_t value) {
    s_requestIdCounter = zeb_netSwitchInt(value, ZebConfig::kNetRequestIdKey, true);
}

bool __decode_hex(const char* chars, int count, std::uint32_t& out) {
    // Collected in a local so that out changes only on success. "2F" goes from 2 to 2 * 16 + 15 =
    // 47.
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexValue(chars[i]);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    out = value;
    return true;
}
