#pragma once
// A picture being drawn: premultiplied RGBA floats, antialiased shapes from signed distances,
// text through SDL2_ttf, PNG output through SDL2_image. Coordinates are pixels, y down.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct _TTF_Font;
struct SDL_Surface;

namespace content {

/// A colour with straight (not premultiplied) components 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    /// From "#RRGGBB" or "#RRGGBBAA"; black when the text is not such a colour.
    static Rgba hex(const std::string& text);
    static Rgba bytes(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// Mixed toward `other` by t (0 = this, 1 = other).
    Rgba mix(const Rgba& other, float t) const;
    Rgba darker(float t) const { return mix({0, 0, 0, a}, t); }
    Rgba lighter(float t) const { return mix({1, 1, 1, a}, t); }
};

/// A shape: the signed distance from a point to it (negative inside, in pixels) and a box that
/// holds it, so drawing only visits the pixels near the shape.
struct Sdf {
    std::function<float(float x, float y)> distance;
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    float operator()(float x, float y) const { return distance(x, y); }
};

namespace shape {
Sdf roundRect(float cx, float cy, float halfW, float halfH, float radius);
Sdf circle(float cx, float cy, float radius);
/// A band of the given half thickness around a circle of radius r.
Sdf ring(float cx, float cy, float radius, float halfThickness);
/// A stroke from a to b with round caps.
Sdf segment(float ax, float ay, float bx, float by, float halfThickness);
/// Any simple polygon (points in order).
Sdf polygon(std::vector<float> xy);
Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
}  // namespace shape

/// Text style for Canvas::text.
struct TextStyle {
    int size = 40;          ///< point size
    bool bold = true;
    Rgba color{1, 1, 1, 1};
    float align = 0.5f;     ///< 0 left, 0.5 centre, 1 right of the x given
};

/// The fonts the generator draws with, opened once per size.
class Fonts {
public:
    /// Opens fonts from the DejaVu folder; false (with a message) when the fonts are missing.
    static bool setFolder(const std::string& folder);
    static _TTF_Font* get(int size, bool bold);
    static void closeAll();
    static const std::string& folder();

private:
    static std::map<std::pair<int, bool>, _TTF_Font*>& cache();
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }

    /// Covers the shape with a flat colour (source over).
    void fill(const Sdf& sdf, Rgba color);
    /// Covers the shape with a vertical gradient from `top` at y0 to `bottom` at y1.
    void fillVertical(const Sdf& sdf, Rgba top, Rgba bottom, float y0, float y1);
    /// Covers the shape with a colour chosen per pixel.
    void fillWith(const Sdf& sdf, const std::function<Rgba(float, float)>& paint);
    /// The whole canvas in one colour, replacing what was there.
    void clear(Rgba color);

    /// Draws one line of UTF-8 text with its baseline box's top at y. Returns the drawn width.
    int text(const std::string& utf8, float x, float y, const TextStyle& style);
    /// The largest size not above `style.size` whose text fits maxWidth; at least 8.
    static int fitSize(const std::string& utf8, int maxWidth, const TextStyle& style);
    /// Width and height of a line of text.
    static void measure(const std::string& utf8, const TextStyle& style, int& width, int& height);
    /// Text with a dark outline of `outline` pixels behind it.
    int outlinedText(const std::string& utf8, float x, float y, const TextStyle& style, Rgba outlineColor,
                     int outline);

    /// Another canvas laid over this one with its top-left at (x, y), scaled by `scale`.
    void draw(const Canvas& other, float x, float y, float scale = 1.0f, float opacity = 1.0f);
    /// The same with its own scale along each axis.
    void draw(const Canvas& other, float x, float y, float scaleX, float scaleY, float opacity);
    /// Adds another canvas's light onto this one (additive blending), top-left at (x, y).
    void drawAdditive(const Canvas& other, int x, int y);
    /// Mirrors left to right.
    Canvas mirrored() const;
    /// Multiplies every pixel's alpha by f.
    void fade(float f);

    /// The smallest rectangle holding every pixel whose alpha is not zero (in 8-bit terms).
    /// Width 0 when the canvas is empty.
    void opaqueBounds(int& x, int& y, int& w, int& h) const;
    /// The part at (x, y) of size w × h.
    Canvas crop(int x, int y, int w, int h) const;

    /// 8-bit RGBA, straight alpha (or premultiplied when asked).
    std::vector<std::uint8_t> toBytes(bool premultiplied = false) const;
    /// Writes a PNG; false with a message on failure.
    bool savePng(const std::string& path, bool premultiplied = false) const;
    /// Pixel access (premultiplied floats).
    const float* pixel(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

    /// Lays an SDL surface (any format) over the canvas, tinted by `color`, at (x, y).
    void blitSurface(SDL_Surface* surface, int x, int y, Rgba color);

private:
    void blend(int x, int y, Rgba c, float coverage);
    int w_ = 0, h_ = 0;
    std::vector<float> px_;
};

}  // namespace content
