// The design, visible and gate geometry.

#include "zeb/ZebScreen.h"

#include <cmath>

#include "engine/runtime/GLView.h"
#include "engine/runtime/SceneRunner.h"
#include "zeb/platform/ZebSheet.h"

namespace {

// Works out the sizes and positions that pages are laid out with, from the scene runner's GL view
// and one design-size mode. Design and visible values are read from the view on each call and fall
// back to default values without one. Gate values are fixed rectangles chosen by mode and window
// orientation, then held in the caches below. zeb_gateMapPackToScreen joins the two sides by
// carrying a canvas position from the gate to the visible area. Setting a mode re-applies the
// design resolution but does not clear the caches, so choose the mode before the first gate query.
int designSizeMode = 0;
// A width of 0 marks the size as not yet computed; the origin below uses its x in the same way.
engine::Size cachedGateSize;
engine::Vec2 cachedGateOrigin;
bool recordedLandscape = false;
engine::Size recordedFrameSize;

engine::GLView* glView() { return engine::SceneRunner::instance().getGLView(); }

}  // namespace

// ---- Design area -------------------------------------------------------------------------------

engine::Size zeb_dsSize() {
    engine::GLView* view = glView();
    return view ? view->getDesignResolutionSize() : engine::Size();
}
engine::Vec2 zeb_dsOrigin() { return engine::Vec2(0, 0); }
engine::Vec2 zeb_dsCenter() {
    const engine::Size size = zeb_dsSize();
    return engine::Vec2(size.width / 2, size.height / 2);
}
float zeb_dsWidth() { return zeb_dsSize().width; }
float zeb_dsHeight() { return zeb_dsSize().height; }

void zeb_dsAutoSet() {
    engine::GLView* view = glView();
    if (!view) return;
    const engine::Size design = zeb_gateDesignSize();
    // A mode without a design size yields an empty one; the view then keeps the resolution it has.
    if (design.width <= 0 || design.height <= 0) return;
    // For example, a 1920x1200 screen with a 1280x720 design has the ratios 1.5 and 1.667. The
    // larger one is used, so the full height of 720 is visible but only 1920 / 1.667 = 1152 of the
    // 1280 units of width.
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::NoBorder);
}

// ---- Visible area ------------------------------------------------------------------------------

engine::Size zeb_vsSize() {
    engine::GLView* view = glView();
    return view ? view->getVisibleSize() : engine::Size();
}
engine::Size zeb_vsSize(float fx, float fy) {
    const engine::Size size = zeb_vsSize();
    return engine::Size(size.width * fx, size.height * fy);
}
engine::Vec2 zeb_vsOrigin() {
    engine::GLView* view = glView();
    return view ? view->getVisibleOrigin() : engine::Vec2();
}
engine::Rect zeb_vsRect() { return engine::Rect(zeb_vsOrigin(), zeb_vsSize()); }
float zeb_vsWidth() { return zeb_vsSize().width; }
float zeb_vsHeight() { return zeb_vsSize().height; }
float zeb_vsWidth(float f) { return f * zeb_vsWidth(); }
float zeb_vsHeight(float f) { return f * zeb_vsHeight(); }
float zeb_vsX() { return zeb_vsOrigin().x; }
float zeb_vsX(float f) { return zeb_vsOrigin().x + f * zeb_vsWidth(); }
float zeb_vsY() { return zeb_vsOrigin().y; }
float zeb_vsY(float f) { return zeb_vsOrigin().y + f * zeb_vsHeight(); }
// With a visible origin of (64, 0) and a size of 1152x720, the fractions (0.5, 0.5) give (64 +
// 576, 0 + 360) = (640, 360). Fractions are not clamped, so values below 0 or above 1 give points
// outside the visible area.
engine::Vec2 zeb_vsAt(float fx, float fy) {
    const engine::Vec2 origin = zeb_vsOrigin();
    const engine::Size size = zeb_vsSize();
    return engine::Vec2(origin.x + fx * size.width, origin.y + fy * size.height);
}
engine::Vec2 zeb_vsAt(const engine::Vec2& fractions) { return zeb_vsAt(fractions.x, fractions.y); }

// ---- Gate --------------------------------------------------------------------------------------

engine::Size zeb_gateDesignSize() {
    // Orientation is read afresh on each call, so the design size follows a turned window, unlike
    // a gate size already cached.
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        case 0:
        case 1: return landscape ? engine::Size(1280, 720) : engine::Size(720, 1280);
        case 2: return landscape ? engine::Size(1280, 768) : engine::Size(768, 1280);
        default: return engine::Size();
    }
}

engine::Size zeb_gateSize() {
    // Once computed, the size is returned whatever the mode or orientation has become since.
    if (cachedGateSize.width != 0) return cachedGateSize;
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        case 0: cachedGateSize = landscape ? engine::Size(960, 720) : engine::Size(720, 960); break;
        case 1: cachedGateSize = landscape ? engine::Size(1080, 720) : engine::Size(720, 1080); break;
        case 2: cachedGateSize = landscape ? engine::Size(1024, 720) : engine::Size(720, 1024); break;
        default: break;
    }
    return cachedGateSize;
}

