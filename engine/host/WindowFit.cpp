/*
 * Works out which part of the window the game's frame fills and turns window positions into frame
 * pixels. fitFrameToWindow stores the region in the renderer and hands the frame size to the view;
 * the point functions read that stored region, so it must be set before they are used.
 */
#include "engine/host/WindowFit.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/runtime/GLView.h"

namespace engine {

Rect frameRegionForWindow(Size windowPixels, float keptShape) {
    const float ww = std::floor(windowPixels.width), wh = std::floor(windowPixels.height);
    if (ww <= 0 || wh <= 0) return Rect(0, 0, std::max(ww, 0.0f), std::max(wh, 0.0f));
    // Without a kept shape, any shape between the tallest and the widest fills the window.
    const bool kept = keptShape > 0 && std::isfinite(keptShape);
    const float widest = kept ? std::clamp(keptShape, kTallestFrameShape, kWidestFrameShape) : kWidestFrameShape;
    const float tallest = kept ? widest : kTallestFrameShape;
    float w = ww, h = wh;
    // A 1920 x 1080 window with no kept shape is wider than 1080 * 0.75 = 810, so the frame is 810
    // x 1080 and starts at x = floor(1110 / 2) = 555.
    if (ww > wh * widest) {
        w = std::max(1.0f, std::round(wh * widest));  // bars left and right
    } else if (ww < wh * tallest) {
        h = std::max(1.0f, std::round(ww / tallest));  // bars above and below
    }
    return Rect(std::floor((ww - w) / 2), std::floor((wh - h) / 2), w, h);
}

void fitFrameToWindow(Renderer& renderer, GLView& view) {
    renderer.setFrameRegion(frameRegionForWindow(renderer.getWindowPixelSize(), view.getKeptFrameShape()));
    view.setFrameSize(renderer.getOutputSize());
}

Vec2 normalizedWindowPointToFrame(const Renderer& renderer, Vec2 normalized) {
    const Size window = renderer.getWindowPixelSize();
    const Rect region = renderer.getFrameRegion();
    // Nothing is clamped: a point on the bars comes out negative or beyond the frame size.
    return {normalized.x * window.width - region.origin.x, normalized.y * window.height - region.origin.y};
}

Vec2 windowPointToFrame(const Renderer& renderer, Vec2 windowPoint, Size windowPoints) {
    return normalizedWindowPointToFrame(
        renderer, {windowPoint.x / std::max(windowPoints.width, 1.0f), windowPoint.y / std::max(windowPoints.height, 1.0f)});
}

}  // namespace engine
