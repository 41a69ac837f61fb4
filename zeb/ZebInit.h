#pragma once
// Start-up of the framework and the geometry every page places things with.
//
// zeb_init() brings the framework up once per process (the app's launch calls it): it checks the
// C library and the engine build, installs the framework's hooks into the engine, indexes the
// packed sprite sheets, replaces the engine's scheduler by one that caps the frame step, sets the
// texture format, the pause and resume hooks and the design resolution, loads the configuration
// and sends the first heartbeat.
//
// Geometry, all in design units (y up, origin bottom-left):
// - the design area (zeb_ds...): the GL view's design resolution, origin (0, 0);
// - the visible area (zeb_vs...): the part of the design area the screen shows under the fill
//   policy; pages place nearly everything with zeb_vsAt(fx, fy), fractions of the visible area;
// - the gate (zeb_gate...): a fixed safe rectangle inside the design area, the frame of reference
//   of the designed layout positions.
// Every function reads the scene runner's GL view each time it is called. Main thread only.

#include "engine/base/Geometry.h"
#include "engine/runtime/Scheduler.h"

// The framework release: "V3.406".
constexpr int ZEB_VERSION_MAJOR = 3;
constexpr int ZEB_VERSION_MINOR = 406;

// ---- Start-up ----------------------------------------------------------------------------------

// Brings the framework up; a second call does nothing. Leaves multi-touch switched off.
void zeb_init();
// True once zeb_init has run.
bool zeb_isInited();

// Checks the release a caller was built for against this library's. On a difference shows the
// message box "头文件和库文件不匹配" (library version first, then the caller's) and ends the scene
// runner.
void zeb_checkVersion(int major, int minor);
// Called by the page scene and the audio player when they are made; it has no effect.
void zeb_InitedAssert();

// The version text the engine must report for this framework: the engine's name followed by
// " 3.4 zeb V3.406".
const char* zeb_expectedEngineVersion();
// True when `engineVersionText` is the expected text (null is never).
bool zeb_engineVersionMatches(const char* engineVersionText);

// The engine's multi-touch switch: while off, a touch that starts while another is down is dropped.
void zeb_multiTouchSetEnabled(bool enabled);

// For tests: back to the state of a new process (not initialised, design-size mode 0, gate
// caches empty). The engine's own state is left alone.
void zeb_initResetForTests();

// The engine's scheduler with one change: a step longer than 0.2 s (after a stall: a return from
// the background, a long load) advances everything by 1/60 s instead.
class MyScheduler : public engine::Scheduler {
public:
    /// A new scheduler (autoreleased).
    static MyScheduler* create();
    void update(float dt) override;

protected:
    MyScheduler() = default;
};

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

// Megabytes held by all loaded textures: the sum of width × height × bits per pixel ÷ 8 bytes.
float zeb_gateGetMemoryUsage();
// Forgets which sprite sheets have been compiled, then purges the engine's caches.
void zeb_gatePurgeCachedData();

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
