#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

// A label that shows its text in the app's bold weight, at the size its interface file
// (or the platform default) gave it. Made by interface files: the weight is applied when
// the file wakes it; made with a frame in code it keeps the font it is given.
class TQBoldLabel : public ui::Label {
public:
    // Plain construction: takes on the weight at once.
    TQBoldLabel();
    explicit TQBoldLabel(gfx::Rect frame);

    void awakeFromNib() override;
    void postInitialize();
};
