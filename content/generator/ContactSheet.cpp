#include "content/generator/ContactSheet.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/generator/BitmapFonts.h"

namespace content {

namespace {

constexpr int kCell = 200, kLabel = 34, kColumns = 8;

void checker(Canvas& c, float x, float y, float w, float h) {
    c.fillWith(shape::roundRect(x + w / 2, y + h / 2, w / 2, h / 2, 0), [&](float px, float py) {
        int i = static_cast<int>((px - x) / 16), j = static_cast<int>((py - y) / 16);
        return (i + j) % 2 ? Rgba::bytes(150, 150, 160) : Rgba::bytes(110, 110, 120);
    });
}

void labelText(Canvas& c, const std::string& text, float cx, float y, int size = 14, Rgba color = {1, 1, 1, 1}) {
    TextStyle style;
    style.size = size;
    style.bold = false;
    style.color = color;
    style.size = Canvas::fitSize(text, kCell - 6, style);
    c.text(text, cx, y, style);
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool picturesSheet(const std::string& path, const Tree& tree) {
    std::vector<std::pair<std::string, const Canvas*>> items;
    for (const auto& [name, canvas] : tree.pieces()) items.emplace_back(name, &canvas);
    for (const auto& [name, canvas] : tree.pictures())
        if (name.rfind("sheets/", 0) != 0 && name.rfind("fonts/", 0) != 0) items.emplace_back(name, &canvas);
    int rows = static_cast<int>((items.size() + kColumns - 1) / kColumns);
    Canvas sheet(kColumns * kCell, rows * (kCell + kLabel), Rgba::bytes(45, 45, 52));
    for (size_t i = 0; i < items.size(); ++i) {
        float x = static_cast<float>(i % kColumns * kCell), y = static_cast<float>(i / kColumns * (kCell + kLabel));
        const Canvas& pic = *items[i].second;
        float scale = std::min(1.f, std::min((kCell - 10.f) / pic.width(), (kCell - 10.f) / pic.height()));
        float w = pic.width() * scale, h = pic.height() * scale;
        float px = x + (kCell - w) / 2, py = y + (kCell - h) / 2;
        checker(sheet, px, py, w, h);
        sheet.draw(pic, px, py, scale);
        labelText(sheet, items[i].first, x + kCell / 2.f, y + kCell + 6);
    }
    return sheet.savePng(path);
}

// The bitmap fonts, drawn from their .fnt files and pages as a label would draw them, on light and
// dark ground, with the line's top and baseline marked.
// Room for a sample in one column of the font sheet (its box is 680 wide, the text starts 4 in).
constexpr int kFontColumn = 672;

bool fontsSheet(const std::string& path, const Tree& tree) {
    Canvas sheet(1400, 40 + 2 * (32 + 64 + 128) + 6 * 16, Rgba::bytes(45, 45, 52));
    float y = 20;
    for (int size : {32, 64, 128}) {
        std::string base = "fonts/e-" + std::to_string(size);
        auto page = tree.pictures().find(base + ".png");
        if (page == tree.pictures().end()) continue;
        std::string fnt = readText(tree.root() + "/" + base + ".fnt");
        int baseline = 0;
        if (size_t at = fnt.find(" base="); at != std::string::npos) baseline = std::atoi(fnt.c_str() + at + 6);
        const char* samples[2] = {"0123456789 12.34\" 120 m 45/60", "Tap Best AZaz ./:-"};
        for (int k = 0; k < 2; ++k) {
            sheet.fill(shape::roundRect(350, y + size / 2.f, 340, size / 2.f, 0), Rgba::bytes(235, 235, 235));
            sheet.fill(shape::roundRect(1050, y + size / 2.f, 340, size / 2.f, 0), Rgba::bytes(20, 20, 20));
            sheet.fill(shape::roundRect(700, y + baseline, 700, 0.5f, 0), Rgba::bytes(0, 160, 255, 200));
            std::string text = samples[k];
            if (size == 128) text = k == 0 ? "12.34\" 60/60" : "Tap 7 m";
            // Each sample stays in its own column: drop words from its end until it fits.
            Canvas measure(1, 1);
            while (drawWithBitmapFont(measure, fnt, page->second, text, 0, 0, Rgba::bytes(0, 0, 0)) > kFontColumn &&
                   text.find(' ') != std::string::npos) {
                text.erase(text.rfind(' '));
            }
            drawWithBitmapFont(sheet, fnt, page->second, text, 14, y, Rgba::bytes(255, 64, 64));
            drawWithBitmapFont(sheet, fnt, page->second, text, 714, y, Rgba::bytes(60, 225, 64));
            y += size + 16;
        }
    }
    return sheet.savePng(path);
}

bool pagesSheet(const std::string& path, const Tree& tree, const Layout& layout, const std::vector<PackedFrame>& frames) {
    // Each page as a 720 x 1280 screen, drawn at half size, with pieces placed through the gate.
    const float visibleW = 720, visibleH = 1280, scale = 0.5f;
    const int panelW = static_cast<int>(visibleW * scale), panelH = static_cast<int>(visibleH * scale);
    int count = static_cast<int>(layout.pages.size());
    Canvas sheet(std::max(1, count) * (panelW + 20) + 20, panelH + 60, Rgba::bytes(45, 45, 52));
    for (int i = 0; i < count; ++i) {
        const PagePreview& page = layout.pages[i];
        float ox = 20.f + i * (panelW + 20), oy = 40;
        Canvas screen(static_cast<int>(visibleW), static_cast<int>(visibleH));
        if (page.background == "board") {
            // A board of four columns, one black tile per row, as the attract demo shows.
            const int blacks[] = {1, 3, 0, 2, 1};
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 4; ++col) {
                    auto pic = tree.pictures().find(col == blacks[r] ? "p3-03.png" : "p3-02.png");
                    if (pic != tree.pictures().end()) screen.draw(pic->second, col * 180.f, r * 300.f, 180.f / 192.f);
                }
        } else if (page.background == "parkour") {
            // The parkour board as the game lays it out (768 units wide, squeezed to the screen
            // here): lanes and side strips added onto black, red blocks, the black runner.
            Canvas board(768, 1280, Rgba{0, 0, 0, 1});
            auto lane = tree.pieces().find("p6-02.png1");
            auto strip = tree.pictures().find("p6-01.png");
            auto block = tree.pictures().find("p3-09.png");
            auto runner = tree.pictures().find("p3-03.png");
            const int lanes[4] = {132, 300, 468, 636};
            // Lane and strip pictures repeat down their columns (1270 high, on a 1280 board).
            for (int top = 0; top < board.height(); top += lane != tree.pieces().end() ? lane->second.height() : board.height()) {
                if (lane != tree.pieces().end())
                    for (int x : lanes) board.drawAdditive(lane->second, x - lane->second.width() / 2, top);
                if (strip != tree.pictures().end()) {
                    board.drawAdditive(strip->second, 0, top);
                    board.drawAdditive(strip->second.mirrored(), 720, top);
                }
            }
            if (block != tree.pictures().end())
                for (auto [l, y] : {std::pair{0, 200}, std::pair{2, 360}, std::pair{3, 40}, std::pair{1, 620}})
                    board.draw(block->second, lanes[l] - 80.f, static_cast<float>(y));
            if (runner != tree.pictures().end()) board.draw(runner->second, lanes[1] - 78.f, 1280 - 100 - 128.f, 156.f / 192);
            // Stretched as the game stretches it: to the visible width and to the visible height.
            screen.draw(board, 0, 0, visibleW / 768, visibleH / 1280, 1.0f);
        } else if (page.background.rfind('#', 0) == 0) {
            screen.clear(Rgba::hex(page.background));
        } else if (auto bg = tree.pictures().find(page.background); bg != tree.pictures().end()) {
            screen.draw(bg->second, 0, 0, std::max(visibleW / bg->second.width(), visibleH / bg->second.height()));
        }
        for (const std::string& name : page.pieces) {
            auto frame = std::find_if(frames.begin(), frames.end(), [&](const PackedFrame& f) { return f.piece == name; });
            auto drawn = tree.pieces().find(name);
            if (frame == frames.end() || drawn == tree.pieces().end()) continue;
            // The png1 position record, then the gate mapping (truncating, as the game does).
            float px = frame->sourceW / 2.f + frame->offsetX, py = frame->sourceH / 2.f + frame->offsetY;
            float sx = std::trunc((px - layout.gateX) * visibleW / layout.gateWidth);
            float sy = std::trunc((py - layout.gateY) * visibleH / layout.gateHeight);
            int tx = 0, ty = 0, tw = 0, th = 0;
            drawn->second.opaqueBounds(tx, ty, tw, th);
            Canvas trimmed = drawn->second.crop(tx, ty, tw, th);
            screen.draw(trimmed, sx - tw / 2.f, visibleH - sy - th / 2.f);
        }
        // The privacy button's place at the bottom: it belongs to the title page only.
        if (page.name == "title")
            screen.fill(shape::roundRect(visibleW / 2, visibleH * (1 - 0.018f), 90, 14, 7), Rgba::bytes(255, 255, 255, 80));
        sheet.draw(screen, ox, oy, scale);
        labelText(sheet, page.name, ox + panelW / 2.f, 10, 20);
    }
    return sheet.savePng(path);
}

}  // namespace

bool writeContactSheets(const std::string& folder, const Tree& tree, const Layout& layout,
                        const std::vector<PackedFrame>& frames) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = picturesSheet(folder + "/pictures.png", tree);
    ok = fontsSheet(folder + "/fonts.png", tree) && ok;
    return pagesSheet(folder + "/pages.png", tree, layout, frames) && ok;
}

}  // namespace content
