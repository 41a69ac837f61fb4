// blockgrin-widgets-sample: the framework's widget sample in the desktop host (window or
// headless), with the host's options.
#include "samples/SampleProgram.h"
#include "samples/widgets/ZebWidgetsSample.h"
#include "zeb/publish/ZebCallback.h"

// The framework asks the app for its publishing values through this one call; the sample has none.
void zeb_callback() {}

int main(int argc, char** argv) {
    return runSampleProgram("blockgrin-widgets-sample", argc, argv, [] { ZebWidgetsSample::run(); });
}
