#pragma once
// The application object and the game's start-up.
//
// Launch brings the framework up, switches multi-touch on (the tile game relies on fast
// two-finger tapping), gives the audio player the records' sound and music switches, sets the
// frame interval and the visible-area globals, makes the node timer and the sound node and shows
// the first scene. Going to the background stops the frame loop and coming back restarts it; the
// framework's hooks on the lifecycle events pause and resume the scene runner and the music.

#include "engine/runtime/Application.h"
#include "game/common/Page.h"  // page_aw, page_ah: the visible width and height, set at launch

class ZebScene;

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    /// The launch steps; always true. A second call in the same process makes no second
    /// framework start-up and no second sound node.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop.
    void applicationWillEnterForeground() override;
};

// The app-init hook: registers the factory that writes one log line and creates the application
// object (once, with plain new; it lives for the process).
void blockgrin_installApplication();

// The records' switches as launch reads them (PageData's sound_on and music_on), read again on
// every call.
bool blockgrin_recordsSoundOn();
bool blockgrin_recordsMusicOn();

// The first scene: the title page.
ZebScene* blockgrin_createFirstScene();
