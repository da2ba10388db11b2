/*
 * Shows one string by measuring it, centring the result vertically and drawing it there. Setters
 * only store a value and mark the view for display; the work happens in drawRect, which asks for
 * the text's rectangle and hands it to drawTextInRect. Measuring and drawing both build their
 * settings through style(), so they agree on font, wrapping and truncation.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/Context.h"

namespace ui {

Label::Label(gfx::Rect frame) : View(frame), font_(gfx::Font::systemFont(gfx::Font::kDefaultLabelSize)) {
    setUserInteractionEnabled(false);
    setBackgroundColor(gfx::Color::whiteColor());
    setContentMode(ContentMode::Redraw);
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(gfx::FontPtr font) {
    if (!font) font = gfx::Font::systemFont(gfx::Font::kDefaultLabelSize);
    if (font == font_) return;
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(gfx::Color color) {
    if (color == textColor_) return;
    textColor_ = std::move(color);
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(gfx::Color color) {
    highlightedTextColor_ = std::move(color);
    // This colour shows only while highlighted, so otherwise nothing on screen changes.
    if (highlighted_) setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    shadowColor_ = std::move(color);
    setNeedsDisplay();
}

void Label::setShadowOffset(gfx::Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Clamped before the comparison, so -3 on a label already at 0 causes no redraw.
    if (lines < 0) lines = 0;
    if (lines == numberOfLines_) return;
    numberOfLines_ = lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    if (mode == lineBreakMode_) return;
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setNeedsDisplay();
}

gfx::TextStyle Label::style(gfx::Size box) const {
    gfx::TextStyle s;
    s.font = font_;
    s.box = box;
    s.numberOfLines = numberOfLines_;
    s.lineBreakMode = lineBreakMode_;
    s.alignment = alignment_;
    return s;
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    if (text_.empty()) return gfx::Size{0, 0};
    // One line measures its whole length; more lines wrap within the given width.
    gfx::Size box = numberOfLines_ == 1 ? gfx::Size{0, 0} : gfx::Size{size.width, 0};
    // The given height is never used, and a single line ignores the width too, so the result can
    // exceed `size`.
    return gfx::sizeOfText(text_, style(box));
}

gfx::Rect Label::textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& bounds, int lines) const {
    gfx::TextStyle s = style(gfx::Size{bounds.width(), lines == 1 ? 0.0f : bounds.height()});
    // Replaces the label's own line count, which style() filled in, with the caller's.
    s.numberOfLines = lines;
    gfx::Size size = gfx::sizeOfText(text_, s);
    // Bounds 44 high at y 0 with text 21 high give y = 11.5. Text taller than the bounds sticks
    // out equally at both ends: 24 in 20 gives -2.
    float y = bounds.y() + (bounds.height() - size.height) / 2;
    // Keeps the full width of the bounds, leaving horizontal alignment to the drawing.
    return gfx::Rect(bounds.x(), y, bounds.width(), size.height);
}

void Label::drawTextInRect(gfx::Context& context, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    // Wraps to the size of the bounds, as the measuring from drawRect did; `rect` only places the
    // text.
    gfx::TextStyle s = style(gfx::Size{b.width(), numberOfLines_ == 1 ? 0.0f : b.height()});
    // The shadow goes first so that the text lies over it.
    if (shadowColor_ && !shadowColor_->isClear())
        gfx::drawText(context, text_, s, rect.offsetBy(shadowOffset_.width, shadowOffset_.height), *shadowColor_);
    const gfx::Color& color = highlighted_ ? highlightedTextColor_ : textColor_;
    // Disabled text gets half its alpha, 0.8 becoming 0.4; the shadow keeps its own.
    gfx::drawText(context, text_, s, rect, enabled_ ? color : color.withAlpha(color.alpha() * 0.5f));
}

void Label::drawRect(gfx::Context& context, const gfx::Rect&) {
    if (text_.empty() || !font_) return;
    // Both calls are virtual, so a subclass can change the placement or the drawing alone.
    drawTextInRect(context, textRectForBoundsLimitedToNumberOfLines(bounds(), numberOfLines_));
}

}  // namespace ui
