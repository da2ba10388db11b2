#include "graph/XaxisView.h"

#include <memory>

#include "kit/UIColorTQ.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Label.h"

XaxisView::XaxisView(gfx::Rect frame, fnd::Date startDate, bool /*isInHistoryMode*/, int markerLimit)
    : ui::View(frame) {
    const float w = frame.width();

    // Reaches well past both ends, so the line never stops short while the graph scrolls.
    auto line = std::make_shared<ui::View>(gfx::Rect(0, 0, w, 2));
    line->setBackgroundColor(tqMarkerColor());
    setWidth(*line, w);
    line->setFrame(gfx::Rect(-100, 5, w + 1000, 2));
    line->setTag(kLineTag);
    addSubview(line);

    fnd::DateFormatter formatter;
    formatter.setDateFormat("HH:mm");
    for (int i = 1; i <= kHours; ++i) {
        const fnd::Date date = startDate + static_cast<double>(i) * 3600.0;
        const int x = i * 60 * lineOffset_;
        if (!(x > markerLimit)) continue;

        auto tick = std::make_shared<ui::View>(gfx::Rect(0, 0, 2, 10));
        tick->setBackgroundColor(tqMarkerColor());
        setCenterX(*tick, static_cast<float>(x));
        addSubview(tick);
        setTop(*tick, top(*tick) + 1);

        auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, 60, 26));
        label->setBackgroundColor(gfx::Color::clear());
        label->setFont(tqRegularFont(18));
        label->setTextColor(gfx::Color::darkGray());
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setText(formatter.stringFromDate(date));
        setCenterX(*label, static_cast<float>(x));
        setTop(*label, bottom(*tick) + 2);
        addSubview(label);
    }
}
