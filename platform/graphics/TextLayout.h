#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

typedef struct _PangoLayout PangoLayout;

namespace gfx {

class Context;

// The original platform's values, so interface files can give them as numbers.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

// What a piece of text is laid out with.
struct TextStyle {
    FontPtr font;  // nullptr lays out nothing (size zero)
    // The box the text must fit: width 0 is unbounded (one line per "\n"), height 0 is
    // unbounded. Only whole lines that fit the height are kept.
    Size box;
    // At most this many lines; 0 for as many as fit.
    int numberOfLines = 1;
    LineBreakMode lineBreakMode = LineBreakMode::TailTruncation;
    TextAlignment alignment = TextAlignment::Left;
};

// Text laid out once and drawn any number of times. Lines wrap at words within the box
// width (a word longer than the line breaks between characters), "\n" always breaks,
// truncation puts "…" at the head, middle or tail of the last kept line. The font's
// placement raises the glyphs within their lines; the lines themselves measure as the
// face gives them.
class TextLayout {
public:
    // A layout from the cache: the same text and style give the same layout, so redrawing
    // an unchanged label costs no new layout.
    static std::shared_ptr<const TextLayout> make(std::string_view text, const TextStyle& style);
    // A fresh layout, bypassing the cache (measurements, benchmarks).
    static std::shared_ptr<const TextLayout> makeUncached(std::string_view text, const TextStyle& style);
    static void clearCache();
    static size_t cacheSize();

    TextLayout(std::string text, TextStyle style);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }

    // The size the kept lines take, rounded up to whole points. The width is that of the
    // widest line (not the box's).
    Size size() const { return size_; }
    int lineCount() const { return lines_; }
    // The baseline of the first line, from the top, in points, where its glyphs are drawn
    // (the font's placement included).
    float firstBaseline() const { return baseline_; }
    // Characters that no registered font can draw (shown as boxes).
    int unknownGlyphCount() const;

    // Draws the kept lines with their top at rect's top, aligned within rect's width (for
    // a box width of 0 the rect's width aligns the single lines). Nothing is clipped.
    void draw(Context& context, const Rect& rect, const Color& color) const;

    // The rendered lines at one device scale (TextLayout.cpp).
    struct Mask;

private:
    void drawLines(cairo_t* cr, float x, float y) const;
    const Mask* maskForScale(float scale) const;

    std::string text_;
    TextStyle style_;
    PangoLayout* layout_ = nullptr;
    int lines_ = 0;
    Size size_;
    float baseline_ = 0;
    std::vector<float> lineWidths_;  // logical width of each kept line, points
    float maxLineWidth_ = 0;
    Rect ink_;  // what the lines cover, relative to the left of the widest line and the top
    float raise_ = 0;  // points the glyphs are drawn above each line's own baseline (the font's placement)
    // The lines rendered once per device scale, so redrawing is one composite.
    mutable std::vector<std::shared_ptr<Mask>> masks_;
};

using TextLayoutPtr = std::shared_ptr<const TextLayout>;

// Shorthands over the cache.
Size sizeOfText(std::string_view text, const TextStyle& style);
void drawText(Context& context, std::string_view text, const TextStyle& style, const Rect& rect, const Color& color);

}  // namespace gfx
