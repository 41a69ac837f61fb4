/*
 * Pins the conversions between GBK, UTF-8 and wide strings, the URL form, the string helpers and
 * the bounded formatter by comparing literal input with literal output. Where a test walks a
 * table, a failing row is reported with a label and the remaining rows still run. The two builders
 * at the top spell text out as numbers, so malformed sequences can be written and do not depend on
 * how a source literal is encoded. The converter hook is the one piece of state that outlives a
 * call, and its test puts it back to null.
 */
#include "zeb/platform/ZebText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A wide string from UTF-16 code units.
std::wstring units(std::initializer_list<unsigned> values) {
    std::wstring wide;
    for (const unsigned value : values) {
        // One value gives one element. The rows below that hold 0x1F600 or 0x110000 in a single
        // element need a wchar_t wider than 16 bits, since a narrower one would cut the value
        // here.
        wide.push_back(static_cast<wchar_t>(value));
    }
    return wide;
}

// Takes unsigned values because 0xD6 written straight into a braced std::string is a narrowing
// error where char is signed.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string text;
    for (const unsigned value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

struct GbkDecodeCase {
    const char* name;
    std::string gbk;
    std::wstring wide;
};

TEST(ZebText, GbkDecodesByTheCp936Rules) {
    // A lead byte consumes the byte after it even when the two form no character: D6 7F 'A' gives
    // "?A", with no trace of the 7F. 80 and FF are characters of their own when they stand first,
    // but FF after a lead is swallowed. A lead with nothing after it still gives its question
    // mark.
    const std::vector<GbkDecodeCase> cases = {
        {"ascii", "Az09 ~", L"Az09 ~"},
        {"zhong", bytes({0xD6, 0xD0}), units({0x4E2D})},
        {"euro byte", bytes({0x80}), units({0x20AC})},
        {"byte FF", bytes({0xFF}), units({0xF8F5})},
        {"lead then 7F eats both", bytes({0xD6, 0x7F, 'A'}), L"?A"},
        {"lead then ascii eats both", bytes({0x81, 0x30, 'B'}), L"?B"},
        {"lead then FF eats both", bytes({0x81, 0xFF}), L"?"},
        {"lead at the end", bytes({'x', 0xD6}), L"x?"},
        {"user-defined area", bytes({0xAA, 0xA1}), units({0xE000})},
        {"embedded zero", std::string("a\0b", 3), units({'a', 0, 'b'})},
        {"mixed", bytes({'[', 0xD6, 0xD0, 0x80, 0xCE, 0xC4, ']'}), units({'[', 0x4E2D, 0x20AC, 0x6587, ']'})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_gbkToWchar(c.gbk), c.wide) << c.name;
    }
}

struct GbkEncodeCase {
    const char* name;
    std::wstring wide;
    // The UTF-8 encoding test reuses this struct, and there the field holds UTF-8 bytes.
    std::string gbk;
};

TEST(ZebText, GbkEncodesThroughTheCp936TableWithBestFit) {
    // Encoding is not the inverse of decoding: a zero element becomes "?", although the decoder
    // keeps a zero byte. Question marks are counted per element, so a surrogate pair gives two and
    // the same code point in one element gives one. U+00B2 has no byte form of its own here and
    // falls back to the digit 2.
    const std::vector<GbkEncodeCase> cases = {
        {"zhong", units({0x4E2D}), bytes({0xD6, 0xD0})},
        {"euro", units({0x20AC}), bytes({0x80})},
        {"F8F5", units({0xF8F5}), bytes({0xFF})},
        {"superscript two best fit", units({0x00B2}), "2"},
        {"zero has no mapping", units({0}), "?"},
        {"surrogates have no mapping", units({0xD83D, 0xDE00}), "??"},
        {"beyond U+FFFF", units({0x1F600}), "?"},
        {"private use area", units({0xE000}), bytes({0xAA, 0xA1})},
        {"ascii", L"Hello, 1!", "Hello, 1!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_wcharToGbk(c.wide), c.gbk) << c.name;
    }
}

struct Utf8DecodeCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(ZebText, Utf8DecodesAndGivesOneQuestionMarkPerBadStart) {
    // The number of question marks depends on where a sequence breaks. E4 B8 'A' gives one for
    // both bytes and leaves the A alone, and an encoded surrogate gives one for its three bytes. A
    // truncated F0 9F 98 gives three, and overlong forms or values beyond U+10FFFF give one per
    // byte.
    const std::vector<Utf8DecodeCase> cases = {
        {"ascii and zero", std::string("a\0", 2), units({'a', 0})},
        {"two bytes", bytes({0xC3, 0xA9}), units({0xE9})},
        {"three bytes", bytes({0xE4, 0xB8, 0xAD}), units({0x4E2D})},
        {"largest three-byte", bytes({0xEF, 0xBF, 0xBF}), units({0xFFFF})},
        {"four bytes become a surrogate pair", bytes({0xF0, 0x9F, 0x98, 0x80}), units({0xD83D, 0xDE00})},
        {"U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), units({0xDBFF, 0xDFFF})},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80, 'z'}), L"?z"},
        {"third byte invalid: one ? for two bytes", bytes({0xE4, 0xB8, 'A'}), L"?A"},
        {"lead without continuation", bytes({0xC3, 'A'}), L"?A"},
        {"lead at the end", bytes({'A', 0xE4}), L"A?"},
        {"stray continuations", bytes({0x80, 0xBF}), L"??"},
        {"F8 to FF", bytes({0xF8, 0xFC, 0xFE, 0xFF}), L"????"},
        {"overlong two-byte slash", bytes({0xC0, 0xAF}), L"??"},
        {"overlong three-byte", bytes({0xE0, 0x80, 0xAF}), L"???"},
        {"overlong four-byte", bytes({0xF0, 0x8F, 0xBF, 0xBF}), L"????"},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), L"????"},
        {"truncated four-byte", bytes({0xF0, 0x9F, 0x98}), L"???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_utf8ToWchar(c.utf8), c.wide) << c.name;
    }
}

TEST(ZebText, Utf8EncodesPairsAndReplacesLoneSurrogates) {
    // The rows sit on both sides of each length change: 7F and 80, 7FF and 800, FFFF and the first
    // pair. D83D DE00 combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without
    // its partner, or in the wrong order, becomes U+FFFD (EF BF BD) rather than "?", and the
    // element after it is still encoded by itself.
    const std::vector<GbkEncodeCase> cases = {
        {"zero is one byte", units({0}), std::string("\0", 1)},
        {"7F", units({0x7F}), bytes({0x7F})},
        {"80", units({0x80}), bytes({0xC2, 0x80})},
        {"7FF", units({0x7FF}), bytes({0xDF, 0xBF})},
        {"800", units({0x800}), bytes({0xE0, 0xA0, 0x80})},
        {"zhong", units({0x4E2D}), bytes({0xE4, 0xB8, 0xAD})},
        {"FFFF", units({0xFFFF}), bytes({0xEF, 0xBF, 0xBF})},
        {"pair", units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone low", units({0xDE00}), bytes({0xEF, 0xBF, 0xBD})},
        {"lone high at end", units({'a', 0xD83D}), bytes({'a', 0xEF, 0xBF, 0xBD})},
        {"high then ascii", units({0xD83D, 'b'}), bytes({0xEF, 0xBF, 0xBD, 'b'})},
        {"low then high", units({0xDE00, 0xD83D}), bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
        {"code point element", units({0x1F600}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"beyond Unicode", units({0x110000}), bytes({0xEF, 0xBF, 0xBD})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_wcharToUtf8(c.wide), c.gbk) << c.name;
    }
}

TEST(ZebText, NarrowConversionsCopyAsciiAndConvertTheRest) {
    const std::string gbk = bytes({0xD6, 0xD0, 0xCE, 0xC4, 'A'});
    const std::string utf8 = "中文A";
    EXPECT_EQ(zeb_gbkToUtf8(gbk), utf8);
    EXPECT_EQ(zeb_utf8ToGbk(utf8), gbk);
    // The explicit length keeps the zero byte and the four letters behind it. These conversions
    // copy that zero through, whereas zeb_wcharToGbk turns a zero element into "?", so routing
    // ASCII through the wide form would change this text.
    const std::string ascii("plain\0text", 10);
    EXPECT_EQ(zeb_gbkToUtf8(ascii), ascii);
    EXPECT_EQ(zeb_utf8ToGbk(ascii), ascii);
    // A zero byte does not stop the conversion of the bytes after it.
    EXPECT_EQ(zeb_gbkToUtf8(std::string("a\0", 2) + gbk), std::string("a\0", 2) + utf8);
    // One GBK character anywhere in a longer text, at the start and end of every eight-byte step
    // and in the bytes after the last one, is converted; the ASCII around it is kept.
    const std::string ascii19(19, 'x');
    // Nineteen bytes are two steps of eight and three left over. At 7 the pair D6 D0 lies across
    // the first step boundary, and the inclusive bound also tries the position after the last x.
    for (std::size_t at = 0; at <= ascii19.size(); ++at) {
        const std::string text = ascii19.substr(0, at) + gbk + ascii19.substr(at);
        EXPECT_EQ(zeb_gbkToUtf8(text), ascii19.substr(0, at) + utf8 + ascii19.substr(at)) << at;
        EXPECT_EQ(zeb_utf8ToGbk(ascii19.substr(0, at) + utf8 + ascii19.substr(at)), text) << at;
    }
}

// Wide text is turned into UTF-8 first and then escaped byte by byte with upper-case hex, so a
// lone surrogate appears as the escaped U+FFFD. A space becomes %20 and not a plus sign, and the
// tilde is escaped too.
TEST(ZebText, UrlFormKeepsTheSafeSetAndPercentEncodesUtf8) {
    EXPECT_EQ(zeb_wcharToUrl(units({0x4E2D})), "%E4%B8%AD");
    EXPECT_EQ(zeb_wcharToUrl(L" "), "%20");
    EXPECT_EQ(zeb_wcharToUrl(L"azAZ09$-._!'()*"), "azAZ09$-._!'()*");
    EXPECT_EQ(zeb_wcharToUrl(L"a=b&c/d?e+f%~"), "a%3Db%26c%2Fd%3Fe%2Bf%25%7E");
    EXPECT_EQ(zeb_wcharToUrl(units({0xE9, 0})), "%C3%A9%00");
    EXPECT_EQ(zeb_wcharToUrl(units({0xD83D, 0xDE00})), "%F0%9F%98%80");
    EXPECT_EQ(zeb_wcharToUrl(units({0xDE00})), "%EF%BF%BD");
    EXPECT_EQ(zeb_gbkToUrl(bytes({'k', 0xD6, 0xD0, ' '})), "k%E4%B8%AD%20");
}

// Long texts of one kind of character, the widest kinds included, and a mix of all of them:
// each converts as its pieces do, however far the result outgrows its first guess.
TEST(ZebText, LongTextsConvertPieceByPiece) {
    // One text in its matching forms. The decoded form differs from the wide one just for 0x1F600
    // held in a single element, which comes back as a surrogate pair.
    struct Piece {
        std::wstring wide;
        std::string utf8;
        std::string url;
        std::wstring decoded;  // what the UTF-8 form decodes to
    };
    const std::wstring pair = units({0xD83D, 0xDE00});
    const std::vector<Piece> pieces = {
        {L"a", "a", "a", L"a"},
        {L" ", " ", "%20", L" "},
        {units({0xE9}), bytes({0xC3, 0xA9}), "%C3%A9", units({0xE9})},
        {units({0x4E2D}), bytes({0xE4, 0xB8, 0xAD}), "%E4%B8%AD", units({0x4E2D})},
        {pair, bytes({0xF0, 0x9F, 0x98, 0x80}), "%F0%9F%98%80", pair},
        {units({0x1F600}), bytes({0xF0, 0x9F, 0x98, 0x80}), "%F0%9F%98%80", pair},
    };
    Piece mix;
    for (const Piece& piece : pieces) {
        mix.wide += piece.wide;
        mix.utf8 += piece.utf8;
        mix.url += piece.url;
        mix.decoded += piece.decoded;
    }
    std::vector<Piece> kinds = pieces;
    kinds.push_back(mix);
    for (const Piece& kind : kinds) {
        Piece text;
        // Repetition makes the output far longer than the input: 3000 mixes are 21000 wide
        // elements, but 45000 UTF-8 bytes and 129000 URL characters. A buffer sized by the element
        // count has to grow without losing or repeating anything.
        for (int i = 0; i < 3000; ++i) {
            text.wide += kind.wide;
            text.utf8 += kind.utf8;
            text.url += kind.url;
            text.decoded += kind.decoded;
        }
        EXPECT_EQ(zeb_wcharToUtf8(text.wide), text.utf8) << kind.url;
        EXPECT_EQ(zeb_wcharToUrl(text.wide), text.url) << kind.url;
        EXPECT_EQ(zeb_utf8ToWchar(text.utf8), text.decoded) << kind.url;
    }
}

TEST(ZebText, IsAsciiLooksUpToTheFirstZeroByte) {
    // 7F still counts as ASCII and 80 does not. The D6 behind the zero byte goes unseen, so a true
    // result says nothing about the rest of a string with embedded zeros.
    EXPECT_TRUE(zeb_isAscii(""));
    EXPECT_TRUE(zeb_isAscii("abc\x7F"));
    EXPECT_FALSE(zeb_isAscii(bytes({'a', 0x80})));
    EXPECT_TRUE(zeb_isAscii(std::string("a\0\xD6", 3)));
    EXPECT_TRUE(zeb_isAscii(static_cast<const char*>(nullptr)));
}

TEST(ZebText, TileMapConverterIsInstalledAndCleared) {
    EXPECT_EQ(zeb_getUTF82GBKFunction(), nullptr);
    zeb_setUTF82GBKFunction(&zeb_utf8ToGbk);
    // Fatal on purpose, because the next line calls through the pointer.
    ASSERT_EQ(zeb_getUTF82GBKFunction(), &zeb_utf8ToGbk);
    EXPECT_EQ(zeb_getUTF82GBKFunction()("中"), bytes({0xD6, 0xD0}));
    // The hook is process-wide, and this test itself expects to find it null at the start, so
    // leaving it set would break a repeated run.
    zeb_setUTF82GBKFunction(nullptr);
    EXPECT_EQ(zeb_getUTF82GBKFunction(), nullptr);
}

TEST(ZebText, TrimAndLower) {
    EXPECT_EQ(zeb_stringTrim(" \t\r\n a b \n\t "), "a b");
    EXPECT_EQ(zeb_stringTrim(" \t\r\n"), "");
    EXPECT_EQ(zeb_stringTrim(""), "");
    // Vertical tab and form feed are kept: the trimmed set is narrower than what isspace accepts.
    EXPECT_EQ(zeb_stringTrim("\vx\f"), "\vx\f");
    EXPECT_EQ(zeb_stringToLower("MiXeD 123 ABC"), "mixed 123 abc");
    EXPECT_EQ(zeb_stringToLower(bytes({0xD6, 0xD0, 'Q'})), bytes({0xD6, 0xD0, 'q'}));
}

struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

TEST(ZebText, SplitKeepsInnerEmptyPiecesAndDropsAnEmptyLastOne) {
    // An empty piece is dropped just at the very end, so "," gives one empty piece, the one before
    // the comma. Empty text also gives one empty piece, not an empty list. Matching goes from the
    // left: "a:::b" uses the first two colons and leaves ":b". An empty separator returns the text
    // whole.
    const std::vector<SplitCase> cases = {
        {"a,,b,", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {",", ",", {""}},
        {"a,b,c", ",", {"a", "b", "c"}},
        {"k::v::", "::", {"k", "v"}},
        {"a:::b", "::", {"a", ":b"}},
        {"no separator", "", {"no separator"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_stringSplit(c.text, c.separator), c.pieces) << '"' << c.text << "\" at \"" << c.separator << '"';
    }
}

struct ReplaceCase {
    std::string text;
    std::string from;
    std::string to;
    std::string result;
};

TEST(ZebText, ReplaceAllNeverRescansInsertedText) {
    // The search resumes after the inserted text. With "a" replaced by "aa", rescanning would find
    // a new match each time and never end. Matches do not overlap, so "aaaa" holds two of "aa",
    // and an empty search string changes nothing.
    const std::vector<ReplaceCase> cases = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"xyz", "q", "r", "xyz"},
        {"aaaa", "aa", "b", "bb"},
        {"a.b.c", ".", "::", "a::b::c"},
        {"", "a", "b", ""},
        {"keep", "", "x", "keep"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeb_stringReplaceAll(c.text, c.from, c.to), c.result) << c.text << " " << c.from;
    }
    EXPECT_EQ(zeb_stringReplaceAllW(L"aaa", L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(zeb_stringReplaceAllW(L"ab", L"", L"x"), L"ab");
    // GBK search and replacement on a wide text.
    EXPECT_EQ(zeb_stringReplaceAllWA(units({'<', 0x4E2D, '>', 0x4E2D}), bytes({0xD6, 0xD0}), bytes({0xCE, 0xC4})),
              units({'<', 0x6587, '>', 0x6587}));
}

TEST(ZebText, ToStringBracesAndCommas) {
    EXPECT_EQ(zeb_toString({}), "{}");
    EXPECT_EQ(zeb_toString({"a"}), "{a}");
    // An empty element still gets its comma, so the number of elements stays readable.
    EXPECT_EQ(zeb_toString({"a", "", "b"}), "{a,,b}");
}

TEST(ZebText, FormatCutsAt4095Characters) {
    EXPECT_EQ(zeb_format("%d-%s-%.2f", 42, "x", 1.5), "42-x-1.50");
    const std::string long5000(5000, 'q');
    const std::string formatted = zeb_format("%s", long5000.c_str());
    // The tail is dropped without any sign to the caller.
    EXPECT_EQ(formatted, std::string(4095, 'q'));
    EXPECT_EQ(zeb_format("%s", ""), "");

    char small[8];
    // The return value is the full length of 9, while the buffer holds seven characters and the
    // terminator. A result not below the buffer size therefore means the text was cut.
    EXPECT_EQ(zeb_snprintf(small, sizeof small, "%s", "123456789"), 9);
    EXPECT_STREQ(small, "1234567");
}

}  // namespace
