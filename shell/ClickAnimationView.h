#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// A 50 × 50 frame animation of a tab ("animA_01.png" … "animA_010.png"); frames missing
// from the bundle are left out.
class ClickAnimationView : public ui::View {
public:
    static constexpr double kDuration = 0.3;

    ClickAnimationView();
    // The frame is ignored: the view is always 50 × 50 at the origin.
    explicit ClickAnimationView(gfx::Rect ignoredFrame);

    // Type 0, 1 or 2 ("animA", "animB", "animC"); another type gives no frames.
    void setClickAnimationType(int type);
    // Plays the frames once.
    void animateView();

    const std::vector<gfx::ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<gfx::ImagePtr> images) { animationImages_ = std::move(images); }
    ui::ImageView& animationView() const { return *animationView_; }

private:
    std::vector<gfx::ImagePtr> animationImages_;
    std::shared_ptr<ui::ImageView> animationView_;
};
