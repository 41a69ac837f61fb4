// Standalone pictures a player must read at a glance: the speed-up sign's words stand clear of
// its chevrons, no colour tile can be taken for the red of a wrong tap, and the small bitmap
// fonts' glyphs carry a dark rim that sets them off from white and black tiles alike.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "content/support/ContentFiles.h"

using namespace content_test;

namespace {

class Picture {
public:
    explicit Picture(const std::string& name) {
        SDL_Surface* loaded = IMG_Load((resourceDir() + "/" + name).c_str());
        if (loaded) surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        if (loaded) SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    const Uint8* at(int x, int y) const {
        return static_cast<const Uint8*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch + x * 4;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// CIE L*a*b* of an sRGB colour, for a distance that follows what the eye sees.
std::array<double, 3> lab(const Uint8* rgb) {
    auto linear = [](Uint8 v) {
        double c = v / 255.0;
        return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
    };
    const double r = linear(rgb[0]), g = linear(rgb[1]), b = linear(rgb[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

TEST(Pictures, SpeedUpWordsStandClearOfTheirChevrons) {
    Picture sign("p8-10-01.png");
    ASSERT_TRUE(sign.loaded());
    // Columns holding white ink, and the runs they form from left to right.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < sign.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < sign.height() && !ink; ++y) {
            const Uint8* p = sign.at(x, y);
            ink = p[0] >= 240 && p[1] >= 240 && p[2] >= 240 && p[3] >= 240;
        }
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    ASSERT_GE(runs.size(), 4u) << "two chevrons and the words";
    // The first and last runs are the chevrons; the words keep 16 pixels from each.
    EXPECT_GE(runs[1].first - runs[0].second, 16) << "left chevron ends at " << runs[0].second;
    EXPECT_GE(runs.back().first - runs[runs.size() - 2].second, 16) << "right chevron starts at " << runs.back().first;
}

TEST(Pictures, NoColourTileLooksLikeTheWrongTapRed) {
    Picture wrong("p3-05.png");
    ASSERT_TRUE(wrong.loaded());
    const auto red = lab(wrong.at(wrong.width() / 2, wrong.height() / 2));
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p4-%02d.png", i);
        Picture tile(name);
        ASSERT_TRUE(tile.loaded()) << name;
        const auto colour = lab(tile.at(tile.width() / 2, tile.height() / 2));
        const double distance = std::hypot(colour[0] - red[0], colour[1] - red[1], colour[2] - red[2]);
        EXPECT_GE(distance, 30) << name << " is too close to the wrong-tap red";
    }
}

// Glyph boxes of a bitmap font, by character, from its .fnt text.
struct GlyphBox {
    int x = 0, y = 0, w = 0, h = 0;
};
std::vector<std::pair<char, GlyphBox>> glyphBoxes(const std::string& fnt, const std::string& characters) {
    const engine::ByteBuffer bytes = readResource(fnt);
    std::istringstream lines(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<std::pair<char, GlyphBox>> boxes;
    for (std::string line; std::getline(lines, line);) {
        int id = 0;
        GlyphBox b;
        if (std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d", &id, &b.x, &b.y, &b.w, &b.h) == 5 &&
            characters.find(char(id)) != std::string::npos)
            boxes.emplace_back(char(id), b);
    }
    return boxes;
}

TEST(Pictures, SmallFontGlyphsHaveADarkRimOfASixteenthOfTheirLine) {
    for (int line : {32, 64}) {
        const std::string base = "fonts/e-" + std::to_string(line);
        Picture page(base + ".png");
        ASSERT_TRUE(page.loaded()) << base;
        const auto boxes = glyphBoxes(base + ".fnt", "0123456789.\"/m");
        ASSERT_EQ(boxes.size(), 14u) << base;
        const int rim = line / 16;
        for (const auto& [character, box] : boxes) {
            // Along every row, from either side: the first visible pixels are dark for at least
            // `rim` pixels before the letter's light ones begin.
            int rows = 0;
            for (int y = box.y; y < box.y + box.h; ++y) {
                auto visible = [&](int x) { return page.at(x, y)[3] >= 128; };
                auto light = [&](int x) { return page.at(x, y)[0] >= 160; };
                int x = box.x;
                while (x < box.x + box.w && !visible(x)) ++x;
                const int from = x;
                while (x < box.x + box.w && visible(x) && !light(x)) ++x;
                if (x == box.x + box.w || !light(x)) continue;  // a row of rim alone
                ++rows;
                EXPECT_GE(x - from, rim) << base << " '" << character << "' row " << y - box.y;
            }
            EXPECT_GT(rows, 0) << base << " '" << character << "' shows a light letter";
        }
    }
}

}  // namespace
