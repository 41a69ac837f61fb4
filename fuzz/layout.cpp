// The content layout reader on hostile text: what it accepts has pieces of a drawable size at
// finite places, one description per name, and pages that name only described pieces.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "content/generator/Layout.h"

namespace {

std::FILE* nowhere() {
    static std::FILE* file = std::fopen("/dev/null", "w");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    content::Layout layout;
    layout.messages = nowhere();
    if (!layout.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt")) return 0;
    if (layout.canvasWidth <= 0 || layout.canvasHeight <= 0) std::abort();
    if (!std::isfinite(layout.gateX) || !std::isfinite(layout.gateY) || !std::isfinite(layout.gateWidth) ||
        !std::isfinite(layout.gateHeight) || layout.gateWidth <= 0 || layout.gateHeight <= 0)
        std::abort();
    std::set<std::string> names;
    for (const content::Sheet& sheet : layout.sheets) {
        for (const content::Piece& piece : sheet.pieces) {
            if (piece.width < 1 || piece.width > 4096 || piece.height < 1 || piece.height > 4096) std::abort();
            if (!std::isfinite(piece.fx) || !std::isfinite(piece.fy)) std::abort();
            if (piece.frame + "1" != piece.name || !names.insert(piece.name).second) std::abort();
            if (layout.find(piece.name) != &piece) std::abort();
        }
    }
    for (const content::PagePreview& page : layout.pages)
        for (const std::string& name : page.pieces)
            if (!layout.find(name)) std::abort();
    return 0;
}
