// Bitmap-font descriptions (.fnt text) from outside: parsing must never crash, and a font that
// parses must answer glyph and kerning look-ups for any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (engine::BitmapFont* font = engine::BitmapFont::createFromText(text, "", &error)) {
        std::uint32_t previous = 0;
        for (std::uint32_t cp : engine::decodeUtf8(text.substr(0, 256))) {
            (void)font->getGlyph(cp);
            (void)font->getKerning(previous, cp);
            previous = cp;
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
