// UTF-8 decoding of arbitrary bytes: never reads past the input, produces only UTF-16 code units
// with surrogates in pairs, and its result survives a trip through the encoder unchanged.

#include "zeb/platform/ZebText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = zeb_utf8ToWchar(utf8);
    if (wide.size() > utf8.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(wide[i]);
        if (unit > 0xFFFF || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            std::abort();
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) {
                std::abort();
            }
            ++i;
        }
    }
    const std::string encoded = zeb_wcharToUtf8(wide);
    if (zeb_utf8ToWchar(encoded) != wide) {
        std::abort();
    }
    // Well-formed input comes back byte for byte.
    if (encoded.find('?') == std::string::npos && utf8.find('?') == std::string::npos && encoded != utf8) {
        std::abort();
    }
    (void)zeb_utf8ToGbk(utf8);
    (void)zeb_wcharToUrl(wide);
    // Arbitrary wide input through the encoders, two bytes per element.
    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    }
    (void)zeb_wcharToUtf8(units);
    (void)zeb_wcharToGbk(units);
    (void)zeb_wcharToUrl(units);
    return 0;
}
