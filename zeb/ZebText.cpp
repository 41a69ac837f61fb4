/*
 * Converts text between GBK, wide strings, UTF-8 and percent-encoded URLs, and adds small string
 * and printf-style helpers. Wide strings are the hub: zeb_utf8ToGbk and zeb_gbkToUtf8 decode to
 * wide and then encode, with a shortcut for pure ASCII input. Malformed or unmappable input does
 * not stop a conversion; a replacement, '?' or U+FFFD, takes its place. The one piece of mutable
 * shared state is the converter pointer, which is stored and handed back without a lock.
 */
#include "zeb/ZebText.h"

#include "zeb/ZebCp936.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

constexpr wchar_t kQuestion = L'?';

// Guards the shortcuts in zeb_utf8ToGbk and zeb_gbkToUtf8: bytes below 0x80 mean the same in both
// encodings, so such text can be returned as it is. Empty text counts as ASCII.
bool allAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Continuation bytes have the bit form 10xxxxxx, 0x80 to 0xBF. Zero fails the test, which
// zeb_utf8ToWchar relies on at the end of its input.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Appends the UTF-8 form of wide[i] (and of wide[i + 1] when the two form a surrogate pair) and
// returns how many elements it used.
std::size_t appendUtf8(const std::wstring& wide, std::size_t i, std::string& out) {
    const auto unit = static_cast<std::uint32_t>(wide[i]);
    const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (unit < 0x80) {
        put(unit);
        return 1;
    }
    if (unit < 0x800) {
        put(0xC0 | unit >> 6);
        put(0x80 | (unit & 0x3F));
        return 1;
    }
    std::uint32_t code = unit;
    std::size_t used = 1;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        // The size check comes before wide[i + 1] is read. A low surrogate in first place, or a
        // high one without a low one after it, is not a pair and becomes U+FFFD; only that one
        // element is used, so the next is encoded on its own.
        const bool pair = unit <= 0xDBFF && i + 1 < wide.size() &&
                          static_cast<std::uint32_t>(wide[i + 1]) >= 0xDC00 &&
                          static_cast<std::uint32_t>(wide[i + 1]) <= 0xDFFF;
        if (!pair) {
            code = 0xFFFD;
        } else {
            // Each half carries 10 bits. For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600.
            code = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[i + 1]) - 0xDC00);
            used = 2;
        }
    } else if (unit > 0x10FFFF) {
        // Can happen only where wchar_t is wider than 16 bits; there a single element may also
        // hold a valid code point above 0xFFFF, which takes the four-byte form below.
        code = 0xFFFD;
    }
    if (code < 0x10000) {
        // U+4E2D gives 0xE4 0xB8 0xAD: the top 4 bits, then two groups of 6.
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
    return used;
}

// Null until zeb_setUTF82GBKFunction is called, so a caller of the getter must be ready for null.
ZebTextConverter tileMapConverter = nullptr;

// Works from left to right in one pass and does not look again at inserted text, so replacing "a"
// with "aa" ends. Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
template <typename String>
String replaceAll(const String& text, const String& from, const String& to) {
    // An empty pattern matches at every position without moving start forward, so the loop below
    // would not end.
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

std::wstring zeb_gbkToWchar(const std::string& gbk) {
    // No input byte gives more than one element, so the input size is enough room; the resize at
    // the end cuts off what was not used.
    std::wstring wide(gbk.size(), L'\0');
    wchar_t* out = wide.data();
    const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t size = gbk.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned byte = in[i];
        if (byte < 0x80) {
            *out++ = static_cast<wchar_t>(byte);
            ++i;
        } else if (byte == 0x80) {
            *out++ = 0x20AC;
            ++i;
        } else if (byte == 0xFF) {
            *out++ = 0xF8F5;
            ++i;
        } else if (i + 1 == size) {
            *out++ = kQuestion;
            ++i;
        } else {
            // The lead is now 0x81 to 0xFE, as zeb_cp936PairIndex requires. Both bytes are used up
            // even when the trail is invalid, so 0x81 0x31 gives a single '?' and the "1" is lost.
            const unsigned trail = in[i + 1];
            wchar_t unit = kQuestion;
            // Keeps the table index in range and skips 0x7F, which has no slot. The pair 0xB0 0xA1
            // passes and gives index 47 * 190 + 96 = 9026.
            if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                const std::uint16_t mapped = zeb_cp936DecodeTable[zeb_cp936PairIndex(byte, trail)];
                if (mapped != 0) {
                    unit = static_cast<wchar_t>(mapped);
                }
            }
            *out++ = unit;
            i += 2;
        }
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    return wide;
}

