#pragma once

#include <cairo.h>

#include <optional>

#include "platform/graphics/Context.h"
#include "platform/ui/Layer.h"

namespace kittest {

// The box of pixels that something was drawn into, in pixels of the bitmap.
struct InkBox {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const InkBox&) const = default;
};

struct Ink {
    std::optional<InkBox> box;  // none when nothing was drawn
    // The brightest drawn pixel, unpremultiplied, 0 … 255.
    int red = 0, green = 0, blue = 0;
};

// Renders a layer tree (model values) into a transparent bitmap and finds its ink: the
// pixels whose alpha is at least half.
inline Ink inkOf(ui::Layer& layer, gfx::Size size, float scale) {
    auto context = gfx::Context::makeBitmap(size, scale);
    layer.renderInContext(*context);
    cairo_surface_t* s = context->targetSurface();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    Ink ink;
    int brightest = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int a = static_cast<int>(p >> 24);
            if (a < 128) continue;
            InkBox& b = ink.box ? *ink.box : ink.box.emplace(InkBox{y, x, y, x});
            b.top = std::min(b.top, y);
            b.left = std::min(b.left, x);
            b.bottom = std::max(b.bottom, y);
            b.right = std::max(b.right, x);
            const int r = static_cast<int>((p >> 16) & 0xff) * 255 / a, g = static_cast<int>((p >> 8) & 0xff) * 255 / a,
                      bl = static_cast<int>(p & 0xff) * 255 / a;
            if (a == 255 && r + g + bl > brightest) {
                brightest = r + g + bl;
                ink.red = r, ink.green = g, ink.blue = bl;
            }
        }
    }
    return ink;
}

}  // namespace kittest
