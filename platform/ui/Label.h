#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

// A view that shows a text (the original's UILabel): system font at 17 points, black,
// left-aligned, one line with tail truncation, on a white background, taking no touches.
// The text is centred vertically in the bounds; "\n" breaks lines when numberOfLines
// allows more than one (0: as many as fit).
class Label : public View {
public:
    explicit Label(gfx::Rect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::FontPtr& font() const { return font_; }
    // None falls back to the system font at 17 points.
    void setFont(gfx::FontPtr font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    const gfx::Color& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(gfx::Color color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // None draws no shadow.
    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The text's size within the given box (whole points); 0 in a direction is unbounded.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // Where the text goes within bounds (centred vertically).
    virtual gfx::Rect textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& bounds, int lines) const;
    virtual void drawTextInRect(gfx::Context& context, const gfx::Rect& rect);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    gfx::TextStyle style(gfx::Size box) const;

    std::string text_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::black();
    gfx::Color highlightedTextColor_ = gfx::Color::whiteColor();
    bool highlighted_ = false;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    int numberOfLines_ = 1;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TailTruncation;
    bool enabled_ = true;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace ui
