#include "zeb/platform/ZebText.h"

#include "zeb/platform/ZebCp936.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr wchar_t kQuestion = L'?';

// Looks at eight bytes at a time: their high bits are gathered and tested once at the end.
bool allAscii(const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t high = 0;
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        high |= word;
    }
    for (; left > 0; ++at, --left) high |= static_cast<unsigned char>(*at);
    return (high & 0x8080808080808080u) == 0;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Writes the UTF-8 form of wide[i] (and of wide[i + 1] when the two form a surrogate pair) at out,
// which has room for kMaxUtf8Bytes; returns how many elements it used and adds the bytes written to
// `written`.
constexpr std::size_t kMaxUtf8Bytes = 4;

std::size_t putUtf8(const std::wstring& wide, std::size_t i, char* out, std::size_t& written) {
    const auto unit = static_cast<std::uint32_t>(wide[i]);
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        written += 1;
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xC0 | unit >> 6);
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        written += 2;
        return 1;
    }
    std::uint32_t code = unit;
    std::size_t used = 1;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        const bool pair = unit <= 0xDBFF && i + 1 < wide.size() &&
                          static_cast<std::uint32_t>(wide[i + 1]) >= 0xDC00 &&
                          static_cast<std::uint32_t>(wide[i + 1]) <= 0xDFFF;
        if (!pair) {
            code = 0xFFFD;
        } else {
            code = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[i + 1]) - 0xDC00);
            used = 2;
        }
    } else if (unit > 0x10FFFF) {
        code = 0xFFFD;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        written += 3;
    } else {
        out[0] = static_cast<char>(0xF0 | code >> 18);
        out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[3] = static_cast<char>(0x80 | (code & 0x3F));
        written += 4;
    }
    return used;
}

// A string written through a pointer, with room made ahead in growing steps: a character costs one
// check for room instead of one per byte. finish() cuts the string to what was written.
class GrowingOutput {
public:
    GrowingOutput(std::string& text, std::size_t guess) : text_(text) { text_.resize(guess); }

    // The write position, with room for `bytes` more.
    char* room(std::size_t bytes) {
        if (text_.size() - length_ < bytes) text_.resize(std::max(text_.size() * 2, length_ + bytes));
        return text_.data() + length_;
    }
    std::size_t& length() { return length_; }
    void finish() { text_.resize(length_); }

private:
    std::string& text_;
    std::size_t length_ = 0;
};

ZebTextConverter tileMapConverter = nullptr;

template <typename String>
String replaceAll(const String& text, const String& from, const String& to) {
    if (from.empty()) {
        return text;
    }
    String result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != String::npos; found = text.find(from, start)) {
        result.append(text, start, found - start);
        result.append(to);
        start = found + from.size();
    }
    result.append(text, start, String::npos);
    return result;
}

}  // namespace

// ---- Encodings -------------------------------------------------------------------------------

namespace {

// The block steps below move 16 or 32 bytes or elements at a time as vectors; they assume the
// little-endian order of lanes within a word.
constexpr bool kBlockSteps = std::endian::native == std::endian::little;

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Flags16 = std::int8_t __attribute__((vector_size(16)));  // 0 or -1 per byte
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));
using Units8 = std::uint32_t __attribute__((vector_size(32)));
using Units16 = std::uint32_t __attribute__((vector_size(64)));
static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "wide elements are 32-bit lanes");

// Vectors wider than 16 bytes travel by reference: by value they would need a wider register set.
template <typename Vector>
void loadVector(Vector& vector, const void* from) {
    std::memcpy(&vector, from, sizeof vector);
}

template <typename Vector>
void storeVector(void* to, const Vector& vector) {
    std::memcpy(to, &vector, sizeof vector);
}

// Bit k set where byte k of flags is -1.
std::uint32_t flagBits(Flags16 flags) {
#if defined(__SSE2__)
    // One instruction where the processor has it.
    return static_cast<std::uint32_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(flags)));
