/*
 * Builds the axis in the constructor around one measure, an eighth of the height at creation.
 * Ticks take their levels from it once, while layoutSubviews uses the kept value to place the
 * label again on each layout. Subviews are added back to front, so the black backing lies under
 * the line and ticks.
 */
#include "graph/YaxisView.h"

#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"

YaxisView::YaxisView(gfx::Rect frame) : ui::View(frame) {
    const float w = frame.width();
    const float h = frame.height();
    setBackgroundColor(gfx::Color::clear());

    // Hides the curve where it scrolls under the axis, a little below the graph too.
    auto backing = std::make_shared<ui::View>(gfx::Rect(-22, 0, w * 0.5f + 16, h + 10));
    backing->setBackgroundColor(gfx::Color::black());
    addSubview(backing);

    auto line = std::make_shared<ui::View>(gfx::Rect(0, 0, 2, h + 6));
    line->setBackgroundColor(tqMarkerColor());
    addSubview(line);
    // Centring needs the superview, so it has to follow addSubview.
    centerHorizontallyInSuperview(*line);

    heightOffset_ = h * 0.125f;
    for (int i = 1; i <= 7; ++i) {
        // Level i stands for 0.8 - 0.1 * i per mille, so i = 2 is 0.6; at height 320 that is y 80.
        if (i == 2) {
            auto label = std::make_shared<ui::Label>(gfx::Rect(w, 0, 100, 26));
            label->setTextColor(tqRedColor());
            label->setBackgroundColor(gfx::Color::clear());
            label->setFont(tqRegularFont(18));
            label->setText(kLimitText);
            // Only a first position: layoutSubviews moves the bottom to y 86 for a height of 320.
            setBottom(*label, heightOffset_ - 2);
            addSubview(label);
            label_ = label;
            continue;
        }
        auto tick = std::make_shared<ui::View>(gfx::Rect(0, 0, 10, 2));
        setCenterY(*tick, static_cast<float>(i) * heightOffset_);
        tick->setBackgroundColor(tqMarkerColor());
        addSubview(tick);
        centerHorizontallyInSuperview(*tick);
    }
}

void YaxisView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (label_) setBottom(*label_, 2 * heightOffset_ + 6);
}
