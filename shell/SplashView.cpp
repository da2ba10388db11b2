#include "shell/SplashView.h"

#include <memory>

#include "kit/UIViewTornsval.h"

SplashView::SplashView(gfx::Rect frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());

    auto backdrop = std::make_shared<ui::View>(bounds());
    backdrop->setBackgroundColor(gfx::Color::black());
    addSubview(backdrop);
    backgroundView_ = backdrop.get();

    auto topImage = std::make_shared<ui::ImageView>(gfx::Image::named("default_top"));
    setOrigin(*topImage, {0, 0});
    addSubview(topImage);
    topView_ = topImage.get();

    auto bottomImage = std::make_shared<ui::ImageView>(gfx::Image::named("default_bottom"));
    setLeft(*bottomImage, 0);
    // The halves overlap by one point.
    setTop(*bottomImage, bottom(*topImage) - 1);
    addSubview(bottomImage);
    bottomView_ = bottomImage.get();

    auto logo = std::make_shared<ui::ImageView>(gfx::Image::named("default_logo"));
    setLeft(*logo, 0);
    setTop(*logo, bottom(*bottomImage));
    addSubview(logo);
    logoView_ = logo.get();
}

void SplashView::animateViews() {
    // The blocks hold the splash: nothing else keeps it once the launch is done with it.
    auto self = sharedAs<SplashView>();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kStageDuration, 0.0, ui::ViewAnimationOptionNone,
        [self] {
            setTop(*self->topView_, top(*self->topView_) - kOpening);
            self->topView_->setAlpha(0);
            setTop(*self->bottomView_, top(*self->bottomView_) + kOpening);
            self->bottomView_->setAlpha(0);
            self->logoView_->setAlpha(0);
        },
        [self](bool) {
            ui::View::animateWithDurationAnimationsCompletion(
                kStageDuration, [self] { self->backgroundView_->setAlpha(0); },
                [self](bool) { self->removeFromSuperview(); });
        });
}