#else
    // Elsewhere a multiplication per half gathers the high bits into the top byte: every product
    // bit has a place of its own, so nothing carries.
    std::uint64_t halves[2];
    std::memcpy(halves, &flags, sizeof halves);
    const auto gather = [](std::uint64_t half) {
        return static_cast<std::uint32_t>(((half >> 7 & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
    };
    return gather(halves[0]) | gather(halves[1]) << 8;
#endif
}

// Flags of 16 elements' comparison results, narrowed to one byte each.
std::uint32_t flagBits(const Units16& comparison) { return flagBits(__builtin_convertvector(comparison, Flags16)); }

// Number of clear bits at the bottom of bits, at most limit (the bit at limit stops the count,
// which also spares the count a branch for zero).
unsigned clearPrefix(std::uint32_t bits, unsigned limit) {
    return static_cast<unsigned>(std::countr_zero(bits | 1u << limit));
}

// Decodes the character at in[0] (size bytes left) into *out; returns the bytes it used.
std::size_t decodeGbkChar(const unsigned char* in, std::size_t size, wchar_t* out) {
    const unsigned byte = in[0];
    if (byte < 0x80) {
        *out = static_cast<wchar_t>(byte);
        return 1;
    }
    if (byte == 0x80 || byte == 0xFF || size == 1) {
        *out = byte == 0x80 ? 0x20AC : byte == 0xFF ? 0xF8F5 : kQuestion;
        return 1;
    }
    const unsigned trail = in[1];
    const bool valid = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
    *out = valid ? static_cast<wchar_t>(zeb_cp936DecodeTable[zeb_cp936PairIndex(byte, trail)]) : kQuestion;
    return 2;
}

// Writes the GBK form of element at out[0..1] and returns how many of the two bytes it keeps.
std::size_t encodeGbkUnit(wchar_t element, char* out) {
    const auto unit = static_cast<std::uint32_t>(element);
    const unsigned code = zeb_cp936EncodeTable[unit <= 0xFFFF ? unit : 0];
    // Both bytes are written whatever the length, so a mix of one- and two-byte characters costs
    // no branches: a single byte is the low one, a pair starts with the high one.
    const bool pair = code > 0xFF;
    out[0] = static_cast<char>(code >> (pair ? 8 : 0));
    out[1] = static_cast<char>(code);
    return pair ? 2 : 1;
}

}  // namespace

std::wstring zeb_gbkToWchar(const std::string& gbk) {
    // Sized once to the upper bound (one element per byte) and cut to length at the end.
    std::wstring wide(gbk.size(), L'\0');
    wchar_t* out = wide.data();
    const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t size = gbk.size();
    std::size_t i = 0;
    // Block steps: each takes the run of ASCII bytes at the front of the next 16, then the run of
    // pairs with both bytes in 0x81-0xFE (all of GB2312) at the front of the 16 after it. Each
    // part writes a whole block and advances by the run's length, so the run lengths of mixed
    // text cost no branches; the blocks fit the output since every element takes a byte or two. A
    // step that takes nothing meets rarer bytes, which the per-character decoder handles.
    while (kBlockSteps && i + 32 <= size) {
        // All 32 bytes are classified at once: the pair run's length then follows from the ASCII
        // run's by a shift, not by a second classification where the ASCII run ends.
        Bytes16 head;
        Bytes16 tail;
        loadVector(head, in + i);
        loadVector(tail, in + i + 16);
        const auto outsidePairRange = [](Bytes16 bytes) { return flagBits(bytes - 0x81 > 0xFE - 0x81); };
        const std::uint32_t notPairBytes = outsidePairRange(head) | outsidePairRange(tail) << 16;

        const unsigned ascii = clearPrefix(flagBits(head >= 0x80), 16);
        const Units16 widened = __builtin_convertvector(head, Units16);
        storeVector(out, widened);
        i += ascii;
        out += ascii;

        const unsigned pairs = clearPrefix(notPairBytes >> ascii, 16) / 2;
        // Table indexes of eight pairs side by side, one 16-bit lane each (lead byte low). Past
        // the run the bytes are anything: the index is clamped into the table, and those elements
        // are overwritten later.
        Lanes8 pairBytes;
        loadVector(pairBytes, in + i);
        const Lanes8 index = (pairBytes & 0xFF) * 190 + (pairBytes >> 8) - (0x81 * 190 + 0x41);
        const Lanes8 inTable = index < 126 * 190;
        const Lanes8 clamped = (index & inTable) | (126 * 190 - 1 & ~inTable);
        Lanes8 units;
        for (unsigned k = 0; k < 8; ++k) {
            units[k] = zeb_cp936DecodeTable[clamped[k]];
        }
        const Units8 widenedUnits = __builtin_convertvector(units, Units8);
        storeVector(out, widenedUnits);
        i += 2 * pairs;
        out += pairs;

        if (ascii + pairs == 0) {
            // Text outside both runs (other pairs, 0x80, 0xFF) tends to come in runs of its own:
            // a few characters one by one keep the block step's cost off each of them. They use
            // at most the 32 bytes the step has.
            for (unsigned k = 0; k < 16; ++k) {
                i += decodeGbkChar(in + i, size - i, out++);
            }
        }
    }
    while (i < size) {
        i += decodeGbkChar(in + i, size - i, out++);
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    return wide;
}

std::string zeb_wcharToGbk(const std::wstring& wide) {
    // Sized once to the upper bound (two bytes per element) and cut to length at the end.
    std::string gbk(wide.size() * 2, '\0');
    char* out = gbk.data();
    const wchar_t* in = wide.data();
    const std::size_t size = wide.size();
    std::size_t i = 0;
    // Block steps, as in the decoder: the run of ASCII elements at the front of the next 16 is
    // narrowed and stored as one vector, then the run of unified ideographs (pairs, every one) at
    // the front of the 8 after it goes through the table into 16 bytes. Each part writes a whole
    // block and advances by the run's length; out stays at most 2 * i, so the blocks fit.
    while (kBlockSteps && i + 32 <= size) {
        Units16 head;
        Units16 tail;
        loadVector(head, in + i);
        loadVector(tail, in + i + 16);
        const auto notIdeograph = [](const Units16& units) {
            const Units16 offsets = units - zeb_cp936IdeographFirst;
            return flagBits(offsets > zeb_cp936IdeographLast - zeb_cp936IdeographFirst);
        };
        const std::uint32_t notIdeographs = notIdeograph(head) | notIdeograph(tail) << 16;

        // U+0000 counts as no ASCII here: it has no mapping.
        const Units16 belowOne = head - 1;
        const unsigned ascii = clearPrefix(flagBits(belowOne >= 0x7F), 16);
        storeVector(out, __builtin_convertvector(head, Bytes16));
        i += ascii;
        out += ascii;

        const unsigned pairs = clearPrefix(notIdeographs >> ascii, 8);
        // Past the run the index is cut into the table; those bytes are overwritten later.
        Units8 units;
        loadVector(units, in + i);
        Lanes8 codes;
        for (unsigned k = 0; k < 8; ++k) {
            codes[k] = zeb_cp936EncodeTable[units[k] & 0xFFFF];
        }
        storeVector(out, static_cast<Lanes8>(codes >> 8 | codes << 8));  // lead byte first
        i += pairs;
        out += 2 * pairs;

        if (ascii + pairs == 0) {
            // Other elements (punctuation, other scripts) tend to come in runs of their own: a few
            // of them one by one keep the block step's cost off each of them.
            for (unsigned k = 0; k < 16; ++k) {
                out += encodeGbkUnit(in[i++], out);
            }
        }
    }
    for (; i < size; ++i) {
        out += encodeGbkUnit(in[i], out);
    }
    gbk.resize(static_cast<std::size_t>(out - gbk.data()));
    return gbk;
}

std::wstring zeb_utf8ToWchar(const std::string& utf8) {
    // Sized once to the upper bound (one element per byte) and cut to length at the end.
    std::wstring wide(utf8.size(), L'\0');
    wchar_t* out = wide.data();
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned lead = in[i];
        const auto at = [&](std::size_t k) -> unsigned { return i + k < size ? in[i + k] : 0u; };
        if (lead < 0x80) {
            *out++ = static_cast<wchar_t>(lead);
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF && isContinuation(static_cast<unsigned char>(at(1)))) {
            *out++ = static_cast<wchar_t>((lead & 0x1F) << 6 | (at(1) & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && isContinuation(static_cast<unsigned char>(at(1))) &&
                   !(lead == 0xE0 && at(1) < 0xA0)) {
            if (!isContinuation(static_cast<unsigned char>(at(2)))) {
                *out++ = kQuestion;
                i += 2;
                continue;
            }
            const unsigned code = (lead & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
            *out++ = code >= 0xD800 && code <= 0xDFFF ? kQuestion : static_cast<wchar_t>(code);
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && isContinuation(static_cast<unsigned char>(at(1))) &&
                   isContinuation(static_cast<unsigned char>(at(2))) &&
                   isContinuation(static_cast<unsigned char>(at(3))) && !(lead == 0xF0 && at(1) < 0x90) &&
                   !(lead == 0xF4 && at(1) > 0x8F)) {
            const unsigned code =
                ((lead & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F)) - 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (code >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
            i += 4;
        } else {
            // A stray continuation byte, an invalid lead or a lead without its continuation.
            *out++ = kQuestion;
            ++i;
        }
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    return wide;
}

std::string zeb_wcharToUtf8(const std::wstring& wide) {
    std::string utf8;
    GrowingOutput out(utf8, wide.size() * 3);
    for (std::size_t i = 0; i < wide.size();) {
        i += putUtf8(wide, i, out.room(kMaxUtf8Bytes), out.length());
    }
    out.finish();
    return utf8;
}

std::string zeb_utf8ToGbk(const std::string& utf8) {
    return allAscii(utf8) ? utf8 : zeb_wcharToGbk(zeb_utf8ToWchar(utf8));
}

std::string zeb_gbkToUtf8(const std::string& gbk) {
    return allAscii(gbk) ? gbk : zeb_wcharToUtf8(zeb_gbkToWchar(gbk));
}

namespace {

// The characters a URL form keeps as they are: letters, digits and $-._!'()*.
struct UrlPlainTable {
    bool plain[128];
    constexpr UrlPlainTable() : plain() {
        for (int c = 0; c < 128; ++c) {
            plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }
        for (const char c : std::string_view("$-._!'()*")) plain[static_cast<unsigned char>(c)] = true;
    }
};
constexpr UrlPlainTable kUrlPlain;

}  // namespace

std::string zeb_wcharToUrl(const std::wstring& wide) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    GrowingOutput out(url, wide.size() * 3);
    char bytes[kMaxUtf8Bytes];
    for (std::size_t i = 0; i < wide.size();) {
        const auto unit = static_cast<std::uint32_t>(wide[i]);
        char* at = out.room(3 * kMaxUtf8Bytes);
        if (unit < 0x80 && kUrlPlain.plain[unit]) {
            *at = static_cast<char>(unit);
            ++out.length();
            ++i;
            continue;
        }
        std::size_t count = 0;
        i += putUtf8(wide, i, bytes, count);
        for (std::size_t k = 0; k < count; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            at[3 * k] = '%';
            at[3 * k + 1] = kHex[byte >> 4];
            at[3 * k + 2] = kHex[byte & 0x0F];
        }
        out.length() += 3 * count;
    }
    out.finish();
    return url;
}

std::string zeb_gbkToUrl(const std::string& gbk) { return zeb_wcharToUrl(zeb_gbkToWchar(gbk)); }

bool zeb_isAscii(const char* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) > 0x7F) {
            return false;
        }
    }
    return true;
}

bool zeb_isAscii(const std::string& text) { return zeb_isAscii(text.c_str()); }

void zeb_setUTF82GBKFunction(ZebTextConverter converter) { tileMapConverter = converter; }

ZebTextConverter zeb_getUTF82GBKFunction() { return tileMapConverter; }

// ---- String utilities ------------------------------------------------------------------------

std::string zeb_stringTrim(const std::string& text) {
    static constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string zeb_stringToLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::vector<std::string> zeb_stringSplit(const std::string& text, const std::string& separator) {
    if (separator.empty() || text.find(separator) == std::string::npos) {
        return {text};
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string::npos;
         found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::string zeb_stringReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    return replaceAll(text, from, to);
}

std::wstring zeb_stringReplaceAllW(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    return replaceAll(text, from, to);
}

std::wstring zeb_stringReplaceAllWA(const std::wstring& text, const std::string& fromGbk,
                                    const std::string& toGbk) {
    return replaceAll(text, zeb_gbkToWchar(fromGbk), zeb_gbkToWchar(toGbk));
}

std::string zeb_toString(const std::vector<std::string>& items) {
    std::string text = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += items[i];
    }
    text += '}';
    return text;
}

// ---- Formatting ------------------------------------------------------------------------------

std::string zeb_vformat(const char* format, va_list arguments) {
    if (format == nullptr) {
        return {};
    }
    char buffer[4096];
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0) {
        return {};
    }
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof buffer - 1));
}

std::string zeb_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = zeb_vformat(format, arguments);
    va_end(arguments);
    return text;
}

int zeb_snprintf(char* buffer, std::size_t size, const char* format, ...) {
    if (format == nullptr) {
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return written;
}
