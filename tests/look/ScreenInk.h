#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/host/Headless.h"
#include "platform/ui/View.h"

namespace looktest {

// What one view adds to the screen: the pixels that differ between the screen drawn with
// the view and drawn again without it (the view's own background left out that way).
// Pixels are the phone's, at its scale; rectangles in screen points.
class ScreenInk {
public:
    static ScreenInk of(host::Headless& phone, ui::View& view) {
        const std::vector<std::uint32_t> with = pixels(phone.render());
        const bool hidden = view.isHidden();
        view.setHidden(true);
        const std::vector<std::uint32_t> without = pixels(phone.render());
        view.setHidden(hidden);
        ScreenInk ink;
        ink.scale_ = phone.scale();
        ink.width_ = 320 * ink.scale_;
        ink.height_ = 480 * ink.scale_;
        ink.on_.resize(with.size());
        for (size_t i = 0; i < with.size(); ++i)
            if (with[i] != without[i]) {
                ink.on_[i] = true;
                const int x = static_cast<int>(i) % ink.width_, y = static_cast<int>(i) / ink.width_;
                if (ink.empty()) ink.left_ = ink.right_ = x, ink.top_ = ink.bottom_ = y;
                ink.left_ = std::min(ink.left_, x), ink.right_ = std::max(ink.right_, x);
                ink.top_ = std::min(ink.top_, y), ink.bottom_ = std::max(ink.bottom_, y);
                ++ink.count_;
            }
        return ink;
    }

    bool empty() const { return count_ == 0; }
    int count() const { return count_; }
    // The box of the ink, whole pixels (the last row and column included).
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int left() const { return left_; }
    int right() const { return right_; }
    int scale() const { return scale_; }

    // The pixel rows and columns a rectangle of points covers, as the screen draws it.
    int pixelTop(const gfx::Rect& r) const { return static_cast<int>(r.y() * static_cast<float>(scale_)); }
    int pixelBottom(const gfx::Rect& r) const { return static_cast<int>(r.maxY() * static_cast<float>(scale_)) - 1; }
    int pixelLeft(const gfx::Rect& r) const { return static_cast<int>(r.x() * static_cast<float>(scale_)); }
    int pixelRight(const gfx::Rect& r) const { return static_cast<int>(r.maxX() * static_cast<float>(scale_)) - 1; }

    // Whether every pixel of the ink lies inside the rectangle with a pixel to spare on
    // each side: ink that reaches a view's edge has been cut there.
    bool standsInside(const gfx::Rect& r) const {
        return !empty() && top_ > pixelTop(r) && bottom_ < pixelBottom(r) && left_ > pixelLeft(r) &&
               right_ < pixelRight(r);
    }
    // Whether any pixel of the ink lies within `reach` pixels of the rectangle.
    bool comesNear(const gfx::Rect& r, int reach) const {
        for (int y = std::max(0, pixelTop(r) - reach); y <= std::min(height_ - 1, pixelBottom(r) + reach); ++y)
            for (int x = std::max(0, pixelLeft(r) - reach); x <= std::min(width_ - 1, pixelRight(r) + reach); ++x)
                if (at(x, y)) return true;
        return false;
    }
    // Whether any pixel of the ink lies within `reach` pixels of a pixel of the other's.
    bool meets(const ScreenInk& other, int reach) const {
        if (empty() || other.empty()) return false;
        for (int y = top_; y <= bottom_; ++y)
            for (int x = left_; x <= right_; ++x) {
                if (!at(x, y)) continue;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (other.at(x + dx, y + dy)) return true;
            }
        return false;
    }

    // How near the ink comes to the other's: the least reach at which it meets it, up to
    // `most` (that many when it does not come nearer).
    int distanceTo(const ScreenInk& other, int most) const {
        int best = most;
        for (int reach = 0; reach < best; ++reach)
            if (meets(other, reach)) return reach;
        return best;
    }

    friend std::ostream& operator<<(std::ostream& os, const ScreenInk& ink) {
        if (ink.empty()) return os << "no ink";
        const float s = static_cast<float>(ink.scale_);
        return os << "ink from (" << static_cast<float>(ink.left_) / s << ", " << static_cast<float>(ink.top_) / s
                  << ") to (" << static_cast<float>(ink.right_ + 1) / s << ", "
                  << static_cast<float>(ink.bottom_ + 1) / s << ") in points";
    }

private:
    static std::vector<std::uint32_t> pixels(const host::ScreenImage& image) {
        cairo_surface_t* s = image.surface();
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        std::vector<std::uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
            std::copy(row, row + w, out.begin() + static_cast<std::ptrdiff_t>(y) * w);
        }
        return out;
    }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && on_[static_cast<size_t>(y) * width_ + x];
    }

    int scale_ = 1, width_ = 0, height_ = 0;
    std::vector<bool> on_;
    int count_ = 0, top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

}  // namespace looktest
