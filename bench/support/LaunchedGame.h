#pragma once
// The launched game on an offscreen frame, its settings store in a fresh temporary folder: what
// the benchmarks of whole pages and rounds run on, kept for the whole program.

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRunner.h"
#include "game/app/AppDelegate.h"
#include "Resources.h"

namespace bench {

struct LaunchedGame {
    std::unique_ptr<engine::HeadlessRunner> runner;
    std::unique_ptr<engine::Renderer> renderer;
    AppDelegate app;

    /// A frame of `width` x `height` pixels; `name` marks the temporary folder.
    LaunchedGame(int width, int height, const std::string& name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        findResources();
        std::string folder = "/tmp/blockgrin-bench-" + name + "-XXXXXX";
        if (::mkdtemp(folder.data())) engine::SettingsStore::instance().open(folder + "/settings.store");
        runner = std::make_unique<engine::HeadlessRunner>(engine::Size(float(width), float(height)));
        renderer = engine::Renderer::createOffscreen(width, height);
        renderer->attachToSceneRunner();
        app.launch();
        runner->stepFrames(2);
    }
};

}  // namespace bench
