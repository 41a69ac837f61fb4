#pragma once
// Running the desktop program of the same build from a test, a temporary folder per test, and
// telling the game's pages apart on a screenshot by pixels that only that page has.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"

namespace e2e {

/// The program of the same build: tests/test_e2e -> app/blockgrin.
inline std::string program() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "app" / "blockgrin").string();
}

/// The leak checker's options for the program: the project's list of driver leaks to ignore.
inline std::string leakOptions() {
    const std::string file = (std::filesystem::path(BLOCKGRIN_TEST_DATA_DIR).parent_path() / "lsan.supp").string();
    return "suppressions=" + file + ":print_suppressions=0";
}

struct Result {
    int status;
    std::string output;
};

/// Runs the program with `args` (and `env` before it), output and errors together.
inline Result run(const std::string& args, const std::string& env = "") {
    std::string command = env + " LSAN_OPTIONS='" + leakOptions() + "' '" + program() + "' " + args + " 2>&1";
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

/// A test with a folder of its own (ending in '/'), removed afterwards.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = (std::filesystem::temp_directory_path() /
               ("blockgrin-e2e-" + std::string(info->name()) + "-" + std::to_string(::getpid())))
                  .string() + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        engine::AutoreleasePool::instance().drain();  // no frame runs here to drain it
    }
    std::string dir;
};

// ---- Which page a screenshot shows --------------------------------------------------------------

enum class Shade { Red, Orange, Green, Dark };

/// Whether the pixel's colour is of that shade.
inline bool isShade(std::uint32_t rgba, Shade shade) {
    const int r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF;
    switch (shade) {
        case Shade::Red: return r > 200 && g < 110 && b < 110;
        case Shade::Orange: return r > 230 && g > 100 && g < 180 && b < 60;
        case Shade::Green: return g > 150 && r < 120 && b < 120;
        case Shade::Dark: return r < 70 && g < 70 && b < 70;
    }
    return false;
}

struct Probe {
    float x, y;  ///< fractions of the picture's width and height, from the top left
    Shade shade;
};

enum class Stop { Title, Modes, StartOverlay, GameOver };

/// The pixels only that page has, at the 9:16 portrait layout: the title's red Play button; the
/// mode page's orange "30 Seconds" and dark Back buttons; the start overlay's green Start button
/// over the dimmed board; the game-over layer's green Again and dark Modes buttons.
inline std::vector<Probe> probesOf(Stop stop) {
    switch (stop) {
        case Stop::Title: return {{0.222f, 0.426f, Shade::Red}, {0.417f, 0.477f, Shade::Red}, {0.722f, 0.426f, Shade::Red}};
        case Stop::Modes:
            return {{0.139f, 0.266f, Shade::Orange}, {0.417f, 0.313f, Shade::Orange},
                    {0.583f, 0.805f, Shade::Dark}, {0.875f, 0.840f, Shade::Dark}};
        case Stop::StartOverlay:
            return {{0.278f, 0.922f, Shade::Green}, {0.694f, 0.961f, Shade::Green}, {0.139f, 0.547f, Shade::Dark}};
        case Stop::GameOver:
            return {{0.250f, 0.750f, Shade::Green}, {0.083f, 0.805f, Shade::Green},
                    {0.833f, 0.750f, Shade::Dark}, {0.917f, 0.805f, Shade::Dark}};
    }
    return {};
}

inline const char* nameOf(Stop stop) {
    switch (stop) {
        case Stop::Title: return "the title page";
        case Stop::Modes: return "the mode page";
        case Stop::StartOverlay: return "the start overlay";
        case Stop::GameOver: return "the game-over layer";
    }
    return "?";
}

/// Whether the picture at `file` shows `stop`; "" when it does, else what is wrong.
inline std::string checkShows(const std::string& file, Stop stop) {
    engine::RefPtr<engine::Image> image(engine::Image::create());
    if (!image->initWithImageFile(file)) return "no picture at " + file;
    for (const Probe& p : probesOf(stop)) {
        const int x = int(p.x * float(image->getWidth())), y = int(p.y * float(image->getHeight()));
        if (!isShade(image->pixelAt(x, y), p.shade)) {
            char text[160];
            std::snprintf(text, sizeof text, "%s does not show %s: pixel (%d, %d) is #%06x", file.c_str(), nameOf(stop),
                          x, y, unsigned(image->pixelAt(x, y) & 0xFFFFFF));
            return text;
        }
    }
    return "";
}

}  // namespace e2e
