// The desktop program: reads the host's options, then runs the application (or the engine's
// sample scene) in a window, or headless.
#include <cstdio>
#include <string>

#include "engine/host/DesktopHost.h"
#include "engine/host/HostOptions.h"
#include "engine/host/SampleScene.h"
#include "engine/runtime/Application.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameOptions.h"
#include "zeb/samples/ZebWidgetsSample.h"

int main(int argc, char** argv) {
    // --widgets-sample (the framework's widget sample) is this program's own; the host never sees it.
    bool widgetsSample = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--widgets-sample")
            widgetsSample = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    // The game's options (--seed, --mode, --autoplay ...) are the game's; the host sees the rest.
    std::string gameError;
    if (!GameOptions::strip(argc, argv, GameOptions::current(), gameError)) {
        std::fprintf(stderr, "blockgrin: %s\n", gameError.c_str());
        return 2;
    }
    blockgrin_applyNetworkOptions();
    engine::HostOptions options;
    std::string error;
    if (!engine::HostOptions::parse(argc, argv, options, error)) {
        bool help = error == "unknown option \"--help\"";
        if (!help) std::fprintf(stderr, "blockgrin: %s\n", error.c_str());
        std::fputs(engine::HostOptions::usage(), help ? stdout : stderr);
        std::fputs(GameOptions::usage(), help ? stdout : stderr);
        return help ? 0 : 2;
    }
    blockgrin_installApplication();
    engine::DesktopHost host(options);
    if (widgetsSample) {
        host.setStartScene([] { ZebWidgetsSample::run(); });
    } else if (options.sample || !engine::Application::instance()) {
        if (!options.sample) std::fprintf(stderr, "blockgrin: no application is registered; showing the sample\n");
        host.setStartScene([] { engine::SampleScene::run(); });
    }
    return host.run();
}