engine::Vec2 zeb_gateOrigin() {
    if (cachedGateOrigin.x != 0) return cachedGateOrigin;
    const bool landscape = zeb_frameIsLandscape();
    switch (designSizeMode) {
        // The gate is centred along the longer side: (1280 - 960) / 2 = 160. Mode 1 follows the
        // same rule with (1280 - 1080) / 2 = 100.
        case 0: cachedGateOrigin = landscape ? engine::Vec2(160, 0) : engine::Vec2(0, 160); break;
        case 1: cachedGateOrigin = landscape ? engine::Vec2(100, 0) : engine::Vec2(0, 100); break;
        // Here the gate is centred in x only: (1280 - 1024) / 2 = 128 in landscape and (768 - 720)
        // / 2 = 24 in portrait. In y it starts at the bottom edge of the design area.
        case 2: cachedGateOrigin = landscape ? engine::Vec2(128, 0) : engine::Vec2(24, 0); break;
        default: break;
    }
    return cachedGateOrigin;
}

void zeb_gateSetDesignSize1280x768() {
    // The mode must be stored first, because zeb_dsAutoSet() reads it through
    // zeb_gateDesignSize().
    designSizeMode = 2;
    zeb_dsAutoSet();
}
void zeb_gateSetDesignSize1280x720_1080() {
    designSizeMode = 1;
    zeb_dsAutoSet();
}
void zeb_gateSetDesignSize1280x720_960() {
    designSizeMode = 0;
    zeb_dsAutoSet();
}

// ---- Designed positions on screen --------------------------------------------------------------

engine::Vec2 zeb_gateMapPackToScreen(const engine::Vec2& position, const engine::Vec2& gateOrigin,
                                     const engine::Size& gateSize, const engine::Vec2& visibleOrigin,
                                     const engine::Size& visibleSize) {
    // Truncation in floating point: the same as a conversion to int for every value that fits,
    // and defined for the rest.
    auto axis = [](float p, float gateStart, float gateLength, float visibleStart, float visibleLength) {
        // With the gate starting at 160 and 960 long, and 1152 units visible, p = 400 gives (400 -
        // 160) * 1152 / 960 = 288. A gate length of 0 gives 0 and avoids the division.
        const float scaled = gateLength != 0 ? std::trunc((p - gateStart) * visibleLength / gateLength) : 0.0f;
        // The visible start may have a fraction, so the sum is truncated once more: 288 + 63.5
        // becomes 351.
        return std::trunc(scaled + visibleStart);
    };
    return engine::Vec2(axis(position.x, gateOrigin.x, gateSize.width, visibleOrigin.x, visibleSize.width),
                        axis(position.y, gateOrigin.y, gateSize.height, visibleOrigin.y, visibleSize.height));
}

engine::Vec2 zeb_gateGetPositionOfPng1InScreen(const std::string& name) {
    // The first call for a picture may also fill the gate caches, which fixes the gate for later
    // calls.
    return zeb_gateMapPackToScreen(zeb_positionOfPng1InPack(name), zeb_gateOrigin(), zeb_gateSize(), zeb_vsOrigin(),
                                   zeb_vsSize());
}

// ---- Frame -------------------------------------------------------------------------------------

bool zeb_frameIsLandscape() {
    const engine::Size window = engine::SceneRunner::instance().getWinSize();
    // The comparison is strict, so a square window counts as portrait.
    return window.width > window.height;
}

void zeb_frameUpdate() { zeb_dsAutoSet(); }

void zeb_frameSetLandscape(bool landscape) { recordedLandscape = landscape; }
void zeb_frameSetLandscape(bool landscape, const engine::Size& frameSize) {
    recordedLandscape = landscape;
    recordedFrameSize = frameSize;
}

void zeb_frameSetTitle(const char* /*title*/) {}
void zeb_frameUpdateTitle() {}
void zeb_frameSetDestopCenter() {}
void zeb_frameSetZoomFactor(float /*factor*/) {}
bool zeb_frameIsZoom() { return false; }

void zeb_frameSwitchZoom() {
    engine::GLView* view = glView();
    const float height = view ? view->getFrameSize().height : 0;
    // Covers both a missing view and a frame without height, and keeps the division below from
    // dividing by zero.
    if (height <= 0) return;
    // A frame 1560 high gives the factor 0.5, and one 390 high gives 2.
    zeb_frameSetZoomFactor(780 / height);
    zeb_frameSetDestopCenter();
    zeb_frameUpdateTitle();
}

// ---- Tests -------------------------------------------------------------------------------------

void zeb_screenResetForTests() {
    designSizeMode = 0;
    // Emptying the caches makes the next gate query compute again from the current mode and
    // orientation; no other function here clears them.
    cachedGateSize = engine::Size();
    cachedGateOrigin = engine::Vec2();
    recordedLandscape = false;
    recordedFrameSize = engine::Size();
}
