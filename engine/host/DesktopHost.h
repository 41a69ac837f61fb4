#pragma once
// The desktop host: a portrait 9:16 window sized to fit the screen (resizable to any shape: the
// game takes the frame region of WindowFit.h, with bars beside it), or an offscreen window when
// headless; screenshots show the window as a player sees it; the mouse as touch 0 and
// touch-screen fingers as further touches; keys as the engine's key events (repeats of a held
// key dropped; F12 saves a screenshot in the data folder); minimise or focus loss as the app
// going to the background, restore as its return; the frame loop paced at the scene runner's
// frame interval; scripted touches and keys, screenshots and the audio log of the options.

#include <functional>
#include <memory>
#include <string>

#include "engine/host/HostOptions.h"

namespace engine {

class DesktopHost {
public:
    /// The smallest window a player can size the desktop window to (pixels): its portrait region
    /// is then at least half the 720 x 1280 design size.
    static constexpr int kMinimumWindowWidth = 360;
    static constexpr int kMinimumWindowHeight = 480;

    explicit DesktopHost(HostOptions options);
    ~DesktopHost();

    /// The first scene's maker (the sample, for instance); when set, no application is launched.
    void setStartScene(std::function<void()> start) { start_ = std::move(start); }

    /// Runs until the window closes, the runner ends or the frame count is reached. Returns the
    /// process exit status (0, or 1 when the host could not start or a screenshot failed).
    int run();

private:
    class Session;  // one run: the window, its renderer, input and the frame loop
    HostOptions options_;
    std::function<void()> start_;
};

}  // namespace engine
