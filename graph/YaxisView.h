#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The fixed per-mille axis at the left edge of a graph screen: a thin line with a tick
// for every 0.1 per mille and, in place of the 0.6 tick, the red label "0.60‰". Given the
// graph's height and top, its ticks stand level with the curve (the full height is 0.8
// per mille). Built entirely when made; it draws nothing itself.
class YaxisView : public ui::View {
public:
    static constexpr const char* kLimitText = "0.60‰";

    explicit YaxisView(gfx::Rect frame);

    // Keeps the label 6 points below the 0.6 level, right of the axis.
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    // One eighth of the height at creation: the distance between two ticks.
    float heightOffset() const { return heightOffset_; }

private:
    std::shared_ptr<ui::Label> label_;
    float heightOffset_ = 0.0f;
};
