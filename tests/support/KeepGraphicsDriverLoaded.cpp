// Keeps the GL driver loaded for the whole test program. SDL unloads the GL library when its last
// GL window goes; the driver's own allocations then belong to an unloaded module, which the leak
// checker can neither name nor suppress. One extra load here keeps the driver's name on them.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {
class KeepGraphicsDriverLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new KeepGraphicsDriverLoaded);
}  // namespace
