#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// Shown in place of a screen's content while an in-screen loading item is pending: the
// grain background and, a little left of and above the middle, a spinner with the item's
// text beside it.
class LoadingView : public ui::View {
public:
    explicit LoadingView(gfx::Rect frame = {});

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::View> containerView_;
};
