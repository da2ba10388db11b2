/*
 * Plain value types for 2D layout and drawing, all in floats and compared field by field with
 * exact equality. Rects may have negative sizes: the edge accessors sort the two sides, and hit
 * tests, intersection, union and bounding boxes work from those sorted edges, while offsets and
 * insets act on the raw fields. Transforms chain in reading order, so a.concat(b) applies a first,
 * and scaled, translated and rotated put their new step before the existing ones.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace gfx {

// Points, sizes and rects in single precision, as on the original platform's 32-bit
// devices. y grows downward; a rect's origin is its top-left corner.
struct Point {
    float x = 0, y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}

    constexpr float x() const { return origin.x; }
    constexpr float y() const { return origin.y; }
    constexpr float width() const { return size.width; }
    constexpr float height() const { return size.height; }
    // With a negative width the origin is the right edge: Rect(10, 0, -4, 5) has minX 6 and maxX
    // 10, while width() still gives -4.
    float minX() const { return std::min(origin.x, origin.x + size.width); }
    float minY() const { return std::min(origin.y, origin.y + size.height); }
    float maxX() const { return std::max(origin.x, origin.x + size.width); }
    float maxY() const { return std::max(origin.y, origin.y + size.height); }
    float midX() const { return origin.x + size.width * 0.5f; }
    float midY() const { return origin.y + size.height * 0.5f; }
    // Only an exact zero counts as empty. A negative size does not, as it still covers an area
    // once its edges are sorted.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the far edges, like the original platform.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Strict comparisons, so rects that merely share an edge (0..10 and 10..20) do not intersect.
    bool intersects(const Rect& r) const {
        return minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
    }
    // With no overlap, touching edges included, the result is the zero rect at (0, 0), not an
    // empty rect at the point of contact. 0..10 with 6..20 gives x 6 and width 4.
    Rect intersection(const Rect& r) const {
        float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // An empty rect adds nothing wherever it lies, so a default Rect can start an accumulating
    // loop without pulling the result toward the origin.
    Rect unionWith(const Rect& r) const {
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect offsetBy(float dx, float dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    // Both sides move, so the size shrinks by twice the inset; negative values grow the rect.
    // Nothing is clamped: a width of 10 inset by 6 becomes -2.
    Rect insetBy(float dx, float dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    // The smallest rect of whole points that holds this one.
    Rect integral() const {
        // The edges are rounded, not the size. From x 0.9 and width 1.2 the far edge is 2.1, so
        // the result is 0..3; rounding the width up to 2 by itself would end at 2 and cut the rect
        // off.
        float x0 = std::floor(minX()), y0 = std::floor(minY());
        float x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    constexpr bool operator==(const EdgeInsets&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    // Positive angles turn clockwise on a y-down screen, as on the original platform.
    // Whole quarter turns come out exact (0 and ±1): the float nearest π/2 would leave a
    // cosine of −4.4e−8, and a turned screen off the pixel grid.
    static AffineTransform makeRotation(float radians) {
        constexpr double kQuarter = 1.5707963267948966;
        // The float for π is about 8.7e-8 off, well inside the 1e-6 tolerance, so it counts as two
        // quarters. The 1e9 bound keeps the cast below in range, and NaN or infinity fails it and
        // goes on to cos and sin.
        const double quarters = std::round(static_cast<double>(radians) / kQuarter);
        if (std::fabs(quarters) < 1e9 && std::fabs(static_cast<double>(radians) - quarters * kQuarter) < 1e-6) {
            // A C++ remainder keeps its sign, hence the added 4: minus one quarter gives -1, then
            // 3, the same matrix as three quarters forward.
            switch ((static_cast<long long>(quarters) % 4 + 4) % 4) {
                case 1: return {0, 1, -1, 0, 0, 0};
                case 2: return {-1, 0, 0, -1, 0, 0};
                case 3: return {0, -1, 1, 0, 0, 0};
                default: return {1, 0, 0, 1, 0, 0};
            }
        }
        float c = std::cos(radians), s = std::sin(radians);
        return {c, s, -s, c, 0, 0};
    }

    // this, then t.
    AffineTransform concat(const AffineTransform& t) const {
        // The order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, the reverse
        // order takes it to 26.
        return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
                c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // The new step meets the point first, so translated(10, 0) on a scale of 2 takes x = 0 to 20,
    // not 10.
    AffineTransform scaled(float sx, float sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform translated(float x, float y) const { return makeTranslation(x, y).concat(*this); }
    AffineTransform rotated(float radians) const { return makeRotation(radians).concat(*this); }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A zero determinant flattens the plane, which has no inverse; the transform then comes
        // back unchanged.
        if (det == 0) return *this;
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }
    bool isIdentity() const { return *this == AffineTransform{}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size is a difference between points, so the translation is left out. Signs are kept: a
    // quarter turn takes {4, 2} to {-2, 4}.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rect.
    Rect apply(const Rect& r) const {
        // Under rotation or skew any corner may become an extreme, so all four are mapped. A unit
        // square turned by 45 degrees gives a box about 1.414 wide.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool operator==(const AffineTransform&) const = default;
};

}  // namespace gfx
