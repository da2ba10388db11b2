#pragma once

#include <memory>
#include <string_view>

#include "kit/TQCoreTextLabel.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

// The key of a font attribute dictionary that gives the point size (a number).
inline constexpr const char* kCTFontSizeAttribute = "NSFontSizeAttribute";

// The large number display (the per-mille counter, every ruler picker's value): one text
// in a text layer whose font is read from a font file of the bundle, "0.00" in white at
// 141 points, wrapped and centred, until its users change it through textLayer().
//
// The text layer's frame is the view's bounds at creation and does not follow later size
// changes. The font file is read anew at creation and at every setFontTypeSize; a file
// that is missing or unreadable logs one line and leaves the display empty.
class CoreTextViewLabel : public ui::View {
public:
    // The original's initWithFrame:; an interface file makes it the same way, with the
    // frame of its entry.
    explicit CoreTextViewLabel(gfx::Rect frame = {});

    const std::shared_ptr<TQCoreTextLabel>& textLayer() const { return textLayer_; }
    void setTextLayer(std::shared_ptr<TQCoreTextLabel> layer) { textLayer_ = std::move(layer); }

    // Loads the font file NAME.TYPE at that size and gives it to the text layer.
    void setFontTypeSize(std::string_view name, std::string_view type, float size);

    // A new font from the bundle's font file, at the size the attributes give (the
    // platform's default of 12 points without one). None, after one log line, when the
    // file is missing or unreadable.
    static gfx::FontPtr newCustomFontWithNameOfTypeAttributes(std::string_view name, std::string_view type,
                                                              const fnd::Value::Dictionary& attributes);

    void postInitialize();

private:
    std::shared_ptr<TQCoreTextLabel> textLayer_;
};
