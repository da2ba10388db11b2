#pragma once

#include <cairo.h>

#include <filesystem>

#include "platform/foundation/Date.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {
class Context;
}

namespace host {

// What the phone's screen shows, in pixels: every visible window, back to front, over
// black, and the status bar on top unless the app hides it. Both hosts draw through it.
class ScreenImage {
public:
    // 320 × 480 points at 1 or 2 pixels per point.
    explicit ScreenImage(int scale);
    ~ScreenImage();
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    // Composites a fresh picture (layout and marked drawing are brought up to date first).
    void draw();
    // Black all over: what the phone shows while the app is away.
    void clear();
    cairo_surface_t* surface() const { return surface_; }
    int scale() const { return scale_; }
    gfx::Size points() const { return points_; }
    // The colour of the pixel under a point of the screen, not premultiplied; clear outside
    // the screen.
    gfx::Color pixel(float x, float y) const;

private:
    int scale_;
    gfx::Size points_{320, 480};
    cairo_surface_t* surface_ = nullptr;
};

// The status bar, drawn by the host over the top 20 points: black, with the time of day
// in white in its middle. The context is in screen points.
void drawStatusBar(gfx::Context& context, fnd::Date now);

// Saves an image surface as a PNG; logs and answers false on failure.
bool writePng(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace host
