/*
 * Paints shapes, text and other canvases into a float RGBA picture and saves it as PNG. Pixels are
 * stored premultiplied, while colours passed in are plain; blend does the conversion, and most
 * painting goes through it. Shapes are signed distance functions, negative inside, with a bounding
 * box that limits which pixels fillWith visits. Text is rendered by SDL_ttf in white, from fonts
 * that Fonts opens once and shares, and is tinted while being copied. The font folder has to be
 * set before the first text is measured or drawn.
 */
#include "content/generator/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Rgba Rgba::hex(const std::string& text) {
    // Accepts #RRGGBB and #RRGGBBAA. Wrong lengths and bad digits give opaque black rather than an
    // error.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return {0, 0, 0, 1};
    int v[4] = {0, 0, 0, 255};
    // The index steps over digit pairs after the '#': in "#FF8000" the pairs give 255, 128 and 0,
    // and alpha keeps its preset 255.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return {0, 0, 0, 1};
        v[i / 2] = hi * 16 + lo;
    }
    return bytes(v[0], v[1], v[2], v[3]);
}

// Alpha is mixed like the colours. The factor is not clamped, so callers keep it within 0 to 1.
Rgba Rgba::mix(const Rgba& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

namespace shape {
Sdf roundRect(float cx, float cy, float hw, float hh, float radius) {
    return {[=](float x, float y) {
        // Measures from a box shrunk by the radius, which rounds the corners. With half sizes 10
        // and radius 3, the middle of the right edge has qx 3 and distance 3 - 3 = 0, and the
        // centre gives -7 - 3 = -10. The box returned below is one pixel larger on each side to
        // leave room for the soft edge.
        float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
    }, cx - hw - 1, cy - hh - 1, cx + hw + 1, cy + hh + 1};
}
Sdf circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r - 1, cy - r - 1, cx + r + 1,
            cy + r + 1};
}
// The thickness t is counted to both sides of the radius: r 20 and t 2 cover 18 to 22.
Sdf ring(float cx, float cy, float r, float t) {
    float e = r + t + 1;
    return {[=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - t; }, cx - e, cy - e, cx + e,
            cy + e};
}
Sdf segment(float ax, float ay, float bx, float by, float t) {
    return {[=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        // Position of the nearest point along the line, clamped to its ends, which makes the caps
        // round. A segment of zero length becomes a circle of radius t.
        float h = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
        return std::hypot(px - dx * h, py - dy * h) - t;
    }, std::min(ax, bx) - t - 1, std::min(ay, by) - t - 1, std::max(ax, bx) + t + 1, std::max(ay, by) + t + 1};
}
// Points come as a flat list of x and y and the outline closes itself. At least one point is
// needed. The bounds are collected first because the list is then moved into the function.
Sdf polygon(std::vector<float> v) {
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        bx0 = std::min(bx0, v[i]), bx1 = std::max(bx1, v[i]);
        by0 = std::min(by0, v[i + 1]), by1 = std::max(by1, v[i + 1]);
    }
    return {[v = std::move(v)](float x, float y) {
        size_t n = v.size() / 2;
        float d = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
        float s = 1;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
            float wx = x - v[2 * i], wy = y - v[2 * i + 1];
            // Divides by the squared edge length, so neighbouring points, including the last and
            // the first, must differ.
            float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
            float bx = wx - ex * h, by = wy - ey * h;
            d = std::min(d, bx * bx + by * by);
            bool c1 = y >= v[2 * i + 1], c2 = y < v[2 * j + 1], c3 = ex * wy > ey * wx;
            // Each edge that a horizontal ray from the point crosses flips the sign, so an odd
            // number of crossings means inside. This works for either winding direction and for
            // concave outlines.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    }, bx0 - 1, by0 - 1, bx1 + 1, by1 + 1};
}
Sdf unite(Sdf a, Sdf b) {
    // The bounds are read before the shapes are moved into the function on the next line; the
    // order must stay.
    Sdf out{nullptr, std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    out.distance = [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
    return out;
}
Sdf subtract(Sdf a, Sdf b) {
    // Cutting away can only shrink a shape, so the bounds of the first one still hold.
    Sdf out{nullptr, a.x0, a.y0, a.x1, a.y1};
    out.distance = [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
    return out;
}
Sdf intersect(Sdf a, Sdf b) {
    // Shapes that do not overlap give a box whose start lies past its end, and fillWith then
    // visits no pixel.
    Sdf out{nullptr, std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    out.distance = [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
    return out;
}
}  // namespace shape

// ---- fonts

std::map<std::pair<int, bool>, TTF_Font*>& Fonts::cache() {
    // Created on first use, so it does not depend on the order in which static objects are built.
    static std::map<std::pair<int, bool>, TTF_Font*> fonts;
    return fonts;
}

namespace {
std::string& fontFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

bool Fonts::setFolder(const std::string& folder) {
    // The folder is stored before the check, so it stays set even when a font is missing and the
    // result is false.
    fontFolder() = folder;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        std::string path = folder + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
        } else {
            std::fprintf(stderr, "content: font %s is missing\n", path.c_str());
            return false;
        }
    }
    return true;
}

const std::string& Fonts::folder() { return fontFolder(); }

// The cache owns the fonts, so callers must not close them, and a style changed on one is seen by
// later users of that size and weight. Fonts already cached are not reopened when the folder
// changes.
TTF_Font* Fonts::get(int size, bool bold) {
    auto key = std::make_pair(size, bold);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    std::string path = fontFolder() + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) std::fprintf(stderr, "content: cannot open %s: %s\n", path.c_str(), TTF_GetError());
    else TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failed open is cached as null too, so the message appears once and later calls return null
    // at once.
    cache()[key] = font;
    return font;
}

// Pointers handed out earlier are invalid afterwards. Call it before SDL_ttf shuts down.
void Fonts::closeAll() {
    for (auto& [key, font] : cache())
        if (font) TTF_CloseFont(font);
    cache().clear();
}

// ---- canvas

Canvas::Canvas(int width, int height, Rgba fill) : w_(std::max(width, 0)), h_(std::max(height, 0)) {
    // Negative sizes were turned into 0 above, which gives an empty canvas. Widening before the
    // product keeps large pictures from overflowing int.
    px_.assign(static_cast<size_t>(w_) * h_ * 4, 0.f);
    if (fill.a > 0) clear(fill);
}

// Replaces the pixels instead of blending over them; half transparent white is stored as 0.5 in
// all four channels.
void Canvas::clear(Rgba c) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = c.r * c.a;
        px_[i + 1] = c.g * c.a;
        px_[i + 2] = c.b * c.a;
        px_[i + 3] = c.a;
    }
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    // Source-over blending: white at alpha 0.5 over opaque black gives 0.5 in the colours and 0.5
    // + 1 * 0.5 = 1 in alpha. The new colour is premultiplied here, the stored one already is.
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

void Canvas::fillWith(const Sdf& sdf, const std::function<Rgba(float, float)>& paint) {
    // The bounds are limited while still floats, because converting a float too large for int is
    // undefined.
    int xa = std::max(0, static_cast<int>(std::floor(std::max(sdf.x0, -1.f))));
    int ya = std::max(0, static_cast<int>(std::floor(std::max(sdf.y0, -1.f))));
    int xb = std::min(w_, static_cast<int>(std::ceil(std::min(sdf.x1, w_ + 1.f))));
    int yb = std::min(h_, static_cast<int>(std::ceil(std::min(sdf.y1, h_ + 1.f))));
    for (int y = ya; y < yb; ++y) {
        for (int x = xa; x < xb; ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            float d = sdf(cx, cy);
            if (d >= 0.5f) continue;
            // Coverage falls from 1 to 0 across the one pixel around the edge: distance -0.5 is
            // full, 0 is half and 0.5 is nothing. Distances are taken at pixel centres.
            blend(x, y, paint(cx, cy), clamp01(0.5f - d));
        }
    }
}

void Canvas::fill(const Sdf& sdf, Rgba color) {
    fillWith(sdf, [&](float, float) { return color; });
}

void Canvas::fillVertical(const Sdf& sdf, Rgba top, Rgba bottom, float y0, float y1) {
    // Colours stay constant above y0 and below y1. The minimum of 1 avoids a division by zero when
    // the two are equal.
    fillWith(sdf, [&](float, float y) { return top.mix(bottom, clamp01((y - y0) / std::max(1.f, y1 - y0))); });
}

void Canvas::blitSurface(SDL_Surface* surface, int ox, int oy, Rgba color) {
    // Conversion fixes the byte order to red, green, blue, alpha, whatever format the surface came
    // in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond width times 4.
        auto row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const std::uint8_t* p = row + x * 4;
            Rgba c{color.r * p[0] / 255.f, color.g * p[1] / 255.f, color.b * p[2] / 255.f, color.a};
            // The surface's alpha serves as coverage, so white text takes on the given colour and
            // keeps its smooth edges.
            blend(ox + x, oy + y, c, p[3] / 255.f);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

void Canvas::measure(const std::string& utf8, const TextStyle& style, int& width, int& height) {
    width = height = 0;
    TTF_Font* font = Fonts::get(style.size, style.bold);
    if (!font || utf8.empty()) return;
    TTF_SizeUTF8(font, utf8.c_str(), &width, &height);
}

int Canvas::fitSize(const std::string& utf8, int maxWidth, const TextStyle& style) {
    TextStyle s = style;
    // Stops at size 8 even if the text is still too wide, so the result does not guarantee a fit.
    // A style already at 8 or below comes back unchanged.
    for (; s.size > 8; --s.size) {
        int w = 0, h = 0;
        measure(utf8, s, w, h);
        if (w <= maxWidth) break;
    }
    return s.size;
}

int Canvas::text(const std::string& utf8, float x, float y, const TextStyle& style) {
    TTF_Font* font = Fonts::get(style.size, style.bold);
    if (!font || utf8.empty()) return 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return 0;
    int width = s->w;
    // The alignment is the share of the width left of x: for a 100 pixel text at x 200, 0 starts
    // at 200, 0.5 at 150 and 1 at 100.
    blitSurface(s, static_cast<int>(std::lround(x - style.align * width)), static_cast<int>(std::lround(y)),
                style.color);
    SDL_FreeSurface(s);
    return width;
}

int Canvas::outlinedText(const std::string& utf8, float x, float y, const TextStyle& style, Rgba outlineColor,
                         int outline) {
    TTF_Font* font = Fonts::get(style.size, style.bold);
    if (!font || utf8.empty()) return 0;
    TTF_SetFontOutline(font, outline);
    SDL_Surface* back = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    // The cached font is shared, so the outline is reset before the front is rendered; otherwise
    // later text would be outlined as well.
    TTF_SetFontOutline(font, 0);
    SDL_Surface* front = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    int width = front ? front->w : 0;
    int left = static_cast<int>(std::lround(x - style.align * width));
    // The outlined surface is larger by the outline on each side, so it is shifted back by that
    // much. Alignment and the returned width count only the letters.
    if (back) blitSurface(back, left - outline, static_cast<int>(std::lround(y)) - outline, outlineColor);
    if (front) blitSurface(front, left, static_cast<int>(std::lround(y)), style.color);
    if (back) SDL_FreeSurface(back);
    if (front) SDL_FreeSurface(front);
    return width;
}

void Canvas::draw(const Canvas& o, float ox, float oy, float scale, float opacity) {
    draw(o, ox, oy, scale, scale, opacity);
}

void Canvas::draw(const Canvas& o, float ox, float oy, float scaleX, float scaleY, float opacity) {
    if (o.empty() || scaleX <= 0 || scaleY <= 0) return;
    int x0 = std::max(0, static_cast<int>(std::floor(ox))), y0 = std::max(0, static_cast<int>(std::floor(oy)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(ox + o.w_ * scaleX)));
    int y1 = std::min(h_, static_cast<int>(std::ceil(oy + o.h_ * scaleY)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Box filter over the source pixels this target pixel covers.
            float sx0 = (x - ox) / scaleX, sx1 = (x + 1 - ox) / scaleX;
            // The target pixel is mapped back to source coordinates: at scale 0.5, pixel 3 covers
            // source pixels 6 and 7. Partly covered pixels count as much as whole ones, and
            // enlarging repeats source pixels without smoothing.
            float sy0 = (y - oy) / scaleY, sy1 = (y + 1 - oy) / scaleY;
            int ix0 = std::max(0, static_cast<int>(std::floor(sx0))), ix1 = std::min(o.w_, static_cast<int>(std::ceil(sx1)));
            int iy0 = std::max(0, static_cast<int>(std::floor(sy0))), iy1 = std::min(o.h_, static_cast<int>(std::ceil(sy1)));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = iy0; sy < iy1; ++sy)
                for (int sx = ix0; sx < ix1; ++sx, ++n)
                    for (int k = 0; k < 4; ++k) acc[k] += o.pixel(sx, sy)[k];
            if (n == 0) continue;
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            // Averaging and scaling by opacity work directly on the stored values because they are
            // premultiplied; transparent source pixels add no dark fringe.
            float a = acc[3] / n * opacity, k = 1 - a;
            for (int c = 0; c < 3; ++c) p[c] = acc[c] / n * opacity + p[c] * k;
            p[3] = a + p[3] * k;
        }
    }
}

// Adds light instead of covering, for glows. All four channels are summed and capped at 1.
void Canvas::drawAdditive(const Canvas& o, int ox, int oy) {
    for (int y = std::max(0, oy); y < std::min(h_, oy + o.h_); ++y)
        for (int x = std::max(0, ox); x < std::min(w_, ox + o.w_); ++x) {
            const float* s = o.pixel(x - ox, y - oy);
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            for (int k = 0; k < 4; ++k) p[k] = std::min(1.f, p[k] + s[k]);
        }
}

Canvas Canvas::mirrored() const {
    Canvas out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            std::copy_n(pixel(w_ - 1 - x, y), 4, &out.px_[(static_cast<size_t>(y) * w_ + x) * 4]);
    return out;
}

void Canvas::fade(float f) {
    // Colour and alpha scale together, which keeps the premultiplied form intact.
    for (float& v : px_) v *= f;
}

// A pixel counts once its alpha would round to at least 1 of 255. A picture with no such pixel
// reports zeros, so callers test the width.
void Canvas::opaqueBounds(int& bx, int& by, int& bw, int& bh) const {
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (pixel(x, y)[3] * 255.f >= 0.5f) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        bx = by = bw = bh = 0;
        return;
    }
    bx = x0, by = y0, bw = x1 - x0 + 1, bh = y1 - y0 + 1;
}

// The area may reach outside the picture; those pixels stay transparent.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < w_ && y + j < h_)
                std::copy_n(pixel(x + i, y + j), 4, &out.px_[(static_cast<size_t>(j) * w + i) * 4]);
    return out;
}

std::vector<std::uint8_t> Canvas::toBytes(bool premultiplied) const {
    std::vector<std::uint8_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
        float a = clamp01(px_[i + 3]);
        std::uint8_t a8 = static_cast<std::uint8_t>(std::lround(a * 255.f));
        for (int c = 0; c < 3; ++c) {
            float v = px_[i + c];
            // Dividing by alpha restores the plain colour: a stored 0.25 at alpha 0.5 becomes 0.5,
            // written as 128. Where alpha rounds to 0 the colour is written as 0, since it would
            // be only noise.
            if (!premultiplied) v = a > 0 ? v / a : 0.f;
            out[i + c] = a8 == 0 && !premultiplied ? 0 : static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f));
        }
        out[i + 3] = a8;
    }
    return out;
}

bool Canvas::savePng(const std::string& path, bool premultiplied) const {
    std::vector<std::uint8_t> bytes = toBytes(premultiplied);
    // The surface borrows the byte buffer without copying it, so the buffer must live until the
    // surface is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), w_, h_, 32, w_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::fprintf(stderr, "content: cannot make a surface for %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "content: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace content
