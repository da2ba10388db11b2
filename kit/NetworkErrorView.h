#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// Shown in place of a screen's content when the internet cannot be reached: the grain
// background and a centred four-line message.
class NetworkErrorView : public ui::View {
public:
    explicit NetworkErrorView(gfx::Rect frame = {});

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> label_;
    // Keeps its zero size: only its flexible margins place it as the view is resized.
    std::shared_ptr<ui::View> containerView_;
};
