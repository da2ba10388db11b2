#pragma once

#include <memory>

#include "platform/ui/TextLayer.h"

// The number display's text layer: draws its text 10 points lower than a plain text layer
// of the same frame would (the layer itself does not move). Without a font it draws
// nothing: a number display whose font file could not be read stays empty rather than
// showing the digits in some other typeface.
class TQCoreTextLabel : public ui::TextLayer {
public:
    static std::shared_ptr<TQCoreTextLabel> layer() { return std::make_shared<TQCoreTextLabel>(); }

    void drawInContext(gfx::Context& context) override;
};
