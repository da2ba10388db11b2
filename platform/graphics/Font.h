#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace gfx {

// How a stand-in face is placed against the face it stands in for. The font map gives it
// per face, where a stand-in's ascent, descent or size differ from the original's, so
// that every text sits where frames laid out for the original put it.
struct FontPlacement {
    // Ems by which the glyphs are drawn higher than the stand-in's own baseline puts them;
    // what the text measures does not change.
    float baselineShift = 0;
    // The stand-in drawn and measured at this many times the size asked for.
    float sizeFactor = 1;
    bool operator==(const FontPlacement&) const = default;
};

// A typeface at a point size. Fonts come only from the app's own font registry
// (resources/fonts/fonts.json and the files it names), never from the machine's other
// fonts, so that text measures the same everywhere.
class Font {
public:
    static constexpr float kDefaultLabelSize = 17.0f;

    // The typeface registered under that name ("DINNextLTPro-Bold") at a size; nullptr for
    // a name the registry does not know.
    static std::shared_ptr<const Font> named(std::string_view typefaceName, float pointSize);
    static std::shared_ptr<const Font> systemFont(float pointSize = kDefaultLabelSize);
    static std::shared_ptr<const Font> boldSystemFont(float pointSize = kDefaultLabelSize);

    // A font made from a font file of the bundle ("DINNextLTPro-UltraLight", "otf"). The
    // file is read into memory on every call; nothing is cached. A missing or unreadable
    // file gives nullptr and one log line.
    static std::shared_ptr<const Font> fromBundleFile(std::string_view name, std::string_view type, float pointSize);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The same typeface at another size.
    std::shared_ptr<const Font> withSize(float pointSize) const;

    // The name it was asked by (the registry's name, or the file's name for a file font).
    const std::string& fontName() const { return name_; }
    // The family that draws it ("Roboto").
    const std::string& familyName() const { return family_; }
    // The weight on the OpenType scale (100 thin … 700 bold).
    int weight() const { return weight_; }
    // The size asked for (the stand-in may be drawn at another, see placement()).
    float pointSize() const { return size_; }
    const FontPlacement& placement() const { return placement_; }
    // Points by which the glyphs are drawn above the stand-in's baseline.
    float baselineOffset() const { return placement_.baselineShift * size_; }
    // Vertical metrics in points, as the typeface gives them at the size it is drawn
    // (descender is negative).
    float ascender() const;
    float descender() const;
    float lineHeight() const;

    // For text layout and for the cache key of a layout.
    const PangoFontDescription* description() const { return desc_; }
    const std::string& key() const { return key_; }

    // The font data of a file font, as read (empty for a registry font). The same size
    // variants of one file font share it.
    const std::vector<unsigned char>& fileData() const;

    // The font map that holds only the app's fonts; every text layout uses it.
    static PangoFontMap* fontMap();
    // The layout context over that map: unhinted outlines, fractional positions, 72 dpi,
    // so that a layout measures the same in points at every screen scale.
    static PangoContext* layoutContext();
    // Reads the font map of the bundle again (tests that change the bundle). Text layouts
    // cached before keep drawing with the fonts they were made with.
    static void reloadFontMap();

    Font(std::string name, std::string family, int weight, float pointSize, std::vector<unsigned char> data = {},
         FontPlacement placement = {});

private:
    void loadMetrics() const;

    std::string name_, family_, key_;
    int weight_;
    float size_;
    FontPlacement placement_;
    PangoFontDescription* desc_;
    std::shared_ptr<const std::vector<unsigned char>> data_;
    mutable bool metricsLoaded_ = false;
    mutable float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
};

using FontPtr = std::shared_ptr<const Font>;

}  // namespace gfx
