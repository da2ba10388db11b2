#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Layer.h"

namespace ui {

// A layer that draws a string (the original's CATextLayer). The text starts at the top
// of the layer; with the centre alignment it is centred horizontally; wrapped text breaks
// at words within the layer's width, unwrapped text stays on one line per "\n". Changes
// show at the next frame, with no implicit animation.
class TextLayer : public Layer {
public:
    enum class AlignmentMode { Natural, Left, Right, Center, Justified };

    TextLayer();
    static std::shared_ptr<TextLayer> layer() { return std::make_shared<TextLayer>(); }

    const std::string& string() const { return string_; }
    void setString(std::string s);
    // The typeface; drawn at fontSize (the font's own size is ignored). Without a font the
    // system font is used.
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    // Opaque white by default.
    const gfx::Color& foregroundColor() const { return foreground_; }
    void setForegroundColor(gfx::Color color);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool wrapped);
    AlignmentMode alignmentMode() const { return alignment_; }
    void setAlignmentMode(AlignmentMode mode);

    void drawInContext(gfx::Context& context) override;

private:
    std::string string_;
    gfx::FontPtr font_;
    float fontSize_ = 36.0f;
    gfx::Color foreground_ = gfx::Color::white(1, 1);
    bool wrapped_ = false;
    AlignmentMode alignment_ = AlignmentMode::Natural;
};

}  // namespace ui
