/*
 * Reads pixels back from cairo image surfaces so that drawing tests can compare them with plain
 * colours. pixelAt decodes one stored pixel, and both the lookup by point and the count of inked
 * pixels go through it. Surfaces have to be in the ARGB32 format, since four bytes per pixel are
 * read without checking.
 */
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "platform/graphics/Context.h"

namespace test {

// One pixel, not premultiplied, 0…255.
struct RGBA {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
    bool isClear() const { return a == 0; }
    // Within a few steps of antialiasing and rounding.
    bool near(const RGBA& o, int tolerance = 3) const {
        auto d = [](int x, int y) { return x > y ? x - y : y - x; };
        return d(r, o.r) <= tolerance && d(g, o.g) <= tolerance && d(b, o.b) <= tolerance && d(a, o.a) <= tolerance;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline RGBA pixelAt(cairo_surface_t* s, int x, int y) {
    // Cairo may hold drawing back, so it must be flushed before the memory is read directly.
    cairo_surface_flush(s);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return {};
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    // ARGB32 is one word in the machine's own byte order with alpha on top, so shifts work on any
    // machine. Rows are found by stride because they may be padded.
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    int a = static_cast<int>(p >> 24), r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
        b = static_cast<int>(p & 0xff);
    // Also keeps the division below away from zero.
    if (a == 0) return {};
    // Cairo stores each colour multiplied by alpha, and this divides it out, rounded to nearest:
    // red 128 at alpha 128 gives (32640 + 64) / 128 = 255.
    auto un = [a](int v) { return (v * 255 + a / 2) / a; };
    return {un(r), un(g), un(b), a};
}

// The pixel under a point (in points) of a bitmap context.
inline RGBA pixelAtPoint(const gfx::Context& c, float x, float y) {
    // The cast drops the fraction, so x = 60.5 reads pixel 60 at scale 1 and pixel 121 at scale 2.
    return pixelAt(c.targetSurface(), static_cast<int>(x * c.scale()), static_cast<int>(y * c.scale()));
}

inline const RGBA kRed{255, 0, 0, 255};
inline const RGBA kGreen{0, 255, 0, 255};
inline const RGBA kBlue{0, 0, 255, 255};
inline const RGBA kWhite{255, 255, 255, 255};
inline const RGBA kBlack{0, 0, 0, 255};

// Pixels of the surface with any ink, and their bounding box in pixels.
struct Ink {
    int count = 0;
    // The box starts inside out so that the first inked pixel sets all four sides. With a count of
    // 0 it means nothing.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

inline Ink inkOf(cairo_surface_t* s) {
    Ink ink;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!pixelAt(s, x, y).isClear()) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

}  // namespace test
