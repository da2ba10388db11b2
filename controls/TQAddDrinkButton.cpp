/*
 * Moves three image views between an open and a closed state, either at once or as two chained
 * animations. Small setters hold the open positions and both looks of the plus sign, so the
 * animated and immediate paths share them. The second animation starts from the completion of the
 * first, which fixes their order. The superview owns the images and this class keeps weak
 * references, so each use locks them and skips an image that is gone.
 */
#include "controls/TQAddDrinkButton.h"

#include "kit/UIViewTornsval.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

TQAddDrinkButton::TQAddDrinkButton(gfx::Rect frame) : View(frame) {
    setBackgroundColor(gfx::Color::clear());
    auto left = std::make_shared<ui::ImageView>(gfx::Image::named("left_animation_background"));
    auto right = std::make_shared<ui::ImageView>(gfx::Image::named("right_animation_background"));
    auto plus = std::make_shared<ui::ImageView>(gfx::Image::named("plus_sign"));
    addSubview(left);
    addSubview(right);
    addSubview(plus);
    left_ = left;
    right_ = right;
    plus_ = plus;

    // Centring needs a superview, so it comes after addSubview. The vertical position is set only
    // here; later moves are horizontal.
    centerVerticallyInSuperview(*left);
    setLeft(*left, -width(*left));
    centerVerticallyInSuperview(*right);
    setLeft(*right, kScreenWidth);
    centerInSuperview(*plus);
}

void TQAddDrinkButton::setHalvesOpen() {
    if (auto left = left_.lock()) setLeft(*left, -width(*left));
    if (auto right = right_.lock()) setLeft(*right, kScreenWidth);
}

void TQAddDrinkButton::setPlusShown() {
    if (auto plus = plus_.lock()) {
        plus->setTransform(gfx::AffineTransform::identity());
        plus->setAlpha(1.0f);
    }
}

void TQAddDrinkButton::setPlusGone() {
    if (auto plus = plus_.lock()) {
        plus->setTransform(gfx::AffineTransform::makeScale(kClosedPlusScale, kClosedPlusScale));
        plus->setAlpha(0.0f);
    }
}

void TQAddDrinkButton::hideButtonWithAnimation(bool animated) {
    if (!animated) {
        // Closed: the halves meet at the middle of the view and overlap there.
        const float middle = center().x;
        // With the view at x = 0, 320 wide, the middle is 160: the left half ends at 180 and the
        // right one starts at 140, overlapping by 40. For halves 180 wide these are the same
        // places the animation reaches.
        if (auto left = left_.lock()) setRight(*left, middle + kClosedOverlap / 2);
        if (auto right = right_.lock()) setLeft(*right, middle - kClosedOverlap / 2);
        setPlusGone();
        return;
    }
    // The blocks capture a weak reference, so a pending animation does not keep the view alive and
    // does nothing once it is gone.
    auto weak = weakAs<TQAddDrinkButton>();
    animateWithDurationAnimationsCompletion(
        kHalvesDuration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto left = self->left_.lock()) setLeft(*left, 0);
            if (auto right = self->right_.lock()) setRight(*right, width(*self));
        },
        [weak](bool) {
            // The completion ignores its argument, so the plus sign's step follows whatever value
            // is passed.
            animateWithDurationDelayOptionsAnimationsCompletion(
                kPlusDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState | ui::ViewAnimationOptionCurveLinear,
                [weak] {
                    if (auto self = weak.lock()) self->setPlusGone();
                },
                nullptr);
        });
}

void TQAddDrinkButton::showButtonWithAnimation(bool animated) {
    if (!animated) {
        setPlusShown();
        setHalvesOpen();
        return;
    }
    auto weak = weakAs<TQAddDrinkButton>();
    animateWithDurationAnimationsCompletion(
        kPlusDuration,
        [weak] {
            if (auto self = weak.lock()) self->setPlusShown();
        },
        [weak](bool) {
            // Started from the completion, so the halves stay closed until the plus sign's step
            // has ended.
            animateWithDurationAnimations(kHalvesDuration, [weak] {
                if (auto self = weak.lock()) self->setHalvesOpen();
            });
        });
}
