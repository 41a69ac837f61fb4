#pragma once
// Bitmap fonts in the text .fnt format (info, common, page, chars, char lines) with one page
// picture each, rendered from DejaVu Sans Bold: white glyphs with a dark outline, so a label's
// colour tints the letters and the outline keeps them readable on black and white tiles.

#include <string>

#include "content/generator/Tree.h"

namespace content {

/// Writes fonts/e-<lineHeight>.fnt and its page fonts/e-<lineHeight>.png.
bool writeBitmapFont(Tree& tree, int lineHeight);

/// Draws a line of text with a font written by writeBitmapFont, reading its .fnt text and page
/// (as a label would), so the contact sheet checks the metrics. Returns the width drawn.
int drawWithBitmapFont(Canvas& canvas, const std::string& fntText, const Canvas& page, const std::string& text,
                       float x, float y, Rgba color);

}  // namespace content
