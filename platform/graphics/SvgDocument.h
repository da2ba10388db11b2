#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

struct _RsvgHandle;

namespace gfx {

// An SVG parsed from its bytes, with the size it asks for: its own width and height, or its
// viewBox. Drawing it gives the same pixels whoever draws it (the app at its first draw, or
// the build when it renders the bundle's pictures ahead).
class SvgDocument {
public:
    // nullptr, with one log line naming the file, when the bytes are no usable SVG.
    static std::shared_ptr<SvgDocument> parse(const std::string& bytes, const std::filesystem::path& path, float scale);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // A new ARGB32 surface of the pixel size, the caller's; nullptr (logged) when librsvg fails.
    cairo_surface_t* render() const;

private:
    SvgDocument() = default;

    ::_RsvgHandle* handle_ = nullptr;
    std::filesystem::path path_;
    float scale_ = 1;
    double width_ = 0, height_ = 0;
    int pixelWidth_ = 0, pixelHeight_ = 0;
};

}  // namespace gfx
