#pragma once

#include "platform/graphics/Geometry.h"

namespace ui {

// The phone's screen (the original's UIScreen): 320 × 480 points at a scale of 1 or 2
// pixels per point, which the host chooses.
class Screen {
public:
    static Screen& mainScreen();

    gfx::Rect bounds() const { return bounds_; }
    float scale() const { return scale_; }
    // Also sets the scale that images are loaded for.
    void setScale(float scale);
    // The bounds less the status bar while it shows.
    gfx::Rect applicationFrame() const;

private:
    Screen() = default;
    gfx::Rect bounds_{0, 0, 320, 480};
    float scale_ = 1.0f;
};

}  // namespace ui
