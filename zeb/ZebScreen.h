#pragma once
// The geometry every page places things with, all in design units (y up, origin bottom-left):
// - the design area (zeb_ds...): the GL view's design resolution, origin (0, 0);
// - the visible area (zeb_vs...): the part of the design area the screen shows under the fill
//   policy; pages place nearly everything with zeb_vsAt(fx, fy), fractions of the visible area;
// - the gate (zeb_gate...): a fixed safe rectangle inside the design area, the frame of reference
//   of the designed layout positions.
// Every function reads the scene runner's GL view each time it is called. Main thread only.

#include <string>

#include "engine/base/Geometry.h"

// ---- Design area -------------------------------------------------------------------------------

engine::Size zeb_dsSize();    // the GL view's design resolution
engine::Vec2 zeb_dsOrigin();  // always (0, 0)
engine::Vec2 zeb_dsCenter();  // half the design size
float zeb_dsWidth();
float zeb_dsHeight();
// Applies zeb_gateDesignSize() to the GL view with the fill policy (both axes scaled by the larger
// ratio screen ÷ design; the overflow on one axis is cut off).
void zeb_dsAutoSet();

// ---- Visible area ------------------------------------------------------------------------------

engine::Size zeb_vsSize();
// The visible size with the width times fx and the height times fy.
engine::Size zeb_vsSize(float fx, float fy);
engine::Vec2 zeb_vsOrigin();
engine::Rect zeb_vsRect();
float zeb_vsWidth();
float zeb_vsHeight();
float zeb_vsWidth(float f);   // f × visible width
float zeb_vsHeight(float f);  // f × visible height
float zeb_vsX();              // visible origin x
float zeb_vsX(float f);       // origin x + f × width
float zeb_vsY();              // visible origin y
float zeb_vsY(float f);       // origin y + f × height
// The point at fractions (fx, fy) of the visible area: (0, 0) its bottom-left, (1, 1) its top-right.
engine::Vec2 zeb_vsAt(float fx, float fy);
engine::Vec2 zeb_vsAt(const engine::Vec2& fractions);

// ---- Gate --------------------------------------------------------------------------------------
//
// Design-size modes (orientation from zeb_frameIsLandscape()), landscape / portrait:
//   0 (initial): design 1280x720 / 720x1280, gate 960x720 at (160, 0) / 720x960 at (0, 160)
//   1:           design 1280x720 / 720x1280, gate 1080x720 at (100, 0) / 720x1080 at (0, 100)
//   2:           design 1280x768 / 768x1280, gate 1024x720 at (128, 0) / 720x1024 at (24, 0)
// The gate size and origin are computed on first use and kept (recomputed only while their x is
// still 0), so a later change of mode does not move them.

engine::Size zeb_gateDesignSize();
engine::Size zeb_gateSize();
engine::Vec2 zeb_gateOrigin();
// Set mode 2, 1 or 0, then zeb_dsAutoSet().
void zeb_gateSetDesignSize1280x768();
void zeb_gateSetDesignSize1280x720_1080();
void zeb_gateSetDesignSize1280x720_960();

// ---- Designed positions on screen --------------------------------------------------------------
//
// The gate is what the designed layout was drawn for; the visible area is what the screen shows of
// the design area. Canvas positions are the sprite-sheet records of zeb/platform/ZebSheet.h.

// A canvas position on screen: (position - gate origin) scaled per axis by visible size / gate
// size and truncated toward zero, plus the visible origin, truncated again. A zero gate
// dimension maps that axis to the visible origin.
engine::Vec2 zeb_gateMapPackToScreen(const engine::Vec2& position, const engine::Vec2& gateOrigin,
                                     const engine::Size& gateSize, const engine::Vec2& visibleOrigin,
                                     const engine::Size& visibleSize);
// zeb_gateMapPackToScreen of the picture's canvas position with the current gate and visible area.
engine::Vec2 zeb_gateGetPositionOfPng1InScreen(const std::string& name);

// ---- Frame -------------------------------------------------------------------------------------

// True when the scene runner's window is wider than high.
bool zeb_frameIsLandscape();
// Re-applies the design resolution (as zeb_dsAutoSet).
void zeb_frameUpdate();
// Records an orientation (and a frame size) that nothing reads on this platform.
void zeb_frameSetLandscape(bool landscape);
void zeb_frameSetLandscape(bool landscape, const engine::Size& frameSize);
// No effect on this platform.
void zeb_frameSetTitle(const char* title);
void zeb_frameUpdateTitle();
void zeb_frameSetDestopCenter();
void zeb_frameSetZoomFactor(float factor);
// False on this platform.
bool zeb_frameIsZoom();
// Computes a zoom factor of 780 ÷ frame height and hands it to the no-effect calls above.
void zeb_frameSwitchZoom();

// ---- Tests -------------------------------------------------------------------------------------

// Back to the state of a new process: design-size mode 0, gate caches empty, no recorded
// orientation. The GL view is left alone.
void zeb_screenResetForTests();
