#pragma once
// The desktop host: a portrait 9:16 window sized to fit the screen (resizable), or an offscreen
// frame when headless; the mouse as touch 0 and touch-screen fingers as further touches; keys
// as the engine's key events (repeats of a held key dropped; F12 saves a screenshot in the data
// folder); minimise or focus loss as the app going to the background, restore as its return;
// the frame loop paced at the scene runner's frame interval; scripted touches and keys,
// screenshots and the audio log of the options.

#include <functional>
#include <memory>
#include <string>

#include "engine/host/HostOptions.h"

namespace engine {

class DesktopHost {
public:
    explicit DesktopHost(HostOptions options);
    ~DesktopHost();

    /// The first scene's maker (the sample, for instance); when set, no application is launched.
    void setStartScene(std::function<void()> start) { start_ = std::move(start); }

    /// Runs until the window closes, the runner ends or the frame count is reached. Returns the
    /// process exit status (0, or 1 when the host could not start or a screenshot failed).
    int run();

private:
    HostOptions options_;
    std::function<void()> start_;
};

}  // namespace engine
