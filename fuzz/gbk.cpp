// GBK decoding of arbitrary bytes: never reads past the input, every output element comes from
// at most two input bytes, and what it decodes to (but U+0000)
// encodes back to bytes that decode alike.

#include "zeb/platform/ZebText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string gbk(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = zeb_gbkToWchar(gbk);
    if (wide.size() > gbk.size() || wide.size() * 2 < gbk.size()) {
        std::abort();
    }
    for (const wchar_t unit : wide) {
        if (static_cast<std::uint32_t>(unit) > 0xFFFF || (unit >= 0xD800 && unit <= 0xDFFF)) {
            std::abort();
        }
    }
    // U+0000 is the one decoded character without an encoding: it comes back as "?".
    std::wstring expected = wide;
    for (wchar_t& unit : expected) {
        unit = unit == 0 ? L'?' : unit;
    }
    if (zeb_gbkToWchar(zeb_wcharToGbk(wide)) != expected) {
        std::abort();
    }
    const std::string utf8 = zeb_gbkToUtf8(gbk);
    if (zeb_utf8ToWchar(utf8) != wide && !zeb_isAscii(gbk)) {
        std::abort();
    }
    (void)zeb_gbkToUrl(gbk);
    return 0;
}
