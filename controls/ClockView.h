#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/ui/View.h"

// A small analogue clock face: a circle, an hour hand and a minute hand for one date,
// and, while the projected peak lies above the 0.6 per-mille limit, a red arc that grows
// clockwise from the hour hand as the peak rises. It only draws; it sets no background
// of its own and is meant to take no touches (its owner switches interaction off).
//
// Every change only asks for a redraw, so many dates set during one fast scroll cost at
// most one drawing per frame. Before it has a date the dial shows the bare circle.
class ClockView : public ui::View {
public:
    // Above this per mille the circle dims and the red arc shows.
    static constexpr double kLimit = 0.6;

    // White hands, indicator value 0, no date, clock updates off.
    explicit ClockView(gfx::Rect frame = {});
    ~ClockView() override;

    // Shows the date (and redraws).
    void setDate(fnd::Date date);
    // Plain accessors: setting the current date alone does not redraw.
    const std::optional<fnd::Date>& currentDate() const { return currentDate_; }
    void setCurrentDate(std::optional<fnd::Date> date) { currentDate_ = date; }
    // The colour of the two hands; takes effect at the next redraw.
    const gfx::Color& drawColor() const { return drawColor_; }
    void setDrawColor(gfx::Color color) { drawColor_ = color; }

    // The projected peak in per mille: decides the circle's colour and the red arc.
    void setIndicatorValue(float value);
    float indicatorValue() const { return indicatorValue_; }

    // Asks for a redraw at the next frame.
    void update();
    // Redraws now and then every second, until stopped (also by destruction).
    void startClockUpdates();
    void stopClockUpdates();
    bool clockUpdatesRunning() const;

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    // One hand from the centre: angle in radians (0 at 3 o'clock, growing clockwise),
    // length in points.
    virtual void drawLineForContextWidthAngleLength(gfx::Context* context, float width, double angle, double length);
    // The red arc around the centre: start and sweep in degrees, clockwise on screen.
    virtual void drawArcForContextStartAngleAngle(gfx::Context* context, float startAngle, float angle);

private:
    std::optional<fnd::Date> currentDate_;
    gfx::Color drawColor_ = gfx::Color::whiteColor();
    float indicatorValue_ = 0.0f;
    std::weak_ptr<fnd::Timer> timer_;  // the run loop keeps it while it is valid
};
