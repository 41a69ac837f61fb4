// The desktop program: reads the host's options, then runs the application (or the engine's
// sample scene) in a window, or headless.
#include <cstdio>
#include <memory>
#include <string>

#include "app/SoakDriver.h"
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
    double soakMinutes = 0;
    std::string soakLog;
    if (!SoakDriver::strip(argc, argv, soakMinutes, soakLog, error)) {
        std::fprintf(stderr, "blockgrin: %s\n", error.c_str());
        return 2;
    }
    const bool parsed = engine::HostOptions::parse(argc, argv, options, error);
    if (!parsed || options.help) {
        if (!parsed) std::fprintf(stderr, "blockgrin: %s\n", error.c_str());
        std::FILE* out = parsed ? stdout : stderr;
        std::fputs(engine::HostOptions::usage(), out);
        std::fputs("  --widgets-sample      show the framework's widget sample instead of the game\n", out);
        std::fputs(GameOptions::usage(), out);
        std::fputs(SoakDriver::usage(), out);
        std::fputs(engine::HostOptions::environmentHelp(), out);
        return parsed ? 0 : 2;
    }
    blockgrin_installApplication();
    engine::DesktopHost host(options);
    if (widgetsSample) {
        host.setStartScene([] { ZebWidgetsSample::run(); });
    } else if (options.sample || !engine::Application::instance()) {
        if (!options.sample) std::fprintf(stderr, "blockgrin: no application is registered; showing the sample\n");
        host.setStartScene([] { engine::SampleScene::run(); });
    }
    std::unique_ptr<SoakDriver> soak;
    if (soakMinutes > 0) soak = std::make_unique<SoakDriver>(soakMinutes, soakLog);
    const int status = host.run();
    return status == 0 && soak ? soak->status() : status;
}
