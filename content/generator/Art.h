#pragma once
// The game's art: the standalone pictures (tiles, bars, backdrops, parkour pieces, rings, ...)
// and the look of every kind of layout piece.

#include <string>
#include <vector>

#include "content/generator/Canvas.h"
#include "content/generator/Layout.h"
#include "content/generator/Tree.h"

namespace content {

/// Draws one layout piece at its designed size. An unknown kind gives a magenta box and a
/// message, so a typo in the layout shows in the contact sheet.
Canvas drawPiece(const Piece& piece);

/// The caption size a group of buttons shares: the largest, up to the smallest size any of them
/// asks for, at which every one's caption fits between its icon and its rim.
int sharedCaptionSize(const std::vector<const Piece*>& buttons);

/// Writes every standalone picture the game loads into the tree (a few are sized to the layout's
/// pieces they lie on).
bool writePictures(Tree& tree, const Layout& layout);

/// Draws a small symbol (play, help, sound, share, more, back, retry, modes, star, cross, check,
/// up, down) centred at (cx, cy) within a box of `size`.
void drawIcon(Canvas& canvas, const std::string& icon, float cx, float cy, float size, Rgba color);

/// Draws word-wrapped text into the box; shrinks the font until it fits. Returns the used size.
int drawWrapped(Canvas& canvas, const std::string& text, float x, float y, float width, float height,
                TextStyle style, float lineSpacing = 1.15f);

}  // namespace content
