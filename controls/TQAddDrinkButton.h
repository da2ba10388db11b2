#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The decoration over the per-mille screen's add button: a plus sign, and two background
// halves waiting just outside the left and right screen edges. Closing slides the halves
// in over the button (0.4 s) and then grows the plus sign to 1.7 times its size while it
// fades out (0.3 s, linear); opening runs the same two steps back in the opposite order.
// It takes no touches of its own use: its owner turns user interaction off so that taps
// reach the real button underneath.
//
// It assumes a view 320 points wide at the left edge of the screen, so that left of 0 and
// from 320 on lie off screen. The halves ("left_animation_background",
// "right_animation_background") are 180 × 64 points each: closed they overlap by 40
// points and together cover a button up to 320 × 64.
class TQAddDrinkButton : public ui::View {
public:
    static constexpr float kScreenWidth = 320.0f;
    static constexpr float kClosedPlusScale = 1.7f;
    static constexpr float kClosedOverlap = 40.0f;
    static constexpr double kHalvesDuration = 0.4;
    static constexpr double kPlusDuration = 0.3;

    // The original's initWithFrame:, given the add button's frame. Starts open.
    explicit TQAddDrinkButton(gfx::Rect frame = {});

    // Closes the halves over the button and makes the plus sign vanish; without animation
    // the end state is set at once.
    void hideButtonWithAnimation(bool animated);
    // Brings the plus sign back and opens the halves.
    void showButtonWithAnimation(bool animated);

    // Held by the view hierarchy; null once removed from it.
    std::shared_ptr<ui::ImageView> leftAnimationView() const { return left_.lock(); }
    std::shared_ptr<ui::ImageView> rightAnimationView() const { return right_.lock(); }
    std::shared_ptr<ui::ImageView> plusSign() const { return plus_.lock(); }

private:
    void setHalvesOpen();
    void setPlusShown();
    void setPlusGone();

    std::weak_ptr<ui::ImageView> left_, right_, plus_;
};
