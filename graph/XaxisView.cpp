/*
 * Lays out the line, ticks and labels once, in the constructor, which walks the hours in order and
 * skips or stops by the marker limit and the exclusions. A label's place is worked out twice,
 * first as a rectangle to test against the obstacles, then from the placed tick, and the two must
 * agree. Later only the line changes: setAxisWidth finds it by its tag.
 */
#include "graph/XaxisView.h"

#include <algorithm>
#include <memory>

#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Label.h"

namespace {

constexpr float kTickTop = 1;
constexpr float kTickHeight = 10;
constexpr float kLabelGap = 2;
constexpr float kLabelWidth = 60;
constexpr float kLabelHeight = 26;

// The axis line of an axis `width` wide: it reaches well past both ends, so that it never
// stops short while the graph scrolls.
gfx::Rect lineFrameFor(float width) { return gfx::Rect(-100, 5, width + 1000, 2); }

// Where the label of the mark at x stands, in the axis's own coordinates.
gfx::Rect labelFrameAt(float x) {
    // For x 180 this covers x 150 to 210 and y 13 to 39. Change it together with the placement in
    // the constructor, or the obstacle test looks at the wrong spot.
    return gfx::Rect(x - kLabelWidth / 2, kTickTop + kTickHeight + kLabelGap, kLabelWidth, kLabelHeight);
}

}  // namespace

XaxisView::XaxisView(gfx::Rect frame, fnd::Date startDate, bool /*isInHistoryMode*/, int markerLimit,
                     const Exclusions& exclusions)
    : ui::View(frame) {
    const float w = frame.width();

    auto line = std::make_shared<ui::View>(lineFrameFor(w));
    line->setBackgroundColor(tqMarkerColor());
    line->setTag(kLineTag);
    addSubview(line);

    fnd::DateFormatter formatter;
    formatter.setDateFormat("HH:mm");
    for (int i = 1; i <= kHours; ++i) {
        // Counts from the start itself, not from the clock hour: a start at 18:20 labels its first
        // mark 19:20.
        const fnd::Date date = startDate + static_cast<double>(i) * 3600.0;
        // lineOffset_ still has its initial 1 here, so hour 3 stands at x 180.
        const int x = i * 60 * lineOffset_;
        // A mark exactly on the limit is left out too.
        if (!(x > markerLimit)) continue;
        // x grows with i, so no later mark can fit either; a mark exactly on the end stays.
        if (exclusions.end && x > *exclusions.end) break;
        const gfx::Rect labelFrame = labelFrameAt(static_cast<float>(x));
        if (std::any_of(exclusions.obstacles.begin(), exclusions.obstacles.end(),
                        [&](const gfx::Rect& r) { return r.intersects(labelFrame); }))
            continue;

        auto tick = std::make_shared<ui::View>(gfx::Rect(0, 0, 2, kTickHeight));
        tick->setBackgroundColor(tqMarkerColor());
        setCenterX(*tick, static_cast<float>(x));
        addSubview(tick);
        setTop(*tick, top(*tick) + kTickTop);

        auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, kLabelWidth, kLabelHeight));
        label->setBackgroundColor(gfx::Color::clear());
        label->setFont(tqRegularFont(18));
        label->setTextColor(gfx::Color::darkGray());
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setText(formatter.stringFromDate(date));
        setCenterX(*label, static_cast<float>(x));
        setTop(*label, bottom(*tick) + kLabelGap);
        addSubview(label);
    }
}

void XaxisView::setAxisWidth(float width) {
    setWidth(*this, width);
    if (ui::View* line = viewWithTag(kLineTag)) line->setFrame(lineFrameFor(width));
}
