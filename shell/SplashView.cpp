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
    // The window holds the splash until it removes itself; the blocks hold it weakly, so
    // that a splash taken away while it opens (or an app ended meanwhile) is let go.
    std::weak_ptr<SplashView> weak = sharedAs<SplashView>();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kStageDuration, 0.0, ui::ViewAnimationOptionNone,
        [this] {
            setTop(*topView_, top(*topView_) - kOpening);
            topView_->setAlpha(0);
            setTop(*bottomView_, top(*bottomView_) + kOpening);
            bottomView_->setAlpha(0);
            logoView_->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            ui::View::animateWithDurationAnimationsCompletion(
                kStageDuration, [&self] { self->backgroundView_->setAlpha(0); },
                [weak](bool) {
                    if (auto splash = weak.lock()) splash->removeFromSuperview();
                });
        });
}
