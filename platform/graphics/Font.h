#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace gfx {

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
    float pointSize() const { return size_; }
    // Vertical metrics in points, as the typeface gives them (descender is negative).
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

    Font(std::string name, std::string family, int weight, float pointSize, std::vector<unsigned char> data = {});

private:
    void loadMetrics() const;

    std::string name_, family_, key_;
    int weight_;
    float size_;
    PangoFontDescription* desc_;
    std::shared_ptr<const std::vector<unsigned char>> data_;
    mutable bool metricsLoaded_ = false;
    mutable float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
};

using FontPtr = std::shared_ptr<const Font>;

}  // namespace gfx
