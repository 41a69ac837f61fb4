// The sprite sheets: frames trimmed to their visible pixels, records that agree with each other,
// and a layout that puts every page's pieces where a player expects them once the canvas is
// mapped through the gate onto the screen.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/support/ContentFiles.h"

using namespace content_test;

namespace {

// The design canvas and the gate of a portrait screen.
constexpr double kCanvasW = 720, kCanvasH = 1280, kGateX = 0, kGateY = 160, kGateW = 720, kGateH = 960;

struct Frame {
    std::string sheet;
    double x = 0, y = 0, w = 0, h = 0;      // in the texture
    double offsetX = 0, offsetY = 0;        // y up
    double sourceW = 0, sourceH = 0;
    double colorX = 0, colorY = 0;          // sourceColorRect origin, y down
};

std::map<std::string, Frame> loadFrames() {
    std::map<std::string, Frame> out;
    for (const std::string& path : resourceList()) {
        if (path.rfind("sheets/", 0) != 0 || path.size() < 6 || path.compare(path.size() - 6, 6, ".plist") != 0)
            continue;
        PlistValue root;
        if (!parsePlist(readResource(path), root) || !root.get("frames")) continue;
        for (const auto& [key, f] : root.get("frames")->dict) {
            Frame frame;
            frame.sheet = path;
            std::vector<double> r = plistNumbers(f.get("frame") ? f.get("frame")->text : "");
            std::vector<double> o = plistNumbers(f.get("offset") ? f.get("offset")->text : "");
            std::vector<double> s = plistNumbers(f.get("sourceSize") ? f.get("sourceSize")->text : "");
            std::vector<double> c = plistNumbers(f.get("sourceColorRect") ? f.get("sourceColorRect")->text : "");
            if (r.size() != 4 || o.size() != 2 || s.size() != 2 || c.size() != 4) continue;
            frame.x = r[0], frame.y = r[1], frame.w = r[2], frame.h = r[3];
            frame.offsetX = o[0], frame.offsetY = o[1], frame.sourceW = s[0], frame.sourceH = s[1];
            frame.colorX = c[0], frame.colorY = c[1];
            out[key + "1"] = frame;
        }
    }
    return out;
}

// Where a piece lands on a screen of the given visible size (origin 0, 0): its position record
// mapped through the gate, each coordinate truncated as the framework does.
struct Placed {
    double x, y, w, h;
    double left() const { return x - w / 2; }
    double right() const { return x + w / 2; }
    double bottom() const { return y - h / 2; }
    double top() const { return y + h / 2; }
};

Placed place(const Frame& f, double visibleW, double visibleH) {
    double px = f.sourceW / 2 + f.offsetX, py = f.sourceH / 2 + f.offsetY;
    return {std::trunc((px - kGateX) * visibleW / kGateW), std::trunc((py - kGateY) * visibleH / kGateH), f.w, f.h};
}

class Sheets : public ::testing::Test {
protected:
    void SetUp() override {
        frames = loadFrames();
        ASSERT_FALSE(frames.empty()) << "no sheet frames under " << resourceDir();
    }
    Placed at(const std::string& piece, double w = 720, double h = 1280) {
        auto it = frames.find(piece);
        EXPECT_NE(it, frames.end()) << piece;
        return it == frames.end() ? Placed{0, 0, 0, 0} : place(it->second, w, h);
    }
    std::map<std::string, Frame> frames;
};

bool overlaps(const Placed& a, const Placed& b) {
    return a.left() < b.right() && b.left() < a.right() && a.bottom() < b.top() && b.bottom() < a.top();
}

}  // namespace

