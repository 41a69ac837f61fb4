#pragma once
// How the portrait game sits in a desktop window of any shape: the frame is the largest centred
// region of the window whose shape lies between portrait 3:4 (the widest) and 9:21 (the tallest);
// plain bars fill the rest, so a landscape window shows the whole portrait game. The frame is
// measured in the window's real pixels, so it stays sharp on high-density screens.

#include "engine/base/Geometry.h"

namespace engine {

class GLView;
class Renderer;

/// The widest and the tallest frame shapes (width ÷ height).
inline constexpr float kWidestFrameShape = 3.0f / 4.0f;
inline constexpr float kTallestFrameShape = 9.0f / 21.0f;

/// The frame's place in a window of `windowPixels`, in whole pixels from its top-left corner.
/// With a `keptShape` (width ÷ height, above 0) the frame is the largest centred region of that
/// shape instead (a shape beyond the widest or the tallest is taken as that one).
Rect frameRegionForWindow(Size windowPixels, float keptShape = 0);

/// Puts the renderer's frame in its region of the window as it is now (of the view's kept frame
/// shape, when it has one) and gives the GL view that frame size, so the fill policy, visible area
/// and viewport follow (as at start-up). Called at start, after every resize and when the kept
/// shape changes.
void fitFrameToWindow(Renderer& renderer, GLView& view);

/// A point of the window (screen points from its top-left corner, as mouse events give them) in
/// frame pixels, through the frame's region; `normalized` takes 0..1 fractions of the window
/// instead (as touch-screen events give them).
Vec2 windowPointToFrame(const Renderer& renderer, Vec2 windowPoint, Size windowPoints);
Vec2 normalizedWindowPointToFrame(const Renderer& renderer, Vec2 normalized);

}  // namespace engine
