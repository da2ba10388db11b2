/*
 * Builds the phone's picture in one cairo image and reads pixels or PNG files from it. A draw
 * blackens the image where needed, paints the visible windows in list order and puts the status
 * bar over them, so the order of these steps decides what hides what. Drawing works in points
 * scaled to pixels, while reading goes straight to the image's memory and therefore needs cairo
 * flushed first.
 */
#include "platform/host/ScreenImage.h"

#include <ctime>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace host {

ScreenImage::ScreenImage(int scale) : scale_(scale) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(points_.width) * scale,
                                          static_cast<int>(points_.height) * scale);
}

ScreenImage::~ScreenImage() { cairo_surface_destroy(surface_); }

void ScreenImage::clear() {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // SOURCE replaces the old pixels outright, alpha included, instead of blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

void ScreenImage::draw() {
    float scale = static_cast<float>(scale_);
    auto& app = ui::Application::shared();
    // Copy: drawing may make or drop windows.
    auto windows = app.windows();
    // The renderer paints a window's whole frame, black where it shows nothing; only a
    // screen that no window covers needs its own black first.
    gfx::Rect screen{0, 0, points_.width, points_.height};
    bool covered = false;
    // One window must cover the screen alone: a frame starting at y = 20 leaves the top uncovered,
    // and two windows covering half each do not count either, so the image is cleared first.
    for (ui::Window* window : windows)
        if (window && !window->isHidden() && window->frame().intersection(screen) == screen) covered = true;
    if (!covered) clear();
    for (ui::Window* window : windows) {
        if (!window || window->isHidden()) continue;
        // A new context for each window keeps one window's clip and offset from carrying over to
        // the next.
        gfx::Context context(surface_, scale);
        // The renderer fills everything it may draw on: keep it to the window's own frame.
        gfx::Rect frame = window->frame();
        // Clip before moving the origin: the frame is in screen points, and after the translation
        // its offset would be applied twice.
        context.clipToRect(frame);
        context.translateCTM(frame.x(), frame.y());
        ui::Renderer::render(*window, context);
    }
    if (!app.statusBarHidden()) {
        gfx::Context context(surface_, scale);
        drawStatusBar(context, fnd::Date::now());
    }
    cairo_surface_flush(surface_);
}

gfx::Color ScreenImage::pixel(float x, float y) const {
    int px = fnd::saturatingCast<int>(x * static_cast<float>(scale_));
    int py = fnd::saturatingCast<int>(y * static_cast<float>(scale_));
    // The sign is tested on the point itself, since a small negative such as -0.3 can turn into
    // pixel 0 when made an integer.
    if (x < 0 || y < 0 || px >= cairo_image_surface_get_width(surface_) ||
        py >= cairo_image_surface_get_height(surface_))
        return gfx::Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + py * cairo_image_surface_get_stride(surface_);
    // An ARGB32 pixel is one native-endian 32-bit word with alpha in the top byte, so shifts work
    // on any byte order.
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[px];
    float a = static_cast<float>((p >> 24) & 0xff);
    if (a == 0) return gfx::Color::rgb(0, 0, 0, 0);
    // Cairo stores colours multiplied by alpha; dividing by alpha undoes that. A stored red of 64
    // under alpha 128 gives 0.5. Zero alpha has returned above, so the division is defined.
    auto channel = [a](std::uint32_t v) { return static_cast<float>(v & 0xff) / a; };
    return gfx::Color::rgb(channel(p >> 16), channel(p >> 8), channel(p), a / 255.0f);
}

void drawStatusBar(gfx::Context& context, fnd::Date now) {
    const gfx::Rect bar{0, 0, 320, ui::Application::kStatusBarHeight};
    context.saveGState();
    context.setFillColor(gfx::Color::black());
    context.fillRect(bar);

    std::time_t t = static_cast<std::time_t>(fnd::saturatingCast<long long>(now.timeIntervalSince1970()));
    std::tm local{};
    localtime_r(&t, &local);
    // Room for the five characters of a time such as 09:05 and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystemFont(14);
    style.alignment = gfx::TextAlignment::Center;
    style.lineBreakMode = gfx::LineBreakMode::Clip;
    if (style.font) {
        auto layout = gfx::TextLayout::make(text, style);
        // Centres the line by its measured height: in a bar of 20 points, text 16 high starts at
        // 2.
        float top = (bar.height() - layout->size().height) / 2;
        layout->draw(context, gfx::Rect{0, top, bar.width(), layout->size().height}, gfx::Color::whiteColor());
    }
    context.restoreGState();
}

bool writePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    // A null surface answers false without a log line; only a failed write is logged.
    if (!surface) return false;
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        fnd::logLine("cannot save the screenshot " + path.string() + ": " + cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace host
