#pragma once
// Running the desktop program of the same build from a test, a temporary folder per test, and
// telling the game's pages apart on a screenshot by pixels that only that page has.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"

namespace e2e {

/// A program of the same build by its place in the build tree: "app/blockgrin" (the game, from
/// tests/test_e2e), "samples/blockgrin-sample", "tools/blockgrin-soak".
inline std::string program(const std::string& place = "app/blockgrin") {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / place).string();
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

/// Runs the program at `place` (see program()) with `args` (and `env` before it), output and
/// errors together.
inline Result runProgram(const std::string& place, const std::string& args, const std::string& env = "") {
    std::string command = env + " LSAN_OPTIONS='" + leakOptions() + "' '" + program(place) + "' " + args + " 2>&1";
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

/// Runs the game with `args` (and `env` before it).
inline Result run(const std::string& args, const std::string& env = "") { return runProgram("app/blockgrin", args, env); }
/// Runs the engine's sample program with `args` (and `env` before it).
inline Result runSample(const std::string& args, const std::string& env = "") {
    return runProgram("samples/blockgrin-sample", args, env);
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

// ---- Where the pieces are, and which page a screenshot shows -------------------------------------
//
// Both come from the layout description the content is made from (content/layout.txt), so the
// tests follow the art when it moves: a piece's centre lands at its fractions of the screen.

struct Piece {
    float width = 0, height = 0;  ///< design units
    float fx = 0, fy = 0;         ///< centre, fractions of the visible area (y up)
    std::uint32_t colour = 0;     ///< 0xRRGGBB of its "color=", 0 when it has none
};

/// The piece `name` ("p1-08.png1") of the layout; a test fails when it is not there.
inline Piece piece(const std::string& name) {
    const char* source = std::getenv("BLOCKGRIN_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/content/layout.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string first, kind, size;
        Piece p;
        if (!(fields >> first) || first != name || !(fields >> kind >> size >> p.fx >> p.fy)) continue;
        std::sscanf(size.c_str(), "%fx%f", &p.width, &p.height);
        const std::size_t colour = line.find("color=#");
        if (colour != std::string::npos) p.colour = std::uint32_t(std::stoul(line.substr(colour + 7, 6), nullptr, 16));
        return p;
    }
    ADD_FAILURE() << "no piece " << name << " in content/layout.txt";
    return {};
}

/// A piece's rectangle in view pixels (y down) of a frame of `frameW` x `frameH` showing the
/// 720 x 1280 design; `scale` shrinks it about the screen's centre (the mode page's buttons
/// stand in a container at 95 %).
struct Box {
    float left, top, width, height;
    int centreX() const { return int(left + width / 2); }
    int centreY() const { return int(top + height / 2); }
};
inline Box boxOf(const Piece& p, float scale = 1.0f, float frameW = 720, float frameH = 1280) {
    const float cx = frameW / 2 + (p.fx * frameW - frameW / 2) * scale;
    const float cy = frameH / 2 + ((1 - p.fy) * frameH - frameH / 2) * scale;
    const float w = p.width * scale * frameW / 720, h = p.height * scale * frameH / 1280;
    return {cx - w / 2, cy - h / 2, w, h};
}

enum class Stop { Title, Modes, StartOverlay, GameOver };

/// The start button of a game's overlay, where the board puts it: centred, its height x 0.55 +
/// 10 above the bottom.
inline Piece startButton() {
    Piece p = piece("p9-15.png1");
    p.fx = 0.5f;
    p.fy = (p.height * 0.55f + 10) / 1280;
    return p;
}

struct PagePiece {
    Piece piece;
    float scale;
    const char* what;
};

/// The pieces only that page shows: the title's Play button; the mode page's "30 Seconds" and
/// Back buttons; the start overlay's Start button; the game-over layer's Again and Modes buttons.
inline std::vector<PagePiece> piecesOf(Stop stop) {
    switch (stop) {
        case Stop::Title: return {{piece("p1-08.png1"), 1, "Play"}};
        case Stop::Modes: return {{piece("p2-03.png1"), 0.95f, "30 Seconds"}, {piece("p2-12.png1"), 0.95f, "Back"}};
        case Stop::StartOverlay: return {{startButton(), 1, "Start"}};
        case Stop::GameOver: return {{piece("p5-04.png1"), 1, "Again"}, {piece("p5-06.png1"), 1, "Modes"}};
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

/// Whether the picture at `file` shows `stop`: a third or more of the inner part of each of the
/// page's pieces has the piece's own colour (give or take its shading). "" when it does, else
/// what is wrong.
inline std::string checkShows(const std::string& file, Stop stop) {
    engine::RefPtr<engine::Image> image(engine::Image::create());
    if (!image->initWithImageFile(file)) return "no picture at " + file;
    const float w = float(image->getWidth()), h = float(image->getHeight());
    for (const PagePiece& pp : piecesOf(stop)) {
        const Box box = boxOf(pp.piece, pp.scale, w, h);
        const int r0 = int(pp.piece.colour >> 16) & 0xFF, g0 = int(pp.piece.colour >> 8) & 0xFF, b0 = int(pp.piece.colour) & 0xFF;
        int near = 0, all = 0;
        for (float y = box.top + box.height * 0.15f; y < box.top + box.height * 0.85f; y += 2)
            for (float x = box.left + box.width * 0.15f; x < box.left + box.width * 0.85f; x += 2) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const std::uint32_t rgba = image->pixelAt(int(x), int(y));
                const int dr = int(rgba & 0xFF) - r0, dg = int((rgba >> 8) & 0xFF) - g0, db = int((rgba >> 16) & 0xFF) - b0;
                near += dr * dr + dg * dg + db * db < 60 * 60;
                ++all;
            }
        if (all == 0 || near * 3 < all) {
            return file + " does not show " + nameOf(stop) + ": its " + pp.what + " button has " + std::to_string(near) +
                   " of " + std::to_string(all) + " pixels of its colour";
        }
    }
    return "";
}

}  // namespace e2e
