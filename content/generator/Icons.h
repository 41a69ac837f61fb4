#pragma once
// The application icon for desktops: a small board of the game (white tiles, one black tile a row,
// the tapped one marked) on a rounded square, as PNGs at the sizes desktops use and as an SVG.

#include <string>

namespace content {

/// Writes DIR/hicolor/<N>x<N>/apps/<appId>.png for every size desktops use (48 to 512) and
/// DIR/hicolor/scalable/apps/<appId>.svg. False with a message when a file cannot be written.
bool writeIcons(const std::string& dir, const std::string& appId);

}  // namespace content
