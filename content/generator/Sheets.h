#pragma once
// Packs the layout pieces into sprite sheets: one texture and one property list per sheet, each
// frame trimmed to its visible pixels and carrying its place on the design canvas.

#include <string>
#include <vector>

#include "content/generator/Layout.h"
#include "content/generator/Tree.h"

namespace content {

/// Where a packed piece ended up, in the numbers its sheet records.
struct PackedFrame {
    std::string piece;           ///< png1 name
    std::string frame;           ///< frame key
    int x = 0, y = 0, w = 0, h = 0;  ///< trimmed rectangle in the texture
    float offsetX = 0, offsetY = 0;  ///< trimmed centre minus canvas centre, y up
    int sourceW = 0, sourceH = 0;    ///< the canvas size
    int canvasLeft = 0, canvasTop = 0;  ///< trimmed rectangle's top-left on the canvas, y down
};

/// Draws, trims and packs every sheet of the layout and writes texture and plist. The packed
/// frames are appended to `frames` (for the contact sheet).
bool writeSheets(Tree& tree, const Layout& layout, std::vector<PackedFrame>& frames);

/// The property-list text of one sheet (format 2).
std::string sheetPlist(const std::vector<PackedFrame>& frames, const std::string& textureName, int textureW,
                       int textureH);

}  // namespace content
