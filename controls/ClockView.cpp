/*
 * Draws an analogue dial from two stored values, a date and an indicator value. The setters here
 * store a value and pass through update(), which merely marks the view as needing display; the
 * strokes are made later, when drawRect reads both values, works out the angles and hands them to
 * the two drawing helpers. A repeating timer enters by the same update() and is held weakly, so it
 * has to be invalidated explicitly.
 */
#include "controls/ClockView.h"

#include <cmath>
#include <numbers>

#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/Calendar.h"

ClockView::ClockView(gfx::Rect frame) : ui::View(frame) {}

ClockView::~ClockView() { stopClockUpdates(); }

void ClockView::setDate(fnd::Date date) {
    currentDate_ = date;
    update();
}

void ClockView::setIndicatorValue(float value) {
    indicatorValue_ = value;
    update();
}

void ClockView::update() { setNeedsDisplay(); }

void ClockView::startClockUpdates() {
    // A second start must not leave the first timer running out of reach.
    stopClockUpdates();
    update();
    // Each tick only redraws, and the hands keep showing the last date set. The target passed in
    // is this view, which is why the cast to ClockView holds.
    timer_ = fnd::Timer::scheduledTimer(1.0, true, sharedAs<fnd::Object>(),
                                        [](fnd::Object& target, fnd::Timer&) { static_cast<ClockView&>(target).update(); });
}

void ClockView::stopClockUpdates() {
    // With no timer, or one already gone, lock() gives null and stopping does nothing, so repeated
    // calls do no harm.
    if (auto timer = timer_.lock()) timer->invalidate();
    timer_.reset();
}

bool ClockView::clockUpdatesRunning() const {
    auto timer = timer_.lock();
    // Checks validity too, since someone else may still hold a timer that has been invalidated.
    return timer && timer->isValid();
}

void ClockView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const float w = width(*this);
    context.clearRect(bounds());

    const bool aboveLimit = static_cast<double>(indicatorValue_) > kLimit;
    context.setLineWidth(2);
    context.setStrokeColor(aboveLimit ? tqMarkerColor() : gfx::Color::rgb(1, 1, 1, 1));
    // Both sides from the width: the face stays round in a dial that is not square.
    context.strokeEllipseInRect(gfx::Rect(3, 3, w - 6, w - 6));

    // The arc starts at the hour hand, so without a date it is left out too, even above the limit.
    if (!currentDate_) return;

    const fnd::DateComponents parts =
        fnd::Calendar::gregorian().components(fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, *currentDate_);
    // Folds the day onto twelve hours: 12 becomes 0 and 15 becomes 3.
    const int hour = parts.hour >= 12 ? parts.hour - 12 : parts.hour;
    const int minute = parts.minute;
    // Whole degrees on purpose: the hour hand steps one degree per two minutes.
    const int hourDegrees = 30 * hour + (30 * minute) / 60 - 90;
    // Subtracting 90 moves the zero from 3 o'clock to 12. At 15:40 the hour hand gets 90 + 20 - 90
    // = 20 degrees and the minute hand 240 - 90 = 150.
    const int minuteDegrees = 6 * minute - 90;
    const double hourAngle = hourDegrees / 180.0 * std::numbers::pi;
    const double minuteAngle = minuteDegrees / 180.0 * std::numbers::pi;

    drawLineForContextWidthAngleLength(&context, 2, hourAngle, w * 0.5 - 14);
    drawLineForContextWidthAngleLength(&context, 2, minuteAngle, w * 0.5 - 6);

    if (aboveLimit) {
        const float start = static_cast<float>(hourAngle * 180.0 / std::numbers::pi);
        // Each 0.1 per mille above the limit adds 80 degrees, so 0.7 gives 80 and 1.05 a full
        // turn.
        const float sweep = static_cast<float>((static_cast<double>(indicatorValue_) - kLimit) * 800.0);
        drawArcForContextStartAngleAngle(&context, start, sweep);
    }
}

void ClockView::drawLineForContextWidthAngleLength(gfx::Context* context, float lineWidth, double angle,
                                                   double length) {
    if (!context) return;
    const double cx = width(*this) / 2.0, cy = height(*this) / 2.0;
    context->setLineWidth(lineWidth);
    context->setStrokeColor(drawColor_);
    context->beginPath();
    context->moveToPoint(static_cast<float>(cx), static_cast<float>(cy));
    context->addLineToPoint(static_cast<float>(cx + std::cos(angle) * length),
                            static_cast<float>(cy + std::sin(angle) * length));
    context->strokePath();
}

void ClockView::drawArcForContextStartAngleAngle(gfx::Context* context, float startAngle, float angle) {
    if (!context) return;
    // The radius of w / 2 - 10 puts the arc between the tips of the hour hand (w / 2 - 14) and the
    // minute hand (w / 2 - 6).
    const float w = width(*this), h = height(*this);
    context->setStrokeColor(tqRedColor());
    context->beginPath();
    // Not clockwise in the drawing API's y-up terms is clockwise on this screen.
    context->addArc(w / 2, h / 2, w / 2 - 10, static_cast<float>(startAngle * std::numbers::pi / 180.0),
                    static_cast<float>((startAngle + angle) * std::numbers::pi / 180.0), false);
    context->setLineWidth(2);
    context->strokePath();
}
