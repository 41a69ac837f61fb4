// blockgrin-sample: the engine's sample scene in the desktop host (window or headless), with the
// host's options.
#include "engine/host/DesktopHost.h"
#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"
#include "samples/engine/SampleScene.h"

int main(int argc, char** argv) {
    engine::HostOptions options;
    engine::OptionTable table("blockgrin-sample");
    engine::HostOptions::declare(table, options);
    if (const int status = table.readCommandLine(argc, argv, options.help); status >= 0) return status;
    engine::DesktopHost host(options);
    host.setStartScene([] { engine::SampleScene::run(); });
    return host.run();
}
