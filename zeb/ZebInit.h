#pragma once
// Start-up of the framework.
//
// zeb_init() brings the framework up once per process (the app's launch calls it): it checks the
// C library and the engine build, installs the framework's hooks into the engine, indexes the
// packed sprite sheets, replaces the engine's scheduler by one that caps the frame step, sets the
// texture format, the pause and resume hooks and the design resolution, makes the running page
// follow changes of the visible area (zeb/scene/ZebScene.h), loads the configuration
// and sends the first heartbeat. The geometry pages place things with is in zeb/ZebScreen.h.

#include "engine/runtime/Scheduler.h"
#include "zeb/ZebConfig.h"  // the framework release, ZEB_VERSION_MAJOR and ZEB_VERSION_MINOR
#include "zeb/ZebInited.h"

// ---- Start-up ----------------------------------------------------------------------------------

// Brings the framework up; a second call does nothing. Leaves multi-touch switched off.
void zeb_init();
// True once zeb_init has run.
bool zeb_isInited();

// Checks the release a caller was built for against this library's. On a difference shows the
// message box "头文件和库文件不匹配" (library version first, then the caller's) and ends the scene
// runner.
void zeb_checkVersion(int major, int minor);

// The version text the engine must report for this framework: the engine's name followed by
// " 3.4 zeb V3.406".
const char* zeb_expectedEngineVersion();
// True when `engineVersionText` is the expected text (null is never).
bool zeb_engineVersionMatches(const char* engineVersionText);

// The engine's multi-touch switch: while off, a touch that starts while another is down is dropped.
void zeb_multiTouchSetEnabled(bool enabled);

// For tests: back to the state of a new process (not initialised, and the screen geometry as
// zeb_screenResetForTests leaves it). The engine's own state is left alone.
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
