#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// Covers the window for the first moments after launch, then opens: the two halves move
// apart while they fade, the logo fades, the black backdrop fades, and the splash
// removes itself. Until then it takes every touch on the window.
class SplashView : public ui::View {
public:
    static constexpr double kStageDuration = 0.5;
    static constexpr float kOpening = 40.0f;

    explicit SplashView(gfx::Rect frame);

    // Runs the two stages, then removes the splash from its superview.
    void animateViews();

    ui::View& backgroundView() const { return *backgroundView_; }
    ui::ImageView& topView() const { return *topView_; }
    ui::ImageView& bottomView() const { return *bottomView_; }
    ui::ImageView& logoView() const { return *logoView_; }

private:
    // Subviews of the splash, which owns them for its whole life.
    ui::View* backgroundView_ = nullptr;
    ui::ImageView* topView_ = nullptr;
    ui::ImageView* bottomView_ = nullptr;
    ui::ImageView* logoView_ = nullptr;
};
