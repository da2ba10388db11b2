/*
 * Lets tests draw a real window into a cairo image in memory and read the pixels back. Offscreen
 * owns the window and the surface, render() sends the one through the renderer onto the other, and
 * readPixel turns a stored pixel into a plain colour that near compares within a tolerance.
 * Constructing an Offscreen resets the shared application and changes the main screen's scale, so
 * two alive at once would disturb each other.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace uitest {

// A pixel read back, not premultiplied, 0…255.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline Rgba readPixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // A point outside the image reads the same as a fully transparent pixel.
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t p = reinterpret_cast<std::uint32_t*>(row)[x];
    int a = (p >> 24) & 255, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (a == 0) return {0, 0, 0, 0};
    // ARGB32 stores colours multiplied by alpha, so this divides it out again. Integer division
    // rounds down: 64 at alpha 128 gives 127.
    return {r * 255 / a, g * 255 / a, b * 255 / a, a};
}

// Close enough to a colour given as components in 0…1.
inline bool near(Rgba p, float r, float g, float b, float a = 1.0f, int tolerance = 3) {
    auto ok = [&](int v, float want) { return std::abs(v - static_cast<int>(want * 255.0f + 0.5f)) <= tolerance; };
    // With an expected alpha of 0 the colour is ignored, as it carries no meaning there.
    return ok(p.a, a) && (a == 0 || (ok(p.r, r) && ok(p.g, g) && ok(p.b, b)));
}

// A window on an offscreen image surface: what a host does, without a host.
class Offscreen {
public:
    explicit Offscreen(float scale = 1.0f) : scale_(scale) {
        ui::Application::shared().reset();
        ui::Screen::mainScreen().setScale(scale);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(320 * scale),
                                              static_cast<int>(480 * scale));
    }
    ~Offscreen() {
        // Released by hand because members outlive the destructor body, and the window is to go
        // before the surface and the scale.
        window.reset();
        cairo_surface_destroy(surface_);
        ui::Screen::mainScreen().setScale(1.0f);
    }
    // A copy would destroy the same surface twice.
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    void render() {
        gfx::Context ctx(surface_, scale_);
        ui::Renderer::render(*window, ctx);
    }
    // The pixel at a point of the window (its top-left pixel), as last rendered.
    Rgba pixel(float x, float y) const {
        return readPixel(surface_, static_cast<int>(x * scale_), static_cast<int>(y * scale_));
    }
    Rgba renderedPixel(float x, float y) {
        render();
        return pixel(x, y);
    }
    cairo_surface_t* surface() const { return surface_; }

    std::shared_ptr<ui::Window> window;

private:
    float scale_;
    cairo_surface_t* surface_;
};

// A view that counts its drawing and fills its bounds with a colour.
class CountingView : public ui::View {
public:
    using View::View;
    int draws = 0;
    int layouts = 0;
    gfx::Rect lastRect;
    gfx::Color fill = gfx::Color::rgb(1, 0, 0);
    std::function<void()> onDraw;
    void drawRect(gfx::Context& ctx, const gfx::Rect& rect) override {
        ++draws;
        lastRect = rect;
        ctx.setFillColor(fill);
        ctx.fillRect(rect);
        // Runs last, so the hook sees the new count and rect.
        if (onDraw) onDraw();
    }
    void layoutSubviews() override { ++layouts; }
};

}  // namespace uitest
