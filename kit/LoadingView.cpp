/*
 * Builds a spinner and a label inside a shared container, then sizes and places them on each
 * layout. The text may change at any time, so layoutSubviews measures the label first and derives
 * the container from it.
 */
#include "kit/LoadingView.h"

#include <algorithm>

#include "kit/ReplacementLabelStyle.h"
#include "kit/UIViewTornsval.h"
#include "platform/ui/ImageView.h"

LoadingView::LoadingView(gfx::Rect frame) : ui::View(frame) {
    containerView_ = buildReplacementBackground(*this);

    activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    activityView_->startAnimating();
    containerView_->addSubview(activityView_);
    setOrigin(*activityView_, gfx::Point{0, 0});

    label_ = std::make_shared<ui::Label>(gfx::Rect{});
    applyReplacementLabelStyle(*label_);
    label_->setText("Laddar...");
    containerView_->addSubview(label_);

    setBackgroundColor(gfx::Color::clear());
}

void LoadingView::layoutSubviews() {
    ui::View::layoutSubviews();
    label_->sizeToFit();
    // With a spinner 20 points wide the label starts at x 30.
    setOrigin(*label_, gfx::Point{width(*activityView_) + 10, 0});
    // Only the label's width: the label reaches past the container's right side, which
    // does not clip it.
    setSize(*containerView_, gfx::Size{width(*label_), std::max(bottom(*activityView_), bottom(*label_))});
    // Centring anew each time keeps the shifts below from adding up. A label 100 wide in a view
    // 320 wide puts the container at 110, then at 92.
    centerInSuperview(*containerView_);
    setLeft(*containerView_, left(*containerView_) - 18);
    setTop(*containerView_, top(*containerView_) - 10);
}
