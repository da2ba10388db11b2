/*
 * Builds a list of frames by type and plays it in a child image view. Choosing a type only stores
 * the list; animateView hands it over, so a new type shows at the next play.
 */
#include "shell/ClickAnimationView.h"

#include <string>

// The frame is copied from the child, so the two sizes stay equal.
ClickAnimationView::ClickAnimationView() : ui::View(gfx::Rect{}) {
    setClickAnimationType(0);
    animationView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 50, 50));
    addSubview(animationView_);
    setFrame(animationView_->frame());
}

ClickAnimationView::ClickAnimationView(gfx::Rect) : ClickAnimationView() {}

void ClickAnimationView::setClickAnimationType(int type) {
    const char* prefix = nullptr;
    switch (type) {
    case 0: prefix = "animA_0"; break;
    case 1: prefix = "animB_0"; break;
    case 2: prefix = "animC_0"; break;
    default: break;
    }
    // Type 1 with k = 10 asks for "animB_010.png". An unknown type leaves the list empty and so
    // clears the earlier frames.
    std::vector<gfx::ImagePtr> frames;
    if (prefix) {
        // The digits follow a fixed 0: 01 … 09, then 010.
        for (int k = 1; k <= 10; ++k)
            if (auto image = gfx::Image::named(std::string(prefix) + std::to_string(k) + ".png"))
                frames.push_back(std::move(image));
    }
    setAnimationImages(std::move(frames));
}

void ClickAnimationView::animateView() {
    animationView_->setAnimationImages(animationImages_);
    animationView_->setAnimationDuration(kDuration);
    animationView_->setAnimationRepeatCount(1);
    animationView_->setContentMode(ui::ContentMode::Center);
    animationView_->startAnimating();
}