TEST_F(Sheets, FramesAreTrimmedInsideTheirTextureAndAgreeWithTheirRecords) {
    std::map<std::string, SDL_Surface*> textures;
    for (const auto& [piece, f] : frames) {
        if (!textures.count(f.sheet)) {
            std::string png = resourceDir() + "/" + f.sheet.substr(0, f.sheet.size() - 6) + ".png";
            SDL_Surface* loaded = IMG_Load(png.c_str());
            ASSERT_NE(loaded, nullptr) << png;
            textures[f.sheet] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
        SDL_Surface* t = textures[f.sheet];
        ASSERT_LE(f.x + f.w, t->w) << piece;
        ASSERT_LE(f.y + f.h, t->h) << piece;
        EXPECT_EQ(f.sourceW, kCanvasW) << piece;
        EXPECT_EQ(f.sourceH, kCanvasH) << piece;
        // The offset is the trimmed centre's distance from the canvas centre (y up).
        EXPECT_DOUBLE_EQ(f.offsetX, f.colorX + f.w / 2 - kCanvasW / 2) << piece;
        EXPECT_DOUBLE_EQ(f.offsetY, kCanvasH / 2 - (f.colorY + f.h / 2)) << piece;
        // Trimmed: every edge row and column of the frame holds a visible pixel.
        auto alpha = [&](int x, int y) {
            return static_cast<const Uint8*>(t->pixels)[static_cast<size_t>(y) * t->pitch + x * 4 + 3];
        };
        int x0 = static_cast<int>(f.x), y0 = static_cast<int>(f.y), x1 = x0 + static_cast<int>(f.w) - 1,
            y1 = y0 + static_cast<int>(f.h) - 1;
        bool top = false, bottom = false, left = false, right = false;
        for (int x = x0; x <= x1; ++x) top |= alpha(x, y0) > 0, bottom |= alpha(x, y1) > 0;
        for (int y = y0; y <= y1; ++y) left |= alpha(x0, y) > 0, right |= alpha(x1, y) > 0;
        EXPECT_TRUE(top && bottom && left && right) << piece << " is not trimmed";
    }
    // No two frames of a sheet share texture pixels.
    for (auto a = frames.begin(); a != frames.end(); ++a)
        for (auto b = std::next(a); b != frames.end(); ++b) {
            if (a->second.sheet != b->second.sheet) continue;
            const Frame &p = a->second, &q = b->second;
            bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
            EXPECT_TRUE(apart) << a->first << " and " << b->first << " overlap in " << p.sheet;
        }
    for (auto& [sheet, surface] : textures) SDL_FreeSurface(surface);
}

TEST_F(Sheets, TextureSizeAndNameComeFromTheMetadata) {
    for (const std::string& path : resourceList()) {
        if (path.rfind("sheets/", 0) != 0 || path.compare(path.size() - 6, 6, ".plist") != 0) continue;
        PlistValue root;
        ASSERT_TRUE(parsePlist(readResource(path), root)) << path;
        const PlistValue* meta = root.get("metadata");
        ASSERT_NE(meta, nullptr) << path;
        EXPECT_EQ(meta->get("format")->number(), 2) << path;
        std::string folder = path.substr(0, path.find_last_of('/') + 1);
        std::string texture = folder + meta->get("textureFileName")->text;
        EXPECT_TRUE(resourceExists(texture)) << texture;
        SDL_Surface* s = IMG_Load((resourceDir() + "/" + texture).c_str());
        ASSERT_NE(s, nullptr);
        std::vector<double> size = plistNumbers(meta->get("size")->text);
        EXPECT_EQ(size, (std::vector<double>{static_cast<double>(s->w), static_cast<double>(s->h)})) << path;
        SDL_FreeSurface(s);
    }
}

TEST_F(Sheets, EveryPieceLandsOnTheScreenOfATypicalAndOfATallPhone) {
    // 720 x 1280 (16:9) and 576 x 1280 (a 20:9 phone, whose sides the fill policy crops).
    for (double w : {720.0, 576.0}) {
        // The pages shrink some pieces: the title page's logo and small buttons to 0.8 when the
        // play button is wider than 65 % of the screen, the mode page's buttons to 0.95 about
        // the centre.
        double titleFactor = at("p1-08.png1", w).w > 0.65 * w ? 0.8 : 1.0;
        for (const auto& [piece, f] : frames) {
            if (piece == "p6-02.png1") continue;  // the lane strip is placed by the parkour board
            Placed p = place(f, w, 1280);
            if (piece == "p1-02.png1" || piece == "p1-10.png1" || piece == "p1-12.png1" || piece == "p1-13.png1")
                p.w *= titleFactor, p.h *= titleFactor;
            if (piece.rfind("p2-", 0) == 0) {
                p = {w / 2 + (p.x - w / 2) * 0.95, 640 + (p.y - 640) * 0.95, p.w * 0.95, p.h * 0.95};
            }
            EXPECT_GE(p.left(), -1) << piece << " at width " << w;
            EXPECT_LE(p.right(), w + 1) << piece << " at width " << w;
            EXPECT_GE(p.bottom(), -1) << piece;
            EXPECT_LE(p.top(), 1281) << piece;
        }
    }
}

TEST_F(Sheets, ModeButtonsStayApartOnATallPhone) {
    // Positions follow the screen's width, sizes do not: the columns must not collide at 20:9.
    for (int i = 1; i <= 11; i += 2) {
        char left[32], right[32];
        std::snprintf(left, sizeof left, "p2-%02d.png1", i);
        std::snprintf(right, sizeof right, "p2-%02d.png1", i + 1);
        EXPECT_FALSE(overlaps(at(left, 576), at(right, 576))) << left << " " << right;
    }
}

TEST_F(Sheets, TitlePageStacksLogoPlayAndHelpAboveARowOfThree) {
    Placed logo = at("p1-02.png1"), play = at("p1-08.png1"), help = at("p1-09.png1");
    Placed sound = at("p1-10.png1"), share = at("p1-12.png1"), more = at("p1-13.png1");
    EXPECT_GT(logo.y, 1280 * 0.7);
    EXPECT_NEAR(play.y, 640, 1280 * 0.08) << "play sits in the middle";
    EXPECT_NEAR(play.x, 360, 2);
    EXPECT_GT(logo.bottom(), play.top());
    EXPECT_GT(play.bottom(), help.top());
    EXPECT_GT(help.bottom(), sound.top());
    EXPECT_EQ(sound.y, share.y);
    EXPECT_EQ(share.y, more.y);
    EXPECT_LT(sound.right(), share.left());
    EXPECT_LT(share.right(), more.left());
    // The privacy button's strip at the bottom stays free.
    EXPECT_GT(sound.bottom(), 1280 * 0.06);
    // The narrow-screen rule: at 16:9 the play button stays below 65 % of the width.
    EXPECT_LT(play.w, 720 * 0.65);
}

TEST_F(Sheets, ModePageIsAGridOfTwelveInTagOrder) {
    std::vector<Placed> buttons;
    char name[32];
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(name, sizeof name, "p2-%02d.png1", i);
        buttons.push_back(at(name));
    }
    std::set<double> xs, ys;
    for (const Placed& b : buttons) xs.insert(b.x), ys.insert(b.y);
    EXPECT_EQ(xs.size(), 2u);
    EXPECT_EQ(ys.size(), 6u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) EXPECT_FALSE(overlaps(buttons[i], buttons[j])) << i + 1 << " " << j + 1;
        // Reading order: left then right, rows from the top down.
        if (i + 1 < buttons.size()) {
            if (i % 2 == 0) {
                EXPECT_EQ(buttons[i].y, buttons[i + 1].y);
                EXPECT_LT(buttons[i].x, buttons[i + 1].x);
            } else {
                EXPECT_GT(buttons[i].y, buttons[i + 1].y);
            }
        }
    }
    EXPECT_NEAR((*xs.begin() + *xs.rbegin()) / 2, 360, 2) << "the grid is centred";
}

