/*
 * Turns bundle names, files and surfaces into shared images, each a pixel holder with a scale and
 * cap sizes. A name goes first to the per-scale cache, then to the bundle's PNG files, which are
 * decoded at once, and last to an SVG, whose holder knows its size but gets its bitmap at the
 * first surface() call. That step loads a stored raster or renders the document and stores the
 * result. The cache, the screen scale and the holders' lazy state are unlocked shared data, so use
 * them from one thread at a time.
 */
#include "platform/graphics/Image.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/RasterCache.h"
#include "platform/graphics/SvgDocument.h"

namespace gfx {

namespace fs = std::filesystem;

namespace detail {

// Holds either a finished surface or a maker and the size promised for it. The size is fixed from
// construction, so layout can use it before a bitmap exists. The holder owns one reference to its
// surface; a copy would release that reference twice, which is why copying is barred.
struct ImagePixels {
    using Maker = std::function<cairo_surface_t*()>;

    ImagePixels(int w, int h, Maker m) : width(w), height(h), make(std::move(m)) {}
    // Takes a reference of its own, so the caller still has to release the one it holds.
    explicit ImagePixels(cairo_surface_t* s)
        : width(cairo_image_surface_get_width(s)),
          height(cairo_image_surface_get_height(s)),
          surface(cairo_surface_reference(s)) {}
    ~ImagePixels() {
        if (surface) cairo_surface_destroy(surface);
    }
    ImagePixels(const ImagePixels&) = delete;
    ImagePixels& operator=(const ImagePixels&) = delete;

    cairo_surface_t* get() {
        if (surface) return surface;
        // Moving the maker into a local frees its captures, such as SVG source bytes, when this
        // call returns. A moved-from std::function is in an unspecified state, hence the explicit
        // nullptr.
        Maker maker = std::move(make);
        make = nullptr;
        cairo_surface_t* made = maker ? maker() : nullptr;
        // A bitmap of another size would contradict the point size layout may already have used,
        // so it is released and treated like a failed one.
        if (made && (cairo_image_surface_get_width(made) != width || cairo_image_surface_get_height(made) != height)) {
            cairo_surface_destroy(made);
            made = nullptr;
        }
        // The size was handed out already: a picture that could not be made shows as
        // nothing, at its size.
        surface = made ? made : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        return surface;
    }

