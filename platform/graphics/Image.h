#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"

namespace gfx {

namespace detail {
// An image's bitmap, or what makes it when it is first needed; shared by the image and
// its stretchable copies (Image.cpp).
struct ImagePixels;
}  // namespace detail

// The scale of the screen (1 or 2 pixels per point) that images are loaded for and that
// views render at. Bundle images are kept per scale, so later loads match the new scale
// and going back to a scale finds its images again.
float screenScale();
void setScreenScale(float scale);

// A bitmap with a scale: its size in points is its pixel size divided by the scale.
// Immutable once made; shared by everyone who shows it.
//
// A bundle SVG is rasterised only when its pixels are first needed (the first draw), once
// per scale and content, however many names or views lead to it; the raster is kept in the
// app's Library/Caches for later runs (RasterCache), so a relaunch reads it instead of
// drawing it again. Its size is known from the start.
class Image {
public:
    // The bundle image of that name, cached: the same object for the same name while the
    // screen scale stays. Tried in order: NAME@2x.png, NAME.png, NAME.svg (at scale 1 the
    // plain PNG comes first). A name may carry a subfolder ("Graphics/ViewBackgroundGrain")
    // or its extension ("animA_01.png"). A missing or damaged image gives nullptr and one
    // log line, once per name. An SVG that cannot be drawn although it could be read shows
    // as transparent pixels of its size (logged).
    static std::shared_ptr<const Image> named(std::string_view name);

    // An image over a bitmap (a snapshot). Takes its own reference to the surface, which
    // must be an image surface; its pixels are those of the surface at the given scale.
    static std::shared_ptr<const Image> fromSurface(cairo_surface_t* surface, float scale);

    // Files outside the name lookup (tests, tools), read and drawn at once. nullptr and one
    // log line on failure.
    static std::shared_ptr<const Image> fromPNGFile(const std::filesystem::path& path, float scale);
    static std::shared_ptr<const Image> fromSVGFile(const std::filesystem::path& path, float scale);

    // Forgets every cached image and the names already reported missing (tests).
    static void clearCache();

    Image(cairo_surface_t* surface, float scale, int leftCapWidth = 0, int topCapHeight = 0);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The same picture, drawn as nine slices when stretched: leftCapWidth points stay
    // fixed on the left, one point column after them stretches, the rest is the right
    // cap; likewise for topCapHeight. A cap of 0 stretches that direction as a whole.
    // Shares the pixels, made or not yet made.
    std::shared_ptr<const Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }
    bool isStretchable() const { return leftCap_ > 0 || topCap_ > 0; }

    Size size() const;
    float scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // An ARGB32 image surface (premultiplied), owned by the image; made at the first call
    // for a picture that is rasterised when first drawn.
    cairo_surface_t* surface() const;
    // Whether the pixels are in memory (made, read from the cache, or given).
    bool hasPixels() const;

    // Over pixels that are made when first asked for (the bundle's SVGs).
    Image(std::shared_ptr<detail::ImagePixels> pixels, float scale, int leftCapWidth = 0, int topCapHeight = 0);

private:
    std::shared_ptr<detail::ImagePixels> pixels_;
    float scale_;
    int leftCap_, topCap_;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace gfx
