/*
 * Turns one list of rectangles, measured in fractions of the icon's side, into PNGs drawn on a
 * Canvas and into SVG text. Both writers take the list from iconShapes in the same order, since
 * later shapes cover earlier ones, and then add the ring themselves. A change to the board's place
 * (0.11) or side (0.78) therefore has to be made in iconShapes and in both ring calculations.
 */
#include "content/generator/Icons.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "content/generator/Canvas.h"

namespace content {

namespace {

// One rounded rectangle of the icon in units of the icon's side (0..1, y down).
struct IconRect {
    float x, y, w, h, radius;
    const char* color;
};

constexpr int kColumns = 4;
constexpr int kRows = 4;
// The column of the black tile in each row, top row first: a staircase the eye follows down.
constexpr int kBlackColumn[kRows] = {2, 0, 3, 1};

// The icon as a list of shapes: the backdrop, the board's white tiles, the black tiles (the
// lowest one already tapped, in the game's grey) and the board's rim.
std::vector<IconRect> iconShapes() {
    std::vector<IconRect> shapes;
    shapes.push_back({0.03f, 0.03f, 0.94f, 0.94f, 0.2f, "#1E88E5"});
    const float board = 0.11f, side = 0.78f, gap = 0.012f;
    const float cell = side / kColumns;
    // The rim reaches one gap beyond the tiles on each side: from 0.098, 0.804 wide.
    shapes.push_back({board - gap, board - gap, side + 2 * gap, side + 2 * gap, 0.04f, "#0D47A1"});
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const bool black = kBlackColumn[row] == column;
            const bool tapped = black && row == kRows - 1;
            const char* color = tapped ? "#9E9E9E" : black ? "#111111" : "#FAFAFA";
            // Each tile gives up half a gap on every side, so neighbours stand a full gap apart:
            // with cells of 0.195 the first spans 0.116 to 0.299 and the second starts at 0.311.
            shapes.push_back({board + column * cell + gap / 2, board + row * cell + gap / 2, cell - gap, cell - gap,
                              0.015f, color});
        }
    }
    return shapes;
}

bool writePng(const std::string& path, int size) {
    Canvas canvas(size, size);
    const float s = static_cast<float>(size);
    for (const IconRect& r : iconShapes()) {
        // roundRect takes a centre and half sizes, while the list keeps top-left corners and full
        // sizes.
        canvas.fill(shape::roundRect((r.x + r.w / 2) * s, (r.y + r.h / 2) * s, r.w / 2 * s, r.h / 2 * s, r.radius * s),
                    Rgba::hex(r.color));
    }
    // The tapped tile's ring.
    const float cell = 0.78f / kColumns;
    // The centre of the lowest black tile: column 1 gives 0.11 + 1.5 * 0.195 = 0.4025 of the side,
    // and row 3 gives 0.7925 for cy.
    const float cx = (0.11f + (kBlackColumn[kRows - 1] + 0.5f) * cell) * s;
    const float cy = (0.11f + (kRows - 0.5f) * cell) * s;
    canvas.fill(shape::ring(cx, cy, cell * 0.28f * s, cell * 0.05f * s), Rgba::hex("#FFFFFF"));
    return canvas.savePng(path);
}

// The view box is one unit wide and high, so the list's fractions are written without scaling.
bool writeSvg(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 1 1\">\n";
    for (const IconRect& r : iconShapes()) {
        out << "  <rect x=\"" << r.x << "\" y=\"" << r.y << "\" width=\"" << r.w << "\" height=\"" << r.h
            << "\" rx=\"" << r.radius << "\" fill=\"" << r.color << "\"/>\n";
    }
    const float cell = 0.78f / kColumns;
    // An SVG stroke width is the full thickness, so 0.1 of a cell here matches the half thickness
    // of 0.05 in writePng.
    out << "  <circle cx=\"" << 0.11f + (kBlackColumn[kRows - 1] + 0.5f) * cell << "\" cy=\""
        << 0.11f + (kRows - 0.5f) * cell << "\" r=\"" << cell * 0.28f << "\" fill=\"none\" stroke=\"#FFFFFF\""
        << " stroke-width=\"" << cell * 0.1f << "\"/>\n"
        << "</svg>\n";
    // Closing first flushes the buffer, so the one test below catches a failed open, write or
    // flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "content: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeIcons(const std::string& dir, const std::string& appId) {
    namespace fs = std::filesystem;
    bool ok = true;
    for (int size : {48, 64, 128, 256, 512}) {
        const fs::path folder = fs::path(dir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        fs::create_directories(folder, error);
        // The write stands left of && so that the remaining sizes are still written after one
        // fails. A folder that could not be made shows up here too, as its error code is not read.
        ok = writePng((folder / (appId + ".png")).string(), size) && ok;
    }
    const fs::path scalable = fs::path(dir) / "hicolor" / "scalable" / "apps";
    std::error_code error;
    fs::create_directories(scalable, error);
    ok = writeSvg((scalable / (appId + ".svg")).string()) && ok;
    return ok;
}

}  // namespace content
