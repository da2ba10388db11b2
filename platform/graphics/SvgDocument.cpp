/*
 * Turns SVG bytes into a librsvg handle with a settled size, then rasterises it into a new cairo
 * surface. parse fixes the size once, in the picture's own units and in whole pixels, and gives
 * back no object when that fails, so render never has to check it. render changes no member: it
 * can be called again, and each success yields a separate surface.
 */
#include "platform/graphics/SvgDocument.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/Numbers.h"

namespace gfx {

std::shared_ptr<SvgDocument> SvgDocument::parse(const std::string& bytes, const std::filesystem::path& path,
                                                float scale) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle) {
        fnd::logLine("Image: cannot read SVG " + path.string() + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it. Once the handle is stored below,
    // the destructor releases it, even on the early return for a bad size.
    std::shared_ptr<SvgDocument> svg(new SvgDocument);
    svg->handle_ = handle;
    svg->path_ = path;
    svg->scale_ = scale;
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
    // Negated as a whole so that NaN is refused too. 32767 is the longest side of a cairo image:
    // at scale 2, a width of 16384 gives 32768 and fails.
    if (!(w > 0 && h > 0 && w * scale <= 32767 && h * scale <= 32767)) {
        fnd::logLine("Image: SVG without a usable size " + path.string());
        return nullptr;
    }
    svg->width_ = w;
    svg->height_ = h;
    // Rounded up to keep a partly covered edge: 10.25 at scale 2 is 20.5, so 21 pixels.
    svg->pixelWidth_ = std::max(1, fnd::saturatingCast<int>(std::ceil(w * scale)));
    svg->pixelHeight_ = std::max(1, fnd::saturatingCast<int>(std::ceil(h * scale)));
    return svg;
}

SvgDocument::~SvgDocument() {
    if (handle_) g_object_unref(handle_);
}

cairo_surface_t* SvgDocument::render() const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    cairo_t* cr = cairo_create(s);
    // The unrounded size, so the picture is not stretched to fill the rounded-up surface.
    RsvgRectangle viewport{0, 0, width_ * scale_, height_ * scale_};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle_, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!ok) {
        fnd::logLine("Image: cannot draw SVG " + path_.string() + ": " + (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}

}  // namespace gfx