TEST_F(Sheets, GameOverLayerReadsTitleResultBestAndButtonsFromTheTop) {
    Placed title = at("p8-01.png1"), outcome = at("p5-02.png1"), best = at("p5-03.png1");
    Placed again = at("p5-04.png1"), share = at("p5-05.png1"), modes = at("p5-06.png1");
    EXPECT_GT(title.bottom(), outcome.top());
    EXPECT_GT(outcome.bottom(), best.top());
    EXPECT_GT(best.bottom(), again.top());
    EXPECT_EQ(again.y, share.y);
    EXPECT_EQ(share.y, modes.y);
    EXPECT_LT(again.right(), share.left());
    EXPECT_LT(share.right(), modes.left());
    // The best value is drawn to the right of its caption; the caption leaves it room.
    EXPECT_LT(best.right() + 50 + 120, 720);
    // Failure and success share one place (up to their trimmed margins); every mode's title
    // shares the title's place.
    EXPECT_NEAR(at("p5-01.png1").y, outcome.y, 10);
    EXPECT_NEAR(at("p5-01.png1").x, outcome.x, 10);
    char name[32];
    for (int i = 1; i <= 11; ++i) {
        std::snprintf(name, sizeof name, "p8-%02d.png1", i);
        EXPECT_EQ(at(name).y, title.y) << name;
    }
    // The new-record badge and its second frame sit together at the title's height or above.
    EXPECT_EQ(at("p5-07.png1").x, at("p5-07-01.png1").x);
    EXPECT_GE(at("p5-07.png1").y, title.y);
}

// The layout's pages for the contact sheet, and the pieces drawn over another on purpose ("on=").
struct LayoutPages {
    std::vector<std::pair<std::string, std::vector<std::string>>> pages;
    std::map<std::string, std::string> drawnOn;
};

LayoutPages readLayoutPages() {
    std::ifstream in(layoutPath());
    LayoutPages out;
    std::string line, joined;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        joined += line;
        std::istringstream words(joined);
        joined.clear();
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "page") {
            std::string name, background, piece;
            words >> name >> background;
            std::vector<std::string> pieces;
            while (words >> piece) pieces.push_back(piece);
            out.pages.emplace_back(name, pieces);
        } else {
            for (std::string word; words >> word;)
                if (word.rfind("on=", 0) == 0) out.drawnOn[first] = word.substr(3);
        }
    }
    return out;
}

