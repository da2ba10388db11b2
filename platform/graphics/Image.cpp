#include "platform/graphics/Image.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <map>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"

namespace gfx {

namespace fs = std::filesystem;

namespace {

float gScreenScale = 2.0f;

struct ImageCache {
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
    // Names already reported, so a missing image logs once however often it is asked for.
    std::set<std::string, std::less<>> reported;
};

ImageCache& cache() {
    static ImageCache c;
    return c;
}

// Every image keeps ARGB32 pixels, whatever the file held.
cairo_surface_t* toARGB32(cairo_surface_t* s) {
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) return s;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

float screenScale() { return gScreenScale; }

void setScreenScale(float scale) {
    float s = scale >= 1.5f ? 2.0f : 1.0f;
    if (s == gScreenScale) return;
    gScreenScale = s;
    cache().images.clear();
}

Image::Image(cairo_surface_t* surface, float scale, int leftCapWidth, int topCapHeight)
    : surface_(cairo_surface_reference(surface)),
      scale_(scale > 0 ? scale : 1.0f),
      leftCap_(std::max(0, leftCapWidth)),
      topCap_(std::max(0, topCapHeight)) {}

Image::~Image() { cairo_surface_destroy(surface_); }

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

std::shared_ptr<const Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    return std::make_shared<const Image>(surface_, scale_, leftCapWidth, topCapHeight);
}

std::shared_ptr<const Image> Image::fromSurface(cairo_surface_t* surface, float scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(surface);
    return std::make_shared<const Image>(surface, scale);
}

std::shared_ptr<const Image> Image::fromPNGFile(const fs::path& path, float scale) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        fnd::logLine("Image: cannot read PNG " + path.string() + ": " +
                     cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return nullptr;
    }
    s = toARGB32(s);
    auto image = std::make_shared<const Image>(s, scale);
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<const Image> Image::fromSVGFile(const fs::path& path, float scale) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        fnd::logLine("Image: cannot read SVG " + path.string() + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return nullptr;
    }
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        // Without a width and height of its own the picture takes its viewBox.
        gboolean hasW, hasH, hasViewBox;
        RsvgLength lw, lh;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    if (!(w > 0 && h > 0 && w * scale <= 32767 && h * scale <= 32767)) {
        fnd::logLine("Image: SVG without a usable size " + path.string());
        g_object_unref(handle);
        return nullptr;
    }
    int pw = std::max(1, fnd::saturatingCast<int>(std::ceil(w * scale)));
    int ph = std::max(1, fnd::saturatingCast<int>(std::ceil(h * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(s);
    RsvgRectangle viewport{0, 0, w * scale, h * scale};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        fnd::logLine("Image: cannot draw SVG " + path.string() + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto image = std::make_shared<const Image>(s, scale);
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
    ImageCache& c = cache();
    if (auto it = c.images.find(name); it != c.images.end()) return it->second;
    if (c.reported.count(name)) return nullptr;

    const fnd::Bundle& bundle = fnd::Bundle::main();
    std::string n(name);
    bool svgOnly = hasSuffix(n, ".svg");
    std::string stem = n;
    if (hasSuffix(n, ".png") || svgOnly) stem = n.substr(0, n.size() - 4);

    std::shared_ptr<const Image> image;
    bool found = false;
    auto tryPNG = [&](const std::string& file, float scale) {
        if (found) return;
        if (auto p = bundle.pathForResource(file)) {
            found = true;
            image = fromPNGFile(*p, scale);
        }
    };
    if (!svgOnly && hasSuffix(stem, "@2x")) {
        // Asked by its full name: a double-resolution file whatever the screen.
        tryPNG(stem + ".png", 2.0f);
    } else if (!svgOnly) {
        if (gScreenScale >= 2.0f) {
            tryPNG(stem + "@2x.png", 2.0f);
            tryPNG(stem + ".png", 1.0f);
        } else {
            tryPNG(stem + ".png", 1.0f);
            tryPNG(stem + "@2x.png", 2.0f);
        }
    }
    if (!found) {
        if (auto p = bundle.pathForResource(stem + ".svg")) {
            found = true;
            image = fromSVGFile(*p, gScreenScale);
        }
    }
    if (!image) {
        // A damaged file has logged its own line already.
        if (!found) fnd::logLine("Image: no image named \"" + n + "\" in the bundle");
        c.reported.insert(n);
        return nullptr;
    }
    c.images.emplace(n, image);
    return image;
}

void Image::clearCache() {
    cache().images.clear();
    cache().reported.clear();
}

}  // namespace gfx