std::string zeb_wcharToGbk(const std::wstring& wide) {
    // Every element writes two bytes and keeps one or both, without branching on the text.
    std::string gbk(wide.size() * 2, '\0');
    char* out = gbk.data();
    for (const wchar_t element : wide) {
        const auto unit = static_cast<std::uint32_t>(element);
        // Units beyond the table share the entry of U+0000, which holds '?'. For the same reason a
        // zero element in the text also comes out as '?'.
        const unsigned mapped = zeb_cp936EncodeTable[unit <= 0xFFFF ? unit : 0];
        const unsigned code = mapped != 0 ? mapped : '?';
        const bool single = code <= 0x80 || code == 0xFF;
        out[0] = static_cast<char>(single ? code : code >> 8);
        // Written even for a one-byte code. In that case out moves by one only, so the next
        // element overwrites this byte, or the final resize drops it.
        out[1] = static_cast<char>(code & 0xFF);
        out += single ? 1 : 2;
    }
    gbk.resize(static_cast<std::size_t>(out - gbk.data()));
    return gbk;
}

std::wstring zeb_utf8ToWchar(const std::string& utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned lead = in[i];
        // Reads past the end give 0, which is not a continuation byte, so a sequence cut off by
        // the end of the text is treated like any other malformed one.
        const auto at = [&](std::size_t k) -> unsigned { return i + k < size ? in[i + k] : 0u; };
        if (lead < 0x80) {
            wide.push_back(static_cast<wchar_t>(lead));
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF && isContinuation(static_cast<unsigned char>(at(1)))) {
            wide.push_back(static_cast<wchar_t>((lead & 0x1F) << 6 | (at(1) & 0x3F)));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && isContinuation(static_cast<unsigned char>(at(1))) &&
                   !(lead == 0xE0 && at(1) < 0xA0)) {
            // A good second byte with a bad third uses up two bytes for one '?', and decoding goes
            // on at the third: 0xE4 0xB8 0x41 gives "?A". Other malformed input moves on by one
            // byte.
            if (!isContinuation(static_cast<unsigned char>(at(2)))) {
                wide.push_back(kQuestion);
                i += 2;
                continue;
            }
            const unsigned code = (lead & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
            // Surrogates are not valid in UTF-8. 0xED 0xA0 0x80 would decode to 0xD800, so all
            // three bytes become one '?'.
            wide.push_back(code >= 0xD800 && code <= 0xDFFF ? kQuestion : static_cast<wchar_t>(code));
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && isContinuation(static_cast<unsigned char>(at(1))) &&
                   isContinuation(static_cast<unsigned char>(at(2))) &&
                   isContinuation(static_cast<unsigned char>(at(3))) && !(lead == 0xF0 && at(1) < 0x90) &&
                   !(lead == 0xF4 && at(1) > 0x8F)) {
            // The conditions above shut out overlong forms (0xF0 with a second byte below 0x90)
            // and values over U+10FFFF (0xF4 with one above 0x8F), so after the subtraction the
            // code fits in 20 bits.
            const unsigned code =
                ((lead & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F)) - 0x10000;
            // Writes a surrogate pair whatever the width of wchar_t; appendUtf8 joins it again.
            // U+1F600 leaves 0xF600 here, giving 0xD83D and 0xDE00.
            wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
            i += 4;
        } else {
            // A stray continuation byte, an invalid lead or a lead without its continuation.
            wide.push_back(kQuestion);
            ++i;
        }
    }
    return wide;
}