// Sizes stay in design units while places follow the screen, so every page is checked over the
// portrait shapes the game supports: from 3:4 (a visible area of 720 x 960) to 9:21 (549 x 1280).
TEST_F(Sheets, EveryPageKeepsItsPiecesApartAndOnScreenFromThreeByFourToNineByTwentyOne) {
    const LayoutPages layout = readLayoutPages();
    ASSERT_GE(layout.pages.size(), 5u);
    for (double shape : {3.0 / 4, 2.0 / 3, 10.0 / 16, 9.0 / 16, 9.0 / 18, 9.0 / 19.5, 9.0 / 20, 9.0 / 21}) {
        // The fill policy: the design width shows whole on wide shapes, the height on tall ones.
        const double w = shape >= 720.0 / 1280 ? 720 : 1280 * shape;
        const double h = shape >= 720.0 / 1280 ? 720 / shape : 1280;
        for (const auto& [page, pieces] : layout.pages) {
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (!frames.count(pieces[i])) continue;  // a loose picture, not a placed piece
                const Placed a = at(pieces[i], w, h);
                const std::string where = page + " at " + std::to_string(int(w)) + " x " + std::to_string(int(h)) + ": ";
                EXPECT_TRUE(a.left() >= 0 && a.right() <= w && a.bottom() >= 0 && a.top() <= h)
                    << where << pieces[i] << " leaves the screen";
                for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                    if (!frames.count(pieces[j])) continue;
                    auto on = [&](const std::string& x, const std::string& y) {
                        auto it = layout.drawnOn.find(x);
                        return it != layout.drawnOn.end() && it->second == y;
                    };
                    if (on(pieces[i], pieces[j]) || on(pieces[j], pieces[i])) continue;
                    EXPECT_FALSE(overlaps(a, at(pieces[j], w, h))) << where << pieces[i] << " and " << pieces[j] << " overlap";
                }
            }
        }
    }
}

// The twelve mode buttons: one caption size (the first letters, all capitals or digits, stand
// equally tall) and the caption centred between icon and rim with room on both sides.
TEST_F(Sheets, ModeButtonCaptionsShareOneSizeAndEqualMargins) {
    const std::string png = resourceDir() + "/sheets/mode.png";
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << png;
    SDL_Surface* t = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto white = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(t->pixels) + static_cast<size_t>(y) * t->pitch + x * 4;
        return p[0] >= 245 && p[1] >= 245 && p[2] >= 245 && p[3] >= 245;
    };
    // The trimmed frame starts at the body's left rim; the icon box ends 18 + 0.44 x height in
    // from the picture's edge, 2 left of the rim.
    std::set<int> capHeights;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p2-%02d.png1", i);
        ASSERT_TRUE(frames.count(name)) << name;
        const Frame& f = frames[name];
        const int fx = int(f.x), fy = int(f.y), fw = int(f.w), fh = int(f.h);
        const int iconRight = int(std::ceil(18 + 0.44 * 124 - 2));
        int x0 = fw, x1 = -1;
        for (int x = iconRight + 1; x < fw - 6; ++x)
            for (int y = 10; y < fh - 14; ++y)
                if (white(fx + x, fy + y)) x0 = std::min(x0, x), x1 = std::max(x1, x);
        ASSERT_LT(x0, x1) << name << " has no caption";
        // The first glyph: the columns from x0 up to the first column without ink.
        int glyphEnd = x0, top = fh, bottom = -1;
        for (int x = x0;; ++x) {
            bool ink = false;
            for (int y = 10; y < fh - 14; ++y)
                if (white(fx + x, fy + y)) ink = true, top = std::min(top, y), bottom = std::max(bottom, y);
            if (!ink) break;
            glyphEnd = x;
        }
        (void)glyphEnd;
        capHeights.insert(bottom - top + 1);
        const int left = x0 - iconRight, right = fw - 1 - x1;
        EXPECT_GE(std::min(left, right), 8) << name << ": " << left << " from the icon, " << right << " from the rim";
        EXPECT_LE(std::abs(left - right), 3) << name << ": " << left << " from the icon, " << right << " from the rim";
    }
    SDL_FreeSurface(t);
    ASSERT_FALSE(capHeights.empty());
    EXPECT_LE(*capHeights.rbegin() - *capHeights.begin(), 1) << "cap heights from " << *capHeights.begin() << " to "
                                                             << *capHeights.rbegin();
}

TEST_F(Sheets, HelpPagesLeaveRoomForTheirDemoBetweenTextAndBack) {
    Placed title = at("p9-02.png1"), back = at("p9-03.png1");
    char name[32];
    for (int i = 4; i <= 14; ++i) {
        std::snprintf(name, sizeof name, "p9-%02d.png1", i);
        Placed text = at(name);
        EXPECT_NEAR(text.x, 360, 2) << name;
        // The page hangs the text 20 below the title; the demo needs a third of the screen.
        double textBottom = title.bottom() - 20 - text.h;
        EXPECT_GT(textBottom - 20 - (back.top() + 20), 1280 / 3.0) << name;
    }
}
