#pragma once
// Pictures for a person to check the art at a glance: every picture and piece with its name,
// the three bitmap fonts, and every page of the layout with its pieces in place.

#include <string>
#include <vector>

#include "content/generator/Layout.h"
#include "content/generator/Sheets.h"
#include "content/generator/Tree.h"

namespace content {

/// Writes <folder>/pictures.png, <folder>/fonts.png and <folder>/pages.png.
bool writeContactSheets(const std::string& folder, const Tree& tree, const Layout& layout,
                        const std::vector<PackedFrame>& frames);

}  // namespace content
