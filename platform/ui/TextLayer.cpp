/*
 * Draws a styled string into a layer. Each setter ignores an equal value and otherwise marks the
 * layer for display; drawInContext later turns the stored fields into a text style and hands it to
 * gfx::drawText.
 */
#include "platform/ui/TextLayer.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

TextLayer::TextLayer() { setDrawsContent(true); }

void TextLayer::setString(std::string s) {
    if (s == string_) return;
    string_ = std::move(s);
    setNeedsDisplay();
}

void TextLayer::setFont(gfx::FontPtr font) {
    if (font == font_) return;
    font_ = std::move(font);
    setNeedsDisplay();
}

void TextLayer::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    setNeedsDisplay();
}

void TextLayer::setForegroundColor(gfx::Color color) {
    if (color == foreground_) return;
    foreground_ = std::move(color);
    setNeedsDisplay();
}

void TextLayer::setWrapped(bool wrapped) {
    if (wrapped == wrapped_) return;
    wrapped_ = wrapped;
    setNeedsDisplay();
}

void TextLayer::setAlignmentMode(AlignmentMode mode) {
    if (mode == alignment_) return;
    alignment_ = mode;
    setNeedsDisplay();
}

void TextLayer::drawInContext(gfx::Context& context) {
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (string_.empty() || !(fontSize_ > 0)) return;
    gfx::TextStyle style;
    style.font = font_ ? font_->withSize(fontSize_) : gfx::Font::systemFont(fontSize_);
    if (!style.font) return;
    gfx::Rect b = bounds();
    // Only wrapped text gets the layer's width as its box; unwrapped text is given a width of 0.
    style.box = gfx::Size{wrapped_ ? b.width() : 0.0f, 0.0f};
    style.numberOfLines = 0;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    switch (alignment_) {
        case AlignmentMode::Center: style.alignment = gfx::TextAlignment::Center; break;
        case AlignmentMode::Right: style.alignment = gfx::TextAlignment::Right; break;
        // Natural and Justified both end up here and are drawn left-aligned.
        default: style.alignment = gfx::TextAlignment::Left; break;
    }
    gfx::drawText(context, string_, style, b, foreground_);
}

}  // namespace ui