std::string zeb_wcharToUtf8(const std::wstring& wide) {
    std::string utf8;
    // Three bytes per element cover all of U+0000 to U+FFFF, and a surrogate pair needs four for
    // its two elements.
    utf8.reserve(wide.size() * 3);
    for (std::size_t i = 0; i < wide.size();) {
        i += appendUtf8(wide, i, utf8);
    }
    return utf8;
}

std::string zeb_utf8ToGbk(const std::string& utf8) {
    return allAscii(utf8) ? utf8 : zeb_wcharToGbk(zeb_utf8ToWchar(utf8));
}

std::string zeb_gbkToUtf8(const std::string& gbk) {
    return allAscii(gbk) ? gbk : zeb_wcharToUtf8(zeb_gbkToWchar(gbk));
}

// Encodes one URL component, not a whole URL: "/" becomes %2F, and "%" becomes %25, so text that
// is already encoded gets encoded twice. Other characters go out as their UTF-8 bytes, U+4E2D as
// %E4%B8%AD.
std::string zeb_wcharToUrl(const std::wstring& wide) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    url.reserve(wide.size());
    std::string bytes;
    for (std::size_t i = 0; i < wide.size();) {
        const auto unit = static_cast<std::uint32_t>(wide[i]);
        // The test for unit < 0x80 must come before the cast to char. Without it U+0124 would be
        // cut to 0x24 and pass as "$".
        const bool plain = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
                           (unit >= '0' && unit <= '9') ||
                           (unit < 0x80 && std::string_view("$-._!'()*").find(static_cast<char>(unit)) !=
                                               std::string_view::npos);
        if (plain) {
            url.push_back(static_cast<char>(unit));
            ++i;
            continue;
        }
        bytes.clear();
        i += appendUtf8(wide, i, bytes);
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0x0F]);
        }
    }
    return url;
}

// The escaped bytes are the UTF-8 form of the text, not its GBK bytes.
std::string zeb_gbkToUrl(const std::string& gbk) { return zeb_wcharToUrl(zeb_gbkToWchar(gbk)); }

// Null and empty text both count as ASCII.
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

// Goes through c_str(), so the check ends at the first zero byte in the string, unlike allAscii,
// which looks at the full size.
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
        // std::tolower is defined only for unsigned char values and EOF, so a negative char must
        // be cast first. The result follows the current C locale.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// Empty pieces at the start and in the middle are kept, but one at the end is dropped: ",a,,b,"
// gives "", "a", "" and "b". With an empty separator, or one that does not occur, the whole text
// is the only piece, so the result has at least one element.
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

// Takes the pattern and its replacement in GBK and decodes both first, so matching is done on
// whole wide elements and not on bytes.
std::wstring zeb_stringReplaceAllWA(const std::wstring& text, const std::string& fromGbk,
                                    const std::string& toGbk) {
    return replaceAll(text, zeb_gbkToWchar(fromGbk), zeb_gbkToWchar(toGbk));
}

// Items are joined without quoting or escaping, so {"a,b"} and {"a", "b"} both print as {a,b}. An
// empty list prints as {}.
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
    // vsnprintf returns the full length the text would have had, not what it stored. For a
    // 5000-byte result the minimum picks 4095, the bytes really in the buffer before the
    // terminating zero.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof buffer - 1));
}

std::string zeb_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = zeb_vformat(format, arguments);
    va_end(arguments);
    return text;
}

// Returns what vsnprintf returns, so the result can reach or exceed size: 12 characters into a
// buffer of 8 store 7 and a zero, and return 12. A negative result means formatting failed. A null
// format gives an empty string and 0.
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