    const int width, height;
    cairo_surface_t* surface = nullptr;
    Maker make;
};

}  // namespace detail

namespace {

using detail::ImagePixels;

float gScreenScale = 2.0f;

// Images are held strongly and stay until clearCache(). Rasters are held weakly, so an entry there
// keeps no bitmap alive and may have expired by the time it is looked up.
struct ImageCache {
    // By scale and name.
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
    // Names already reported, so a missing image logs once however often it is asked for.
    std::set<std::string, std::less<>> reported;
    // Rasters by content and scale (the raster cache's key), so that two names of one
    // picture share its pixels.
    std::map<std::string, std::weak_ptr<ImagePixels>> rasters;
};

ImageCache& cache() {
    static ImageCache c;
    return c;
}

// Every image keeps ARGB32 pixels, whatever the file held.
cairo_surface_t* toARGB32(cairo_surface_t* s) {
    // The caller owns exactly one surface afterwards in both cases: the same one back, or a new
    // one with the input released.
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

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file yields an empty string, not nullopt: inserting no characters sets the fail bit
    // on bytes, while only the state of in is checked.
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

// A bundle SVG: its size now, its pixels at the first draw, from the raster cache when an
// earlier run left them there, else drawn (and then kept there).
std::shared_ptr<ImagePixels> bundleSVG(const fs::path& path, float scale) {
    auto bytes = readFile(path);
    if (!bytes) {
        fnd::logLine("Image: cannot read SVG " + path.string());
        return nullptr;
    }
    // The key comes from the content, not the path, so an edited file misses its old raster.
    const std::string key = RasterCache::keyFor(*bytes, scale);
    auto& rasters = cache().rasters;
    // lock() gives null once the last image using the raster is gone; the stale entry is then
    // overwritten at the end.
    if (auto it = rasters.find(key); it != rasters.end()) {
        if (auto shared = it->second.lock()) return shared;
    }

    std::shared_ptr<ImagePixels> pixels;
    // find() reads just the header, which gives the size without parsing the SVG.
    if (auto entry = RasterCache::find(key)) {
        // Drawn before: the source is read again only should the entry fail when loaded.
        pixels = std::make_shared<ImagePixels>(entry->size.width, entry->size.height, [key, entry = *entry, path, scale,
                                                                                      source = *bytes] {
            // The entry can be damaged or gone by the time of the first draw. The captured bytes
            // are the ones the key was made from, so the redraw matches the key even if the file
            // has changed since.
            if (cairo_surface_t* s = RasterCache::load(entry)) return s;
            auto svg = SvgDocument::parse(source, path, scale);
            cairo_surface_t* s = svg ? svg->render() : nullptr;
            if (s) RasterCache::store(key, s);
            return s;
        });
    } else {
        // Without a stored raster the size has to come from the document, so it is parsed now and
        // only the drawing waits. The closure keeps the document until then.
        auto svg = SvgDocument::parse(*bytes, path, scale);
        if (!svg) return nullptr;
        pixels = std::make_shared<ImagePixels>(svg->pixelWidth(), svg->pixelHeight(), [key, svg] {
            cairo_surface_t* s = svg->render();
            // A failed store is ignored: the picture is drawn already, and only a later run loses
            // the shortcut.
            if (s) RasterCache::store(key, s);
            return s;
        });
    }
    rasters[key] = pixels;
    return pixels;
}

// The cut to int is exact for the two scales setScreenScale() can leave: "Icon" at 2.0 becomes
// "2x/Icon". The name is used as asked, so "Icon" and "Icon.png" have separate entries.
std::string cacheKey(float scale, std::string_view name) {
    return std::to_string(static_cast<int>(scale)) + "x/" + std::string(name);
}

}  // namespace

float screenScale() { return gScreenScale; }

// Snaps to one of two scales: 1.25 becomes 1 and 1.5 becomes 2. Images already handed out keep the
// scale they were made with.
void setScreenScale(float scale) { gScreenScale = scale >= 1.5f ? 2.0f : 1.0f; }

Image::Image(cairo_surface_t* surface, float scale, int leftCapWidth, int topCapHeight)
    : Image(std::make_shared<ImagePixels>(surface), scale, leftCapWidth, topCapHeight) {}

// size() divides by the scale, so zero or less falls back to 1. Negative caps count as 0.
Image::Image(std::shared_ptr<ImagePixels> pixels, float scale, int leftCapWidth, int topCapHeight)
    : pixels_(std::move(pixels)),
      scale_(scale > 0 ? scale : 1.0f),
      leftCap_(std::max(0, leftCapWidth)),
      topCap_(std::max(0, topCapHeight)) {}

Image::~Image() = default;

int Image::pixelWidth() const { return pixels_->width; }
int Image::pixelHeight() const { return pixels_->height; }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
// Although const, the first call may read the disk or render, and it fills the holder that
// stretchable copies share.
cairo_surface_t* Image::surface() const { return pixels_->get(); }
bool Image::hasPixels() const { return pixels_->surface != nullptr; }

std::shared_ptr<const Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    // The new caps replace this image's own; they are not added to them.
    return std::make_shared<const Image>(pixels_, scale_, leftCapWidth, topCapHeight);
}

std::shared_ptr<const Image> Image::fromSurface(cairo_surface_t* surface, float scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Pending drawing must reach memory before the pixels are read. The surface is shared, not
    // copied, so drawing into it later would show in the image.
    cairo_surface_flush(surface);
    return std::make_shared<const Image>(surface, scale);
}

std::shared_ptr<const Image> Image::fromPNGFile(const fs::path& path, float scale) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even on failure, so the status is tested instead of null, and
    // the error object needs destroying too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        fnd::logLine("Image: cannot read PNG " + path.string() + ": " +
                     cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return nullptr;
    }
    s = toARGB32(s);
    auto image = std::make_shared<const Image>(s, scale);
    // The image holds its own reference by now; keeping this one would leak the bitmap.
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<const Image> Image::fromSVGFile(const fs::path& path, float scale) {
    auto bytes = readFile(path);
    if (!bytes) {
        fnd::logLine("Image: cannot read SVG " + path.string());
        return nullptr;
    }
    auto svg = SvgDocument::parse(*bytes, path, scale);
    cairo_surface_t* s = svg ? svg->render() : nullptr;
    if (!s) return nullptr;
    auto image = std::make_shared<const Image>(s, scale);
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
    ImageCache& c = cache();
    const float scale = gScreenScale;
    const std::string key = cacheKey(scale, name);
    if (auto it = c.images.find(key); it != c.images.end()) return it->second;
    // Failures are remembered per scale, and the bundle is not searched again for this key until
    // clearCache().
    if (c.reported.count(key)) return nullptr;

    const fnd::Bundle& bundle = fnd::Bundle::main();
    std::string n(name);
    bool svgOnly = hasSuffix(n, ".svg");
    std::string stem = n;
    if (hasSuffix(n, ".png") || svgOnly) stem = n.substr(0, n.size() - 4);

    std::shared_ptr<const Image> image;
    bool found = false;
    auto tryPNG = [&](const std::string& file, float fileScale) {
        if (found) return;
        if (auto p = bundle.pathForResource(file)) {
            // Set as soon as the file exists, before decoding, so a damaged PNG ends the search
            // instead of falling through to the next candidate.
            found = true;
            image = fromPNGFile(*p, fileScale);
        }
    };
    if (!svgOnly && hasSuffix(stem, "@2x")) {
        // Asked by its full name: a double-resolution file whatever the screen.
        tryPNG(stem + ".png", 2.0f);
    } else if (!svgOnly) {
        // Each file carries its own scale: 40 pixels are 40 points from the plain file and 20 from
        // the @2x one, whatever the screen.
        if (scale >= 2.0f) {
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
            if (auto pixels = bundleSVG(*p, scale)) image = std::make_shared<const Image>(std::move(pixels), scale);
        }
    }
    if (!image) {
        // A damaged file has logged its own line already.
        if (!found) fnd::logLine("Image: no image named \"" + n + "\" in the bundle");
        c.reported.insert(key);
        return nullptr;
    }
    c.images.emplace(key, image);
    return image;
}

// Images still held elsewhere stay valid, since they own their pixels; a later named() makes new
// objects.
void Image::clearCache() {
    cache().images.clear();
    cache().reported.clear();
    cache().rasters.clear();
}

}  // namespace gfx
