// The built-in CP936 tables against ICU's "windows-936-2000" converter with fallbacks on, over
// every byte pair and every UTF-16 code unit.

#include "zeb/platform/ZebText.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openCp936() {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open("windows-936-2000", &error));
    if (U_FAILURE(error)) {
        return nullptr;
    }
    ucnv_setFallback(converter.get(), true);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

// ICU's decoding of a byte string, or "?" when ICU reports it as unmappable.
std::wstring icuDecode(UConverter* converter, const std::string& bytes) {
    UChar units[8];
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    const int32_t count = ucnv_toUChars(converter, units, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error)) {
        return L"?";
    }
    return std::wstring(units, units + count);
}

// ICU's encoding of one code unit, or "?" when ICU has no mapping for it. ICU drops some
// default-ignorable code units (U+034F, U+180B, ...) without a report; they have no mapping either.
std::string icuEncode(UConverter* converter, UChar unit) {
    char bytes[8];
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    const int32_t count = ucnv_fromUChars(converter, bytes, sizeof bytes, &unit, 1, &error);
    if (U_FAILURE(error) || count == 0) {
        return "?";
    }
    return std::string(bytes, static_cast<std::size_t>(count));
}

class Cp936Table : public ::testing::Test {
protected:
    void SetUp() override {
        converter_ = openCp936();
        ASSERT_NE(converter_, nullptr) << "ICU has no windows-936-2000 converter";
    }
    Converter converter_;
};

TEST_F(Cp936Table, EveryPairDecodesAsIcuDoes) {
    int mismatches = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::wstring ours = zeb_gbkToWchar(pair);
            if (ours != icuDecode(converter_.get(), pair) && ++mismatches <= 10) {
                ADD_FAILURE() << std::hex << "pair " << lead << " " << trail << " gives " << static_cast<unsigned>(ours[0]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Cp936Table, SingleBytesDecodeAsIcuDoes) {
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        if (byte >= 0x81 && byte <= 0xFE) {
            continue;
        }
        const std::string single(1, static_cast<char>(byte));
        EXPECT_EQ(zeb_gbkToWchar(single), icuDecode(converter_.get(), single)) << "byte " << byte;
    }
}

TEST_F(Cp936Table, EveryCodeUnitEncodesAsIcuDoes) {
    int mismatches = 0;
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        const std::string expected =
            unit >= 0xD800 && unit <= 0xDFFF ? "?" : icuEncode(converter_.get(), static_cast<UChar>(unit));
        const std::string ours = zeb_wcharToGbk(std::wstring(1, static_cast<wchar_t>(unit)));
        if (ours != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "U+" << unit << " gives " << ours.size() << " bytes";
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The one deliberate difference: the zero code unit has no mapping.
    EXPECT_EQ(zeb_wcharToGbk(std::wstring(1, L'\0')), "?");
}

TEST_F(Cp936Table, DecodedCharactersEncodeToPairsThatDecodeAlike) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::wstring decoded = zeb_gbkToWchar(std::string{static_cast<char>(lead), static_cast<char>(trail)});
            ASSERT_EQ(zeb_gbkToWchar(zeb_wcharToGbk(decoded)), decoded) << std::hex << lead << " " << trail;
        }
    }
}

// Long texts take the converters' block paths; they must give what converting each character on
// its own gives. Every pair and every code unit appears, between ASCII runs of every length up to
// 20 and the odd single bytes that interrupt a run.
TEST(Cp936LongText, ConvertsAsItsCharactersDoOneByOne) {
    std::string gbk;
    std::wstring decodedPieces;
    const auto addGbk = [&](const std::string& piece) {
        gbk += piece;
        decodedPieces += zeb_gbkToWchar(piece);
    };
    unsigned count = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            addGbk(std::string{static_cast<char>(lead), static_cast<char>(trail)});
            if (++count % 7 == 0) {
                addGbk(std::string(count % 21, static_cast<char>('a' + count % 26)));
            }
            if (count % 53 == 0) {
                addGbk(std::string(1, "\x80\xFF\x00"[count % 3]));
            }
        }
    }
    EXPECT_TRUE(zeb_gbkToWchar(gbk) == decodedPieces);

    std::wstring wide;
    std::string encodedPieces;
    const auto addWide = [&](const std::wstring& piece) {
        wide += piece;
        encodedPieces += zeb_wcharToGbk(piece);
    };
    for (unsigned unit = 0; unit <= 0x10010; ++unit) {
        addWide(std::wstring(1, static_cast<wchar_t>(unit)));
        if (unit % 11 == 0) {
            addWide(std::wstring(unit % 19, static_cast<wchar_t>('A' + unit % 26)));
        }
    }
    EXPECT_TRUE(zeb_wcharToGbk(wide) == encodedPieces);
}

}  // namespace
