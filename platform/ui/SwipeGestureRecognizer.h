#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A quick stroke in one of the allowed directions: at least kMinimumDistance along it
// within kMaximumDuration, and mostly straight. Recognised when the finger has gone far
// enough (state Ended), so the action runs while the finger may still be down.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    static constexpr float kMinimumDistance = 50.0f;
    static constexpr double kMaximumDuration = 0.5;

    int direction() const { return direction_; }
    void setDirection(int directions) { direction_ = directions; }

protected:
    void moved(const Touch& touch) override;

private:
    int direction_ = Right;
};

}  // namespace ui
