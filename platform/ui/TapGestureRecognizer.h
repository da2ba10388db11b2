#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// One finger down and up without leaving the slop: a finger that moves further is a pan
// (of a scroll view, say) and the tap fails.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float kSlop = 10.0f;

    int numberOfTapsRequired() const { return 1; }

protected:
    void moved(const Touch& touch) override;
    void ended(const Touch& touch) override;
};

}  // namespace ui
