// blockgrin-widgets-sample: the framework's widget sample in the desktop host (window or
// headless), with the host's options.
#include "engine/host/DesktopHost.h"
#include "engine/host/HostOptions.h"
#include "engine/host/OptionTable.h"
#include "samples/widgets/ZebWidgetsSample.h"
#include "zeb/publish/ZebCallback.h"

// The framework asks the app for its publishing values through this one call; the sample has none.
void zeb_callback() {}

int main(int argc, char** argv) {
    engine::HostOptions options;
    engine::OptionTable table("blockgrin-widgets-sample");
    engine::HostOptions::declare(table, options);
    if (const int status = table.readCommandLine(argc, argv, options.help); status >= 0) return status;
    engine::DesktopHost host(options);
    host.setStartScene([] { ZebWidgetsSample::run(); });
    return host.run();
}
