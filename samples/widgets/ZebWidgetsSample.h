#pragma once
// The framework's widget sample: a swipeable page view in a framed window, with buttons on every
// page, arrow buttons that glide between pages, page indicators, and a status line that says
// what was tapped. Everything is drawn from colour layers and system-font labels, so it needs no
// content files. The program `blockgrin-widgets-sample` (`./run --widgets-sample`) shows it.

namespace engine {
class Scene;
}

class ZebWidgetsSample {
public:
    /// The sample scene (720 x 1280 design units, fill policy set on the runner's GL view);
    /// autoreleased.
    static engine::Scene* create();
    /// Makes the sample the first scene of the scene runner.
    static void run();
};
