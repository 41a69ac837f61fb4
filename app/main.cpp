// The desktop program. With --headless --frames N it runs an empty scene for N frames without a
// window; the windowed game arrives with the desktop host.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Scene.h"

int main(int argc, char** argv) {
    bool headless = false;
    long frames = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 0 || frames > 10'000'000) {
                std::fprintf(stderr, "blockgrin: --frames wants a whole number from 0 to 10000000, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "blockgrin: unknown option \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (!headless) {
        std::puts("blockgrin: the game window arrives with the desktop host; run with --headless --frames N for now.");
        return 0;
    }
    engine::HeadlessRunner runner(engine::Size(720, 1280));
    engine::SceneRunner::instance().runWithScene(engine::Scene::create());
    runner.stepFrames(static_cast<int>(frames));
    std::printf("blockgrin: ran %llu headless frames\n", engine::SceneRunner::instance().getFrameCount());
    return 0;
}
