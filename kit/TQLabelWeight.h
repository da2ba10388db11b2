#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

// The weight swap the four font labels share: the same point size as the label's font
// now (the platform's default label size when it has none), in the given weight. When
// the weight's name does not resolve the label gets no font, and shows what the platform
// then shows.
inline void applyLabelWeight(ui::Label& label, gfx::FontPtr (*weight)(float size)) {
    const float size = label.font() ? label.font()->pointSize() : gfx::Font::kDefaultLabelSize;
    label.setFont(weight(size));
}
