/*
 * Shows text through a text layer of its own, placed inside the view's layer. The constructor runs
 * postInitialize, which loads the font and sets up the layer; setFontTypeSize later swaps the font
 * on that same layer. Both get their font from newCustomFontWithNameOfTypeAttributes, passing the
 * size in an attribute dictionary.
 */
#include "kit/CoreTextViewLabel.h"

#include "kit/UIViewTornsval.h"
#include "platform/ui/Screen.h"

namespace {

constexpr float kDisplayFontSize = 141.0f;
// What a font made at size 0 gets.
constexpr float kDefaultCustomFontSize = 12.0f;

}  // namespace

CoreTextViewLabel::CoreTextViewLabel(gfx::Rect frame) : ui::View(frame) { postInitialize(); }

void CoreTextViewLabel::postInitialize() {
    fnd::Value::Dictionary attributes{{kCTFontSizeAttribute, fnd::Value(kDisplayFontSize)}};
    gfx::FontPtr font = newCustomFontWithNameOfTypeAttributes("DINNextLTPro-UltraLight", "otf", attributes);

    // Only stores the pointer, and has to come before the settings below; addSublayer at the end
    // is what makes the layer visible.
    setTextLayer(TQCoreTextLabel::layer());
    textLayer_->setContentsScale(ui::Screen::mainScreen().scale());
    textLayer_->setFont(font);
    textLayer_->setString("0.00");
    textLayer_->setWrapped(true);
    textLayer_->setForegroundColor(gfx::Color::white(1.0f, 1.0f));
    textLayer_->setFontSize(kDisplayFontSize);
    textLayer_->setAlignmentMode(ui::TextLayer::AlignmentMode::Center);
    textLayer_->setFrame(gfx::Rect(0, 0, width(*this), height(*this)));
    layer()->addSublayer(textLayer_);
}

void CoreTextViewLabel::setFontTypeSize(std::string_view name, std::string_view type, float size) {
    fnd::Value::Dictionary attributes{{kCTFontSizeAttribute, fnd::Value(size)}};
    gfx::FontPtr font = newCustomFontWithNameOfTypeAttributes(name, type, attributes);
    // Without a layer the loaded font is simply dropped.
    if (!textLayer_) return;
    textLayer_->setFont(font);
    // The layer keeps a size apart from its font, so both are set to the same value.
    textLayer_->setFontSize(size);
}

gfx::FontPtr CoreTextViewLabel::newCustomFontWithNameOfTypeAttributes(std::string_view name, std::string_view type,
                                                                      const fnd::Value::Dictionary& attributes) {
    // Stays at 12 when the key is absent or its value is not a number; a number is passed on as it
    // is, even 0.
    float size = kDefaultCustomFontSize;
    if (auto it = attributes.find(kCTFontSizeAttribute); it != attributes.end() && it->second.isNumber())
        size = it->second.floatValue();
    return gfx::Font::fromBundleFile(name, type, size);
}
