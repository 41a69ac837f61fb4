#pragma once
// Small value types of 2D geometry. Units are whatever the caller works in: design units for
// node positions and sizes, pixels for the frame and touches in view space.

#include <cmath>
#include <ostream>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    /// Length of the vector.
    float length() const { return std::sqrt(x * x + y * y); }
    /// Squared length (no square root).
    constexpr float lengthSquared() const { return x * x + y * y; }
    /// Distance to `o`.
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    /// Unit vector in the same direction; (0, 0) stays (0, 0).
    Vec2 normalized() const { float l = length(); return l > 0 ? *this / l : Vec2{}; }
    /// True when both coordinates are within `epsilon` of `o`'s.
    bool nearlyEquals(Vec2 o, float epsilon = 1e-4f) const {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr explicit Size(Vec2 v) : width(v.x), height(v.y) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
    constexpr explicit operator Vec2() const { return {width, height}; }
    constexpr bool isZero() const { return width == 0 && height == 0; }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float minX() const { return origin.x; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    constexpr float maxY() const { return origin.y + size.height; }

    /// True when `p` lies inside or on the border.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    /// True when the two rectangles overlap (touching borders count).
    constexpr bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    /// The overlap of the two rectangles; a zero rectangle when they do not overlap.
    Rect intersection(const Rect& r) const {
        float x0 = std::fmax(minX(), r.minX()), y0 = std::fmax(minY(), r.minY());
        float x1 = std::fmin(maxX(), r.maxX()), y1 = std::fmin(maxY(), r.maxY());
        if (x1 < x0 || y1 < y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    /// The smallest rectangle holding both.
    Rect unionWith(const Rect& r) const {
        float x0 = std::fmin(minX(), r.minX()), y0 = std::fmin(minY(), r.minY());
        float x1 = std::fmax(maxX(), r.maxX()), y1 = std::fmax(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

/// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    constexpr bool operator==(const AffineTransform&) const = default;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Applies only the linear part (no translation), for directions and sizes.
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// The transform that applies `first`, then this one.
    constexpr AffineTransform after(const AffineTransform& first) const {
        return {a * first.a + c * first.b,   b * first.a + d * first.b,
                a * first.c + c * first.d,   b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    /// The inverse transform; the identity when this one is singular.
    AffineTransform inverted() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv,
                (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    /// The bounding box of `r` after the transform.
    Rect applyToRect(const Rect& r) const {
        Vec2 p0 = apply({r.minX(), r.minY()}), p1 = apply({r.maxX(), r.minY()});
        Vec2 p2 = apply({r.minX(), r.maxY()}), p3 = apply({r.maxX(), r.maxY()});
        float x0 = std::fmin(std::fmin(p0.x, p1.x), std::fmin(p2.x, p3.x));
        float x1 = std::fmax(std::fmax(p0.x, p1.x), std::fmax(p2.x, p3.x));
        float y0 = std::fmin(std::fmin(p0.y, p1.y), std::fmin(p2.y, p3.y));
        float y1 = std::fmax(std::fmax(p0.y, p1.y), std::fmax(p2.y, p3.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

inline std::ostream& operator<<(std::ostream& os, Vec2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Size s) { return os << s.width << " x " << s.height; }
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.origin << " " << r.size << "]";
}
inline std::ostream& operator<<(std::ostream& os, const AffineTransform& t) {
    return os << "[" << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty << "]";
}

}  // namespace engine
