/*
 * Checks an analogue dial both by what it strokes and by the pixels that result. Setting a date or
 * value asks for a redraw; on the next frame drawRect empties the recorded lists and the drawing
 * methods fill them again, so the tests run the host before they read anything. Angles are in
 * degrees with 0 at 3 o'clock and grow clockwise, which puts 12 o'clock at -90. Further tests
 * count the draws to show what causes a redraw and when the clock's timer runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "controls/ClockView.h"
#include "kit/UIColorTQ.h"
#include "tests/controls/ClockTime.h"
#include "tests/kit/KitPhone.h"

namespace {

using controlstest::localDate;
using gfx::Rect;

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// A dial that notes every hand and arc it strokes, on top of drawing them.
class RecordingClock : public ClockView {
public:
    using ClockView::ClockView;
    // The hour hand is drawn first, so hands[0] is the hour hand and hands[1] the minute hand.
    struct Hand {
        float width;
        double degrees, length;
    };
    struct Arc {
        float start, sweep;
    };
    std::vector<Hand> hands;
    std::vector<Arc> arcs;
    int draws = 0;

    // Emptying the lists first means that they describe the latest draw only, while draws keeps
    // counting over the dial's whole life.
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        ++draws;
        hands.clear();
        arcs.clear();
        ClockView::drawRect(context, rect);
    }
    // The dial passes hand angles in radians, and they are noted in degrees. Arc angles already
    // come in degrees and are noted as they are.
    void drawLineForContextWidthAngleLength(gfx::Context* c, float w, double angle, double length) override {
        hands.push_back({w, degrees(angle), length});
        ClockView::drawLineForContextWidthAngleLength(c, w, angle, length);
    }
    void drawArcForContextStartAngleAngle(gfx::Context* c, float start, float sweep) override {
        arcs.push_back({start, sweep});
        ClockView::drawArcForContextStartAngleAngle(c, start, sweep);
    }
};

// The dial on a black window, drawn at two pixels per point.
class Dial : public ::testing::Test {
protected:
    kittest::KitPhone phone{2};
    std::shared_ptr<RecordingClock> dial = std::make_shared<RecordingClock>(Rect(100, 100, 75, 75));

    void SetUp() override {
        phone.window().addSubview(dial);
        phone.phone.runFor(0.05);
    }
    // The short run lets the requested redraw happen; without it the lists and the pixels would
    // still show the previous date.
    void show(fnd::Date date, float value = 0.0f) {
        dial->setDate(date);
        dial->setIndicatorValue(value);
        phone.phone.runFor(0.05);
    }
    // The screen colour at a point given in the dial's own coordinates.
    gfx::Color at(float x, float y) { return phone.phone.pixel(100 + x, 100 + y); }
    // A point at a distance from the centre along an angle in degrees (0 at 3 o'clock).
    gfx::Color along(double deg, double distance) {
        // 37.5 is half the dial's 75 points. As y grows downwards on screen, a positive angle
        // turns clockwise: 90 degrees lies at 6 o'clock.
        const double a = deg / 180.0 * std::numbers::pi;
        return at(static_cast<float>(37.5 + std::cos(a) * distance), static_cast<float>(37.5 + std::sin(a) * distance));
    }
};

// The three colour checks leave a gap between them: the dimmed circle, with red at about 0.4, is
// neither white nor black.
bool isWhite(const gfx::Color& c) {
    return c.redComponent() > 0.9f && c.greenComponent() > 0.9f && c.blueComponent() > 0.9f;
}
bool isRed(const gfx::Color& c) {
    return c.redComponent() > 0.8f && c.greenComponent() < 0.4f && c.blueComponent() < 0.4f;
}
bool isBlack(const gfx::Color& c) {
    return c.redComponent() < 0.1f && c.greenComponent() < 0.1f && c.blueComponent() < 0.1f;
}

TEST_F(Dial, HandAnglesUseWholeDegreesAndTheHourHandStepsEveryTwoMinutes) {
    struct Case {
        int hour, minute;
        double hourDegrees, minuteDegrees;
    } cases[] = {
        {15, 40, 20, 150},  // a little past 3 o'clock
        {0, 59, -61, 264},  // (30 × 59) / 60 = 29, truncated
        {12, 0, -90, -90},  {0, 0, -90, -90},  {23, 59, 269, 264},  {6, 1, 90, -84},
    };
    // The hour hand stands at 30 × (hour % 12) - 90 plus 30 × minute / 60 in whole numbers, the
    // minute hand at 6 × minute - 90. For 15:40 that is 0 + 20 = 20 and 240 - 90 = 150. At 6:01
    // the division gives 0, so the hour hand has not moved yet.
    for (const auto& c : cases) {
        // The 30 seconds must leave no trace; if they counted, the minute hand would stand 3
        // degrees further on.
        show(localDate(2027, 1, 1, c.hour, c.minute, 30));
        ASSERT_EQ(dial->hands.size(), 2u) << c.hour << ":" << c.minute;
        EXPECT_NEAR(dial->hands[0].degrees, c.hourDegrees, 1e-9) << c.hour << ":" << c.minute;
        EXPECT_NEAR(dial->hands[1].degrees, c.minuteDegrees, 1e-9) << c.hour << ":" << c.minute;
        EXPECT_EQ(dial->hands[0].length, 23.5);
        EXPECT_EQ(dial->hands[1].length, 31.5);
        EXPECT_EQ(dial->hands[0].width, 2.0f);
    }
}

TEST_F(Dial, HandsAreDrawnFromTheCentreInTheHandColour) {
    show(localDate(2027, 1, 1, 15, 40));
    // Distance 28 lies beyond the hour hand's 23.5 and within the minute hand's 31.5, so only the
    // minute hand can colour this point.
    EXPECT_TRUE(isWhite(along(150, 28))) << "minute hand towards 8 o'clock";
    EXPECT_TRUE(isWhite(along(20, 20))) << "hour hand just past 3 o'clock";
    EXPECT_TRUE(isBlack(along(-90, 20))) << "nothing towards 12 inside the circle";
    EXPECT_TRUE(isWhite(along(-90, 34.5))) << "the circle";

    dial->setDrawColor(tqRedColor());
    // Setting the colour does not redraw by itself; setting the value, even to the same 0, does.
    dial->setIndicatorValue(0.0f);
    phone.phone.runFor(0.05);
    EXPECT_TRUE(isRed(along(150, 28)));
    EXPECT_TRUE(isWhite(along(-90, 34.5))) << "the circle keeps its colour";
}

TEST_F(Dial, PeakAboveTheLimitDimsTheCircleAndSweepsARedArcFromTheHourHand) {
    const fnd::Date fifteenForty = localDate(2027, 1, 1, 15, 40);
    struct Case {
        float value;
        bool arc;
        double sweep;
    } cases[] = {
        {0.59f, false, 0},   {0.0f, false, 0},     {-0.3f, false, 0},
        {0.6f, true, 0.0},  // a float 0.6 lies just above 0.6: the arc is practically empty
        {0.7f, true, 80.0},  {0.8f, true, 160.0},  {1.2f, true, 480.0},
    };
    // The sweep is 800 degrees for each unit above 0.6: 0.7 gives 0.1 × 800 = 80, and 1.2 gives
    // 480, which is not cut off at a full turn. At 15:40 the arc starts at 20 degrees, where the
    // hour hand points.
    for (const auto& c : cases) {
        show(fifteenForty, c.value);
        EXPECT_EQ(dial->arcs.size(), c.arc ? 1u : 0u) << c.value;
        if (!dial->arcs.empty()) {
            EXPECT_FLOAT_EQ(dial->arcs[0].start, 20.0f) << c.value;
            EXPECT_NEAR(dial->arcs[0].sweep, c.sweep, 1e-3) << c.value;
        }
        const gfx::Color circle = along(-90, 34.5);
        if (c.arc)
            EXPECT_NEAR(circle.redComponent(), 0.4f, 0.06f) << "marker colour at " << c.value;
        else
            EXPECT_TRUE(isWhite(circle)) << c.value;
    }
}

TEST_F(Dial, ArcRunsClockwiseAtRadiusTwentySevenAndAHalf) {
    show(localDate(2027, 1, 1, 15, 0), 0.7f);  // hour hand at 3 o'clock, arc to 80°
    // Radius 27.5 runs between the hour hand's tip at 23.5 and the circle at 34.5. The minute hand
    // crosses it at -90 degrees, so the samples keep away from there.
    EXPECT_TRUE(isRed(along(40, 27.5))) << "inside the sweep";
    EXPECT_TRUE(isRed(along(75, 27.5)));
    EXPECT_TRUE(isBlack(along(-40, 27.5))) << "before the hour hand (counter-clockwise)";
    EXPECT_TRUE(isBlack(along(120, 27.5))) << "past the sweep";

    show(localDate(2027, 1, 1, 15, 0), 1.2f);  // more than a full turn closes the ring
    // These four angles lie outside the 80-degree sweep above and turn red only because 480
    // degrees go all the way round.
    for (double deg : {-170.0, -135.0, 100.0, 200.0}) EXPECT_TRUE(isRed(along(deg, 27.5))) << deg;
}

TEST_F(Dial, WithoutADateOnlyTheCircleShows) {
    EXPECT_FALSE(dial->currentDate().has_value());
    EXPECT_TRUE(dial->hands.empty());
    EXPECT_TRUE(isWhite(along(-90, 34.5)));
    EXPECT_TRUE(isBlack(along(0, 20)));
}

TEST_F(Dial, RedrawsOnlyWhenDateOrValueIsSetOncePerFrame) {
    const int before = dial->draws;
    // Thirty dates within one frame give a single draw, and the last one, 10:29, is what it shows.
    for (int m = 0; m < 30; ++m) dial->setDate(localDate(2027, 1, 1, 10, m));
    phone.phone.runFor(0.05);
    EXPECT_EQ(dial->draws, before + 1);
    EXPECT_EQ(*dial->currentDate(), localDate(2027, 1, 1, 10, 29));

    // The colour alone waits for the next date or value.
    dial->setDrawColor(tqRedColor());
    // Unlike setDate, this stores the date without asking for a redraw, so the old picture stays
    // until update() is called.
    dial->setCurrentDate(localDate(2027, 1, 1, 15, 40));
    phone.phone.runFor(0.05);
    EXPECT_EQ(dial->draws, before + 1);
    // 29 × 6 - 90 = 84 degrees; the hand for 15:40 would be at 150.
    EXPECT_TRUE(isWhite(along(84, 28))) << "still the 10:29 minute hand, white";
    dial->update();
    phone.phone.runFor(0.05);
    EXPECT_EQ(dial->draws, before + 2);
    EXPECT_TRUE(isRed(along(150, 28)));
}

TEST_F(Dial, ClockUpdatesRedrawEverySecondUntilStopped) {
    const int before = dial->draws;
    dial->startClockUpdates();
    EXPECT_TRUE(dial->clockUpdatesRunning());
    // The extra 0.02 s lets the draw asked for at the third second reach the screen before the
    // count.
    phone.phone.runFor(3.02);
    EXPECT_EQ(dial->draws, before + 4);  // at once, then at 1, 2 and 3 s
    dial->stopClockUpdates();
    EXPECT_FALSE(dial->clockUpdatesRunning());
    phone.phone.runFor(3.0);
    EXPECT_EQ(dial->draws, before + 4);

    // Starting twice leaves one timer, which stop ends.
    dial->startClockUpdates();
    dial->startClockUpdates();
    dial->stopClockUpdates();
    phone.phone.runFor(0.05);
    // Starting draws at once, so the count is taken only after that draw has happened; what comes
    // later could only be from a timer still running.
    const int after = dial->draws;
    phone.phone.runFor(3.0);
    EXPECT_EQ(dial->draws, after);
}

TEST_F(Dial, ADialWiderThanHighKeepsARoundFaceAndCentresTheHands) {
    auto wide = std::make_shared<RecordingClock>(Rect(0, 200, 100, 60));
    phone.window().addSubview(wide);
    wide->setDate(localDate(2027, 1, 1, 15, 0));  // hour hand to 3 o'clock, minute hand to 12
    phone.phone.runFor(0.05);
    auto px = [&](float x, float y) { return phone.phone.pixel(x, 200 + y); };
    // The circle takes both its height and its width from the view's width, so it is widest at y
    // 50, below the view's middle. The hands turn about the real middle, (50, 30).
    EXPECT_TRUE(isWhite(px(3, 50))) << "left of the 94-point circle";
    EXPECT_TRUE(isWhite(px(97, 50))) << "right of it";
    EXPECT_TRUE(isWhite(px(80, 30))) << "hour hand from (50, 30), 36 points long";
    // The tip is at 50 + 36 = 86, so x 88 is just past it.
    EXPECT_TRUE(isBlack(px(88, 30))) << "past its tip";
    EXPECT_TRUE(isWhite(px(50, 10))) << "minute hand up from the centre";
    // The lengths follow from half the width: 50 - 14 = 36 and 50 - 6 = 44. On the 75-point dial
    // the same rule gives 23.5 and 31.5.
    EXPECT_EQ(wide->hands[0].length, 36.0);
    EXPECT_EQ(wide->hands[1].length, 44.0);
}

}  // namespace
