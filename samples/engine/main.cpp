// blockgrin-sample: the engine's sample scene in the desktop host (window or headless), with the
// host's options.
#include "samples/SampleProgram.h"
#include "samples/engine/SampleScene.h"

int main(int argc, char** argv) {
    return runSampleProgram("blockgrin-sample", argc, argv, [] { engine::SampleScene::run(); });
}
