#pragma once
// The game's world for benchmarks that play it: a headless scene runner and an offscreen renderer
// of 720 x 1280 attached to it, the settings store in a fresh folder under /tmp, the resources the
// build generated, the framework started and the kit's node timer and sound node made.

#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRunner.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "Resources.h"
#include "zeb/ZebInit.h"

namespace bench {

struct GameWorld {
    std::unique_ptr<engine::HeadlessRunner> runner;
    std::unique_ptr<engine::Renderer> renderer;

    /// `name` goes into the settings folder's name.
    explicit GameWorld(const std::string& name) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        findResources();
        std::string folder = "/tmp/blockgrin-bench-" + name + "-XXXXXX";
        if (::mkdtemp(folder.data())) engine::SettingsStore::instance().open(folder + "/settings.store");
        runner = std::make_unique<engine::HeadlessRunner>(engine::Size(720, 1280));
        renderer = engine::Renderer::createOffscreen(720, 1280);
        renderer->attachToSceneRunner();
        zeb_init();
        __kora__::hTimer::getInstance();
        __kora__::hSNode::getInstance();
    }
};

}  // namespace bench
