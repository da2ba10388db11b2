#pragma once

#include <cairo.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gfx {

// Rasterised pictures kept between runs, in the app's Library/Caches/Images: one file a
// picture and scale, named by the hash of the picture's source bytes, so a changed source
// finds no entry and an unchanged one is never drawn twice. The rasteriser's version is
// part of the name too: a new librsvg or cairo may draw other pixels.
//
// The program comes with the entries of its own pictures, rendered by the build into
// "image-rasters" beside the bundle's resources folder, so even the first launch draws no
// picture itself. That folder is only read; what the app draws goes to Library/Caches,
// which is looked in first.
//
// An entry is a small header (sizes and a checksum of the pixels) and the ARGB32 pixels as
// cairo keeps them. A damaged entry (short, wrong sizes, pixels that fail the checksum) is
// one log line and counts as none; the caller draws the picture anew and writes it again.
// Entries are written whole to a temporary file and renamed into place, so a reader never
// sees half of one. Main thread only.
class RasterCache {
public:
    struct PixelSize {
        int width = 0, height = 0;
    };

    // The name of the entry for a source's bytes drawn at a scale.
    static std::string keyFor(std::string_view sourceBytes, float scale);

    struct Entry {
        std::filesystem::path file;
        PixelSize size;
    };

    // A usable-looking entry for the key (its header and length check out; its pixels are
    // not read yet): the app's own first, then the program's.
    static std::optional<Entry> find(const std::string& key);
    // The entry's pixels, checked against the checksum; nullptr when they cannot be read or
    // are damaged (logged). The caller owns the surface.
    static cairo_surface_t* load(const Entry& entry);
    // Writes the entry into the app's cache; false when that cannot be written (logged
    // once for the folder).
    static bool store(const std::string& key, cairo_surface_t* surface);
    // Writes the entry into a folder of one's choosing (the build's renderer); false with
    // the reason when it cannot.
    static bool storeIn(const std::filesystem::path& folder, const std::string& key, cairo_surface_t* surface,
                        std::string* why = nullptr);

    // Library/Caches/Images.
    static std::filesystem::path folder();
    // The entries that come with the program.
    static std::filesystem::path shippedFolder();
    static constexpr const char* kShippedFolderName = "image-rasters";
    static constexpr const char* kEntryExtension = ".argb";
};

}  // namespace gfx
