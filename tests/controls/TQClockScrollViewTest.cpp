/*
 * Drives a time picker, a ruler that scrolls under a fixed centre, on a simulated phone and checks
 * its layout, reported times, clicks and fades. Nearly every number rests on one scale: a point of
 * offset is one minute back from the end date and ticks stand ten points apart, so offset 10k
 * centres tick k, the time end − 600k seconds. The base fixture builds the picker, attaches a
 * recording delegate and lets it settle; tests then move the ruler by touch, wheel or code, run
 * phone time forward, and read the recorders and the layers. A second fixture repeats this on a
 * year-long ruler, where only ticks near the visible part have views.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/TQClockScrollView.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/DateFormatter.h"
#include "tests/controls/ClockTime.h"
#include "tests/kit/KitPhone.h"

namespace {

using controlstest::localDate;
using gfx::Rect;

// Drops the seconds, so 21:44:30 gives "21:44". Tests of the badge text need this because the
// ruler's minutes carry the end date's seconds.
std::string hhmm(fnd::Date date) {
    fnd::DateFormatter f;
    f.setDateFormat("HH:mm");
    return f.stringFromDate(date);
}

// Keeps each report in order, together with what the picker itself held at that moment, so a test
// can tell whether the picker updated its own date before or after calling the delegate.
class DateRecorder : public TQClockScrollViewDelegate {
public:
    std::vector<fnd::Date> dates;
    // Runs parallel to dates: entry i was read from the picker inside the callback that delivered
    // dates[i]. Tests that clear only dates break this pairing by index and may then compare just
    // the last entries.
    std::vector<fnd::Date> currentAtReport;
    void tqClockScrollViewDidSelectDate(TQClockScrollView& picker, fnd::Date date) override {
        dates.push_back(date);
        currentAtReport.push_back(picker.currentSelectedDate());
    }
};

constexpr float kLeft = 20, kTop = 200;  // where the picker stands on the screen

// A picker on a black window, with a delegate and an ear for its clicks.
class Picker : public ::testing::Test {
protected:
    kittest::KitPhone phone;
    audio::SoundRecorder sounds;
    std::shared_ptr<DateRecorder> recorder = std::make_shared<DateRecorder>();
    std::shared_ptr<TQClockScrollView> picker;

    // The order matters: the delegate is attached before the half second runs, so anything
    // reported while the picker settles is recorded, and fades are over before a test looks.
    // Calling it again replaces the picker pointer but leaves the old view on the window, so tests
    // that build twice remove the first one themselves.
    void build(fnd::Date start, fnd::Date marker, fnd::Date end) {
        picker = TQClockScrollView::initWithStartDateAndMarkerDateEndDate(start, marker, end);
        setOrigin(*picker, {kLeft, kTop});
        phone.window().addSubview(picker);
        picker->setDelegate(recorder);
        phone.phone.runFor(0.5);
    }
    // The drink editor's range for a user made just now and a drink made a second ago.
    void buildForNewDrink() {
        // The range is 3 hours back and 12 hours ahead, 54000 s or 900 minutes. The marker lies
        // 43201 s before the end; 43201 / 600 is just over 72, so tick 72, which is exactly now,
        // becomes the marker.
        const fnd::Date now = fnd::Date::now();
        build(now - 10800, now - 1, now + 43200);
    }
    // Fetches the subviews afresh on each call, so a test sees ticks added or reused since the
    // last look. On the short ruler position k in this list is tick k; the year-long tests work
    // out the number from the frame instead.
    std::vector<std::shared_ptr<ui::View>> ticks() const { return picker->containerView().subviews(); }
    int clicks() const {
        int n = 0;
        // A play counts only if both the file and the volume match, so a click at another loudness
        // lowers the count and fails the test. The literal has to be a float: 0.01 as a double
        // differs from 0.01f and the comparison would be false.
        for (const auto& p : sounds.plays()) n += p.fileName == "klick.caf" && p.volume == 0.01f;
        return n;
    }
    // Reads the presentation layer, which holds the value on screen during an animation. A fade
    // halfway through therefore gives a number between 0 and 1 rather than its final value.
    float shown(const ui::View& v) const { return v.layer()->presentation().opacity; }
    // Drags the ruler by whole points to the left (later offsets, earlier times), one point
    // per frame once past the slop, and holds still before lifting so nothing coasts.
    void dragLeft(int points) {
        const float y = kTop + 40, x0 = kLeft + 200;
        phone.phone.touchDown(x0, y);
        phone.phone.runFor(1.0 / 60);
        phone.phone.touchMove(x0 - 11, y);  // past the slop: the drag begins, nothing moves yet
        phone.phone.runFor(1.0 / 60);
        // Distances count from x0 − 11, where the drag began, so the offset grows by exactly the
        // requested points: dragLeft(13) from 710 ends at 723. Single-point steps, each with its
        // own frame, let every minute on the way be seen as a separate step.
        for (int i = 1; i <= points; ++i) {
            phone.phone.touchMove(x0 - 11 - static_cast<float>(i), y);
            phone.phone.runFor(1.0 / 60);
        }
        phone.phone.runFor(0.3);
        phone.phone.touchUp(x0 - 11 - static_cast<float>(points), y);
    }
};

TEST_F(Picker, BuildsTheEditorsRangeAndOpensSilentlyAtTheDrinksTick) {
    // This reading and the one inside buildForNewDrink have to give the same time, since the
    // selected date is compared for exact equality below. The fixture takes its reading before its
    // half second of phone time runs.
    const fnd::Date now = fnd::Date::now();
    buildForNewDrink();
    EXPECT_EQ(picker->frame(), Rect(kLeft, kTop, 280, 80));
    EXPECT_EQ(picker->clockView().frame(), Rect(103, 3, 75, 75));
    EXPECT_FALSE(picker->clockView().isUserInteractionEnabled());
    EXPECT_EQ(picker->redIndicatorView().frame(), Rect(0, 39, 40, 2));
    EXPECT_EQ(picker->redIndicatorView().backgroundColor(), tqRedColor());
    EXPECT_EQ(picker->scrollView().frame(), Rect(0, 0, 280, 80));
    EXPECT_EQ(picker->badgeView().frame(), Rect(110, 0, 60, 20));
    EXPECT_EQ(picker->dateLabel().frame(), Rect(0, 2, 60, 24));
    EXPECT_EQ(left(picker->leftArrowView()), 70);
    EXPECT_EQ(right(picker->rightArrowView()), 210);
    EXPECT_EQ(centerY(picker->leftArrowView()), 40);
    EXPECT_EQ(centerY(picker->rightArrowView()), 40);
    // Back to front: dial, red bar, ruler, badge, left arrow, right arrow.
    const auto& parts = picker->subviews();
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0].get(), &picker->clockView());
    EXPECT_EQ(parts[1].get(), &picker->redIndicatorView());
    EXPECT_EQ(parts[2].get(), &picker->scrollView());
    EXPECT_EQ(parts[3].get(), &picker->badgeView());
    EXPECT_EQ(parts[4].get(), &picker->leftArrowView());
    EXPECT_EQ(parts[5].get(), &picker->rightArrowView());

    // 15 hours: 900 minutes, 91 ticks, scrollable from 0 to 900.
    EXPECT_EQ(picker->scrollView().contentSize(), (gfx::Size{1180, 0}));
    EXPECT_EQ(picker->containerView().frame(), Rect(0, 0, 1180, 80));
    ASSERT_EQ(ticks().size(), 91u);
    // A tick 2 points wide at 139 + 10k is centred on 140 + 10k, and 140 is half the frame width,
    // so offset 10k puts it in the middle. Short ticks span 35 to 45 and the marker 30 to 50; both
    // centre on y 40, level with the red bar.
    for (int k = 0; k < 91; ++k) {
        const bool marker = k == 72;
        EXPECT_EQ(ticks()[k]->frame(), marker ? Rect(139 + 10 * k, 30, 2, 20) : Rect(139 + 10 * k, 35, 2, 10)) << k;
        EXPECT_EQ(ticks()[k]->backgroundColor(), marker ? gfx::Color::white(1, 1) : gfx::Color::white(1, 0.6f)) << k;
    }
    EXPECT_EQ(picker->markerOffset(), 720);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{720, 0}));
    EXPECT_EQ(picker->currentIndex(), 720);
    EXPECT_EQ(picker->currentSelectedDate(), now);
    EXPECT_EQ(picker->clockView().currentDate(), now);

    // The resting look: the dial and the arrows; nobody told, nothing heard.
    EXPECT_EQ(shown(picker->containerView()), 0.0f);
    EXPECT_EQ(shown(picker->badgeView()), 0.0f);
    EXPECT_EQ(shown(picker->redIndicatorView()), 0.0f);
    EXPECT_EQ(shown(picker->leftArrowView()), 1.0f);
    EXPECT_EQ(shown(picker->rightArrowView()), 1.0f);
    EXPECT_TRUE(recorder->dates.empty());
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(picker->muteTillEndScrollAnimation());
    EXPECT_FALSE(picker->clockEditingAllowed());
    EXPECT_TRUE(picker->isEditable());
}

// The tick number is the whole part of (end − marker) / 600, held at 0 for markers past the end.
// Rounding down picks the later tick, so the picker opens at or after the marker unless the marker
// lies after the end or before the oldest tick.
TEST_F(Picker, MarkerIsTheEarliestTickAtOrAfterTheMarkerDate) {
    const fnd::Date end = localDate(2027, 1, 2, 9, 5, 30);
    struct Case {
        const char* what;
        fnd::Date marker;
        int markerTick;  // -1: none
        fnd::Date opensAt;
    } cases[] = {
        {"the evening before", localDate(2027, 1, 1, 21, 37), 68, localDate(2027, 1, 1, 21, 45, 30)},
        {"exactly on a tick", end - 600 * 30, 30, end - 600 * 30},
        {"a second past a tick", end - 600 * 30 + 1, 29, end - 600 * 29},
        {"later than ten minutes before the end", end - 599, 0, end},
        {"after the end", end + 3600, 0, end},
        {"ten minutes before the last tick", end - 600 * 90 - 600, -1, end},
    };
    for (const auto& c : cases) {
        build(end - 15 * 3600, c.marker, end);
        // Starts at −1 so that a ruler without a marker matches the expected −1, and so that
        // finding a second tall tick fails the check inside the loop.
        int tall = -1;
        for (size_t k = 0; k < ticks().size(); ++k)
            if (ticks()[k]->frame().height() == 20) {
                EXPECT_EQ(tall, -1) << c.what << ": one marker only";
                tall = static_cast<int>(k);
            }
        EXPECT_EQ(tall, c.markerTick) << c.what;
        EXPECT_EQ(picker->markerOffset(), c.markerTick < 0 ? 0 : 10 * c.markerTick) << c.what;
        EXPECT_EQ(picker->currentSelectedDate(), c.opensAt) << c.what;
        EXPECT_EQ(picker->clockView().currentDate(), c.opensAt) << c.what;
        EXPECT_TRUE(recorder->dates.empty()) << c.what;
        // The next case builds a new picker at the same place, so this one has to leave the window
        // first. The recorder is shared by all cases, and the check above holds only because
        // opening a picker reports nothing.
        picker->removeFromSuperview();
    }
}

TEST_F(Picker, BadgeShowsTheTimeOnceTheRulerMoves) {
    const fnd::Date end = localDate(2027, 1, 2, 9, 5, 30);
    build(end - 15 * 3600, localDate(2027, 1, 1, 21, 37), end);
    EXPECT_EQ(picker->dateLabel().text(), "");
    // 681 minutes are 11 h 21 min, which taken from 9:05:30 gives 21:44:30. The label was still
    // empty before this, so its text comes from the first movement and not from building.
    picker->scrollView().setContentOffset({681, 0});
    EXPECT_EQ(picker->dateLabel().text(), "21:44");
    EXPECT_EQ(picker->dateLabel().textColor(), gfx::Color::whiteColor());
    ASSERT_EQ(recorder->dates.size(), 1u);
    EXPECT_EQ(recorder->dates[0], localDate(2027, 1, 1, 21, 44, 30));
    EXPECT_EQ(recorder->currentAtReport[0], recorder->dates[0]) << "the picker is up to date when it reports";
}

TEST_F(Picker, ADragReportsEveryStepShowsTheMovingLookAndRestsAfterwards) {
    buildForNewDrink();
    // Both flags are needed for the arrows to fade out during the drag and return after it. With
    // editing not allowed they stay visible while the ruler moves, and with the picker not
    // editable they stay hidden at rest.
    picker->setEditable(true);
    picker->setClockEditingAllowed(true);
    const fnd::Date at720 = picker->currentSelectedDate();

    const float y = kTop + 40, x0 = kLeft + 200;
    phone.phone.touchDown(x0, y);
    phone.phone.runFor(1.0 / 60);
    phone.phone.touchMove(x0 - 11, y);
    phone.phone.runFor(1.0 / 60);
    for (int i = 1; i <= 12; ++i) {
        phone.phone.touchMove(x0 - 11 - static_cast<float>(i), y);
        phone.phone.runFor(1.0 / 60);
    }
    phone.phone.runFor(0.5);
    // Moving: ticks, badge and bar in, arrows out.
    EXPECT_EQ(picker->currentIndex(), 732);
    EXPECT_EQ(shown(picker->containerView()), 1.0f);
    EXPECT_EQ(shown(picker->badgeView()), 1.0f);
    EXPECT_EQ(shown(picker->redIndicatorView()), 1.0f);
    EXPECT_EQ(shown(picker->leftArrowView()), 0.0f);
    EXPECT_EQ(shown(picker->rightArrowView()), 0.0f);
    EXPECT_EQ(picker->dateLabel().text(), hhmm(at720 - 12 * 60));

    // One report per minute of ruler, each the time of its index.
    ASSERT_EQ(recorder->dates.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(recorder->dates[i], at720 - 60.0 * (i + 1)) << i;

    // The finger lifts at the point of its last move, so the index stays 732 and the thirteenth
    // report repeats the twelfth time. Code that handles reports has to accept the same date twice
    // in a row.
    phone.phone.touchUp(x0 - 23, y);
    ASSERT_EQ(recorder->dates.size(), 13u) << "the lift reports once more";
    EXPECT_EQ(recorder->dates.back(), at720 - 12 * 60);
    EXPECT_EQ(picker->currentSelectedDate(), at720 - 12 * 60);
    // The fade takes 0.4 s, so 0.2 s lands inside it and the values must be strictly between 0 and
    // 1. The further 0.25 s brings the total to 0.45 s, past its end.
    phone.phone.runFor(0.2);
    EXPECT_GT(shown(picker->badgeView()), 0.0f) << "fading out over 0.4 s";
    EXPECT_LT(shown(picker->badgeView()), 1.0f);
    phone.phone.runFor(0.25);
    EXPECT_EQ(shown(picker->containerView()), 0.0f);
    EXPECT_EQ(shown(picker->badgeView()), 0.0f);
    EXPECT_EQ(shown(picker->redIndicatorView()), 0.0f);
    EXPECT_EQ(shown(picker->leftArrowView()), 1.0f);
    EXPECT_EQ(shown(picker->rightArrowView()), 1.0f);
}

TEST_F(Picker, ClicksEveryFourStepsOnceADragHasBegun) {
    buildForNewDrink();
    // Moves by code after building stay silent: the picker is muted until a drag begins.
    picker->scrollView().setContentOffset({700, 0});
    picker->scrollView().setContentOffset({710, 0});
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(picker->playedIndex(), 0);

    // The first step of a drag lies far from index 0 and clicks at once; then one click
    // per 4 minutes: 710 → 711 (click), 715, 719, 723.
    dragLeft(13);
    EXPECT_EQ(picker->currentIndex(), 723);
    EXPECT_FALSE(picker->muteTillEndScrollAnimation());
    EXPECT_EQ(clicks(), 4);
    EXPECT_EQ(picker->playedIndex(), 723);
}

TEST_F(Picker, AStepClicksWhenItLiesFourOrMoreFromTheLastClick) {
    buildForNewDrink();
    // Unmuting by hand stands in for the start of a drag, so that indexes can be fed straight to
    // scrolledToIndex in an order a finger could not easily produce.
    picker->setMuteTillEndScrollAnimation(false);
    struct Step {
        int index;
        bool clicks;
        int playedAfter;
    } steps[] = {{3, true, 3} /* 720 → 3 is far */, {6, false, 3}, {7, true, 7}, {4, false, 7},
                 {3, true, 3}, {-1, true, -1},    {2, false, -1}};
    // playedIndex starts at 0 at building, so index 3 would not click from there; the
    // picker was built at 720 without moving playedIndex.
    EXPECT_EQ(picker->playedIndex(), 0);
    picker->scrolledToIndex(3);
    EXPECT_EQ(clicks(), 0) << "3 from index 0";
    picker->scrolledToIndex(4);
    EXPECT_EQ(clicks(), 1) << "4 from index 0";
    EXPECT_EQ(picker->playedIndex(), 4);
    sounds.clear();
    // Brings the reference index to 720 with a click of its own, which the first step then finds
    // far away. Each pass compares counts before and after, so this click does not disturb the
    // results.
    picker->scrolledToIndex(720);
    for (const auto& s : steps) {
        const int before = clicks();
        picker->scrolledToIndex(s.index);
        EXPECT_EQ(clicks() - before, s.clicks ? 1 : 0) << s.index;
        EXPECT_EQ(picker->playedIndex(), s.playedAfter) << s.index;
    }

    // While muted nothing clicks and the last click's index stays.
    picker->setMuteTillEndScrollAnimation(true);
    const int before = clicks();
    picker->scrolledToIndex(500);
    EXPECT_EQ(clicks(), before);
    EXPECT_EQ(picker->playedIndex(), -1);
}

TEST_F(Picker, MovesByCodeReportEveryFrameAndEndExactlyOnTheTarget) {
    buildForNewDrink();
    const fnd::Date at720 = picker->currentSelectedDate();
    // The first argument is a tick number, not an offset: 30 becomes offset 300. Going from 720 to
    // 300 moves the time forward by 420 minutes.
    picker->setScrollViewOffsetAnimatedAnimated(30, true);  // tick 30, offset 300
    EXPECT_TRUE(picker->muteTillEndScrollAnimation());
    phone.phone.runFor(0.5);
    ASSERT_GT(recorder->dates.size(), 5u);
    // Equal neighbours are allowed because two frames of the animation can fall within the same
    // minute; going back in time is not.
    for (size_t i = 1; i < recorder->dates.size(); ++i) EXPECT_GE(recorder->dates[i], recorder->dates[i - 1]);
    EXPECT_EQ(recorder->dates.back(), at720 + 420 * 60);
    EXPECT_EQ(picker->currentSelectedDate(), at720 + 420 * 60);
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(picker->muteTillEndScrollAnimation()) << "the end of the move does not unmute";
    EXPECT_EQ(shown(picker->badgeView()), 1.0f) << "no end-of-animation handler: the moving look stays";

    recorder->dates.clear();
    picker->resetClockViewToInitialDateAnimated(true);
    phone.phone.runFor(0.5);
    ASSERT_FALSE(recorder->dates.empty());
    EXPECT_EQ(recorder->dates.back(), at720);

    recorder->dates.clear();
    // Without animation the jump is a single step, so exactly one report is expected: tick 2 is
    // offset 20, 700 minutes later than offset 720.
    picker->setScrollViewOffsetAnimatedAnimated(2, false);
    ASSERT_EQ(recorder->dates.size(), 1u);
    EXPECT_EQ(recorder->dates[0], at720 + 700 * 60);
}

TEST_F(Picker, WholePointsOfTheOffsetAreTheMinuteEvenWhileBouncing) {
    buildForNewDrink();
    const fnd::Date end = picker->endDate();
    // The fraction is cut off towards zero: 9.9 is minute 9, and −0.5 is minute 0. Rounding down
    // instead would give −1 for the latter and a time one minute past the end.
    picker->scrollView().setContentOffset({9.9f, 0});
    EXPECT_EQ(picker->currentIndex(), 9);
    EXPECT_EQ(picker->currentSelectedDate(), end - 9 * 60);
    picker->scrollView().setContentOffset({-0.5f, 0});
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->currentSelectedDate(), end);

    // Pulled past the newest end: reported times lie after the end date, and the bounce
    // brings the last report back to it.
    picker->scrollView().setContentOffset({0, 0});
    recorder->dates.clear();
    const float y = kTop + 40, x0 = kLeft + 60;
    // Dragging 120 points to the right from offset 0 pulls the ruler into negative offsets, which
    // stand for times after the end. The selected date is not clamped there, so a delegate can
    // receive such times until the bounce has ended.
    phone.phone.drag({x0, y}, {x0 + 120, y}, 0.5);
    bool pastTheEnd = false;
    for (auto d : recorder->dates) pastTheEnd = pastTheEnd || d > end;
    EXPECT_TRUE(pastTheEnd);
    phone.phone.runFor(2.0);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{0, 0}));
    EXPECT_EQ(recorder->dates.back(), end);
    EXPECT_EQ(picker->currentSelectedDate(), end);
    EXPECT_EQ(shown(picker->badgeView()), 0.0f) << "resting once the bounce ends";
}

// The bar's width is value × 113.5 / 0.6, so 0.3 gives 56.75. Negative values, NaN and values
// above the limit turn the hands and the time red and leave the bar at its last width.
TEST_F(Picker, IndicatorColoursTheHandsAndTimeAboveTheLimitAndSizesTheBarBelowIt) {
    buildForNewDrink();
    struct Step {
        float value;
        bool red;
        float bar;
    } steps[] = {
        {0.3f, false, 56.75f}, {0.9f, true, 56.75f},  {-0.1f, true, 56.75f},
        {std::numeric_limits<float>::quiet_NaN(), true, 56.75f},
        {0.6f, true, 56.75f},  // a float 0.6 is above the limit
        {0.0f, false, 0.0f},   {0.59f, false, 0.59f * 113.5f / 0.6f}, {0.5999f, false, 0.5999f * 113.5f / 0.6f},
    };
    for (const auto& s : steps) {
        picker->setIndicatorValue(s.value);
        const gfx::Color expected = s.red ? tqRedColor() : gfx::Color::whiteColor();
        EXPECT_EQ(picker->clockView().drawColor(), expected) << s.value;
        EXPECT_EQ(picker->dateLabel().textColor(), expected) << s.value;
        EXPECT_NEAR(width(picker->redIndicatorView()), s.bar, 1e-4) << s.value;
        EXPECT_EQ(left(picker->redIndicatorView()), 0) << s.value;
        // NaN is unequal to itself, so an equality check would fail even when the dial had
        // received it.
        if (std::isnan(s.value))
            EXPECT_TRUE(std::isnan(picker->clockView().indicatorValue()));
        else
            EXPECT_EQ(picker->clockView().indicatorValue(), s.value) << "the dial hears every value";
    }
}

TEST_F(Picker, ArrowsFollowEditabilityAndHideWhileMovingOnlyWhenEditingIsAllowed) {
    buildForNewDrink();
    // Editing not allowed: the arrows stay while the ruler moves.
    picker->scrollView().setContentOffset({730, 0});
    phone.phone.runFor(0.5);
    EXPECT_EQ(shown(picker->leftArrowView()), 1.0f);
    EXPECT_EQ(shown(picker->badgeView()), 1.0f);

    // From here on the arrows may fade with movement, so the following checks separate the two
    // flags: this one governs hiding during a move, the editable flag governs whether they are
    // visible at rest.
    picker->setClockEditingAllowed(true);
    picker->setEditable(false);
    EXPECT_FALSE(picker->isEditable());
    phone.phone.runFor(0.2);
    EXPECT_GT(shown(picker->leftArrowView()), 0.0f);
    EXPECT_LT(shown(picker->leftArrowView()), 1.0f);
    phone.phone.runFor(0.25);
    EXPECT_EQ(shown(picker->leftArrowView()), 0.0f);
    EXPECT_EQ(shown(picker->rightArrowView()), 0.0f);
    // Not editable: a drag and its end leave them hidden.
    dragLeft(5);
    phone.phone.runFor(0.5);
    EXPECT_EQ(shown(picker->leftArrowView()), 0.0f);
    EXPECT_EQ(shown(picker->badgeView()), 0.0f);

    picker->setEditable(true);
    phone.phone.runFor(0.5);
    EXPECT_EQ(shown(picker->leftArrowView()), 1.0f);
    EXPECT_EQ(shown(picker->rightArrowView()), 1.0f);
}

TEST_F(Picker, DatesSetAfterBuildingChangeNothingVisible) {
    buildForNewDrink();
    const fnd::Date at720 = picker->currentSelectedDate();
    // The ruler and its marker come from the dates given at building; these setters store new
    // dates without laying anything out again. To move the marker on a living picker, tests use
    // moveMarkerToDate or resetClockViewToDate.
    picker->setStartDate(picker->startDate() - 86400);
    picker->setMarkerDate(picker->markerDate() - 3600);
    EXPECT_EQ(ticks().size(), 91u);
    EXPECT_EQ(ticks()[72]->frame().height(), 20);
    EXPECT_EQ(picker->markerOffset(), 720);
    EXPECT_EQ(picker->scrollView().contentSize(), (gfx::Size{1180, 0}));
    // Moves away from the marker first, so that the reset has something to undo and its target
    // shows that the old marker offset is still in force.
    picker->scrollView().setContentOffset({0, 0});
    picker->resetClockViewToInitialDateAnimated(false);
    EXPECT_EQ(picker->currentSelectedDate(), at720);
}

// Two roundings act on one date: the marker takes the whole part of the distance in ten-minute
// ticks, the ruler the nearest minute, while the dial, label and final report keep the exact date.
// One picker serves all cases, so each reset also has to shorten the marker left by the one
// before.
TEST_F(Picker, ResetToADateMovesTheMarkerThereAndShowsTheDateItself) {
    const fnd::Date end = localDate(2027, 1, 2, 9, 5, 30);
    build(end - 15 * 3600, localDate(2027, 1, 1, 21, 37), end);
    ASSERT_EQ(picker->markerOffset(), 680);
    auto tallTicks = [&] {
        std::vector<int> tall;
        for (size_t k = 0; k < ticks().size(); ++k) {
            const Rect f = ticks()[k]->frame();
            if (f.height() == 20) {
                EXPECT_EQ(f, Rect(139 + 10 * static_cast<float>(k), 30, 2, 20)) << k;
                EXPECT_EQ(ticks()[k]->backgroundColor(), gfx::Color::white(1, 1)) << k;
                tall.push_back(static_cast<int>(k));
            } else {
                EXPECT_EQ(f, Rect(139 + 10 * static_cast<float>(k), 35, 2, 10)) << k;
                EXPECT_EQ(ticks()[k]->backgroundColor(), gfx::Color::white(1, 0.6f)) << k;
            }
        }
        return tall;
    };

    struct Case {
        const char* what;
        fnd::Date date;
        int markerTick;  // -1: none
        float offset;
    } cases[] = {
        // On the ruler's own minutes (the end's seconds), as the picker itself chose it.
        {"a minute the ruler gave", end - 60 * 419, 41, 419},
        // Off them: the ruler takes the nearest minute, the dial the date.
        {"a time of its own", localDate(2027, 1, 1, 22, 10, 5), 65, 655},
        {"back at the first marker", localDate(2027, 1, 1, 21, 37), 68, 689},
        {"later than ten minutes before the end", end - 20, 0, 0},
        {"before the last tick", end - 600 * 90 - 600, -1, 900 + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->dates.clear();
        picker->resetClockViewToDate(c.date);
        EXPECT_EQ(tallTicks(), c.markerTick < 0 ? std::vector<int>{} : std::vector<int>{c.markerTick});
        EXPECT_EQ(picker->markerOffset(), c.markerTick < 0 ? 0 : 10 * c.markerTick);
        EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{c.offset, 0}));
        EXPECT_EQ(picker->currentSelectedDate(), c.date);
        EXPECT_EQ(picker->clockView().currentDate(), c.date);
        EXPECT_EQ(picker->dateLabel().text(), hhmm(c.date));
        ASSERT_FALSE(recorder->dates.empty());
        // Only the last report is compared, so reports made while the ruler moves to its offset
        // are allowed as long as the exact date comes at the end.
        EXPECT_EQ(recorder->dates.back(), c.date);
        EXPECT_EQ(recorder->currentAtReport.back(), c.date);
    }

    // The reset to the initial date now goes to the new marker's tick.
    picker->resetClockViewToDate(localDate(2027, 1, 1, 22, 10, 5));
    picker->scrollView().setContentOffset({100, 0});
    // This goes to the marker's tick and not to the date of the last reset: tick 65 is 650 minutes
    // before the end, 22:15:30 rather than 22:10:05.
    picker->resetClockViewToInitialDateAnimated(false);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{650, 0}));
    EXPECT_EQ(picker->currentSelectedDate(), localDate(2027, 1, 1, 22, 15, 30));
}

TEST_F(Picker, MovingTheMarkerAloneLeavesRulerDialAndDelegateAlone) {
    buildForNewDrink();
    const fnd::Date at720 = picker->currentSelectedDate();
    // An hour earlier is six ticks further along, from 72 to 78. The old tick must go short in the
    // same call, while the offset, the dial and the delegate are left as they were.
    picker->moveMarkerToDate(at720 - 3600);
    EXPECT_EQ(ticks()[72]->frame().height(), 10);
    EXPECT_EQ(ticks()[78]->frame().height(), 20);
    EXPECT_EQ(picker->markerOffset(), 780);
    EXPECT_EQ(picker->markerDate(), at720 - 3600);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{720, 0}));
    EXPECT_EQ(picker->currentSelectedDate(), at720);
    EXPECT_EQ(picker->clockView().currentDate(), at720);
    EXPECT_TRUE(recorder->dates.empty());
}

TEST_F(Picker, AnEmptyRangeHasNoTicksAndStillShowsTheEnd) {
    const fnd::Date end = localDate(2027, 1, 1, 18, 0);
    // The start lies an hour after the end, so the span is −60 minutes. The tick count comes out
    // as zero, yet the content width still follows the usual sum of span and frame width.
    build(end + 3600, end, end);
    EXPECT_TRUE(ticks().empty());
    EXPECT_EQ(picker->scrollView().contentSize().width, 220);  // ⌊−60⌋ + 280
    EXPECT_EQ(picker->currentSelectedDate(), end);
    EXPECT_EQ(picker->clockView().currentDate(), end);
}

TEST_F(Picker, OutlivedPartsAndGoneDelegatesAreHarmless) {
    buildForNewDrink();
    // Lets go of the test's own reference to the delegate before the ruler moves, so the following
    // move checks that the picker copes with a delegate that has gone.
    recorder.reset();
    picker->scrollView().setContentOffset({700, 0});  // nobody to tell
    EXPECT_EQ(picker->currentIndex(), 700);

    // The ruler kept by someone else after the picker went calls nothing of it.
    std::shared_ptr<ui::ScrollView> ruler = picker->scrollView().sharedAs<ui::ScrollView>();
    // The animation is still under way when the picker is released below, so later frames and the
    // direct offset change both reach a ruler whose owner no longer exists.
    picker->setScrollViewOffsetAnimatedAnimated(10, true);
    picker->removeFromSuperview();
    picker.reset();
    phone.phone.runFor(0.5);
    ruler->setContentOffset({5, 0});
    EXPECT_EQ(ruler->contentOffset().x, 5);
}

// The ruler of a drink logged a year ago: 525 600 minutes, 52 561 ticks, opened at the
// drink's tick near its far end.
class LongPicker : public Picker {
protected:
    const fnd::Date end = localDate(2027, 1, 2, 9, 5, 30);
    const fnd::Date start = end - 365 * 86400.0;
    const fnd::Date drinkDate = start + 3 * 3600.0 + 125;

    void buildYearOld() { build(start, drinkDate, end); }

    // The ticks on show, by tick number (from where each stands).
    std::map<int, Rect> shownTicks() const {
        std::map<int, Rect> shown;
        for (const auto& tick : ticks()) {
            if (tick->isHidden()) continue;
            // The left edge of tick k is 139 + 10k, so this turns a frame back into its number. It
            // is needed because the views here are moved from tick to tick, and their place in the
            // subview list says nothing about which one they show.
            const int k = static_cast<int>(std::lround((tick->frame().x() - 139) / 10));
            EXPECT_TRUE(shown.emplace(k, tick->frame()).second) << "two views for tick " << k;
        }
        return shown;
    }
    // Every tick that the window shows at the ruler's offset stands where a ruler built
    // whole would have it, the marker tall; and only ticks near the visible part have views.
    void expectTicksWhereShown(const char* when) {
        const float offset = picker->scrollView().contentOffset().x;
        const auto shown = shownTicks();
        // Tick k covers 139 + 10k to 141 + 10k and is seen if its right edge passes the offset and
        // its left edge is within 280 of it. At offset 305 that gives ticks 17 to 44; tick 16 ends
        // at 301, just outside.
        const int firstSeen = static_cast<int>(std::floor((offset - 141) / 10)) + 1;
        const int lastSeen = static_cast<int>(std::floor((offset + 280 - 139) / 10));
        for (int k = std::max(0, firstSeen); k <= std::min(lastSeen, picker->tickCount() - 1); ++k) {
            auto it = shown.find(k);
            ASSERT_NE(it, shown.end()) << when << ": tick " << k << " is missing at offset " << offset;
            // A ruler without a marker also has marker offset 0, which would match tick 0. This
            // helper therefore expects a picker whose marker exists, as the year-long ones here
            // do.
            const bool marker = 10 * k == picker->markerOffset();
            EXPECT_EQ(it->second, marker ? Rect(139 + 10 * k, 30, 2, 20) : Rect(139 + 10 * k, 35, 2, 10))
                << when << ": tick " << k;
        }
        for (const auto& tick : ticks()) {
            if (tick->isHidden()) continue;
            EXPECT_LT(std::abs(tick->frame().midX() - (offset + 140)), 1600) << when << ": a tick shown far away";
            const bool tall = tick->frame().height() == 20;
            EXPECT_EQ(tick->backgroundColor(), tall ? gfx::Color::white(1, 1) : gfx::Color::white(1, 0.6f)) << when;
            EXPECT_EQ(tall, tick->frame().x() == 139 + picker->markerOffset()) << when << ": only the marker is tall";
        }
        EXPECT_LT(ticks().size(), 300u) << when << ": views for the ticks near the visible part only";
    }
};

TEST_F(LongPicker, AYearOfRulerHasViewsOnlyForTheTicksNearWhatIsShown) {
    buildYearOld();
    EXPECT_EQ(picker->tickCount(), 52561);
    EXPECT_EQ(picker->scrollView().contentSize(), (gfx::Size{525880, 0}));
    EXPECT_EQ(picker->containerView().frame(), Rect(0, 0, 525880, 80));
    // The drink at 12:07:35 a year ago; the earliest tick at or after it is 12:15:30.
    EXPECT_EQ(picker->markerOffset(), 525410);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{525410, 0}));
    EXPECT_EQ(picker->currentSelectedDate(), start + 3 * 3600.0 + 600);
    EXPECT_EQ(picker->clockView().currentDate(), picker->currentSelectedDate());
    EXPECT_TRUE(recorder->dates.empty());
    expectTicksWhereShown("opened");
}

TEST_F(LongPicker, TicksFollowDragsCoastsTheWheelAndMovesByCode) {
    buildYearOld();
    picker->setClockEditingAllowed(true);
    const float y = kTop + 40;

    // A flick towards the newer end: the ruler coasts on for a while.
    phone.phone.drag({kLeft + 40, y}, {kLeft + 260, y}, 0.15);
    for (int i = 0; i < 20; ++i) {
        phone.phone.runFor(0.1);
        expectTicksWhereShown("coasting");
        // A failed ASSERT inside the helper ends only the helper. Without this check the loop
        // would go on and repeat the same failure for the remaining steps.
        if (HasFailure()) return;
    }
    phone.phone.runFor(3);
    const float rested = picker->scrollView().contentOffset().x;
    EXPECT_LT(rested, 525410 - 400) << "the flick carried the ruler a long way";
    expectTicksWhereShown("after the coast");
    EXPECT_EQ(recorder->dates.back(), end - 60.0 * picker->currentIndex());

    // The wheel moves it as a finger would.
    for (int i = 0; i < 30; ++i) {
        phone.phone.scroll(kLeft + 140, y, -25, 0);
        phone.phone.runFor(1.0 / 60);
    }
    phone.phone.runFor(1);
    EXPECT_GT(picker->scrollView().contentOffset().x, rested);
    expectTicksWhereShown("after the wheel");

    // A jump by code far across the ruler, and back to the drink's tick animated.
    picker->scrollView().setContentOffset({300, 0});
    expectTicksWhereShown("jumped to the newer end");
    EXPECT_EQ(recorder->dates.back(), end - 300 * 60);
    recorder->dates.clear();
    picker->resetClockViewToInitialDateAnimated(true);
    for (int i = 0; i < 6; ++i) {
        phone.phone.runFor(0.05);
        expectTicksWhereShown("moving back");
    }
    phone.phone.runFor(0.5);
    EXPECT_EQ(picker->scrollView().contentOffset(), (gfx::Point{525410, 0}));
    EXPECT_EQ(recorder->dates.back(), start + 3 * 3600.0 + 600);
    expectTicksWhereShown("back at the drink");
}

TEST_F(LongPicker, AMarkerMovedOutOfReachIsTallWhenTheRulerGetsThere) {
    buildYearOld();
    // Far from the ticks that have views: the shown marker goes short at once.
    picker->moveMarkerToDate(end - 300 * 60 - 30);
    EXPECT_EQ(picker->markerOffset(), 300);
    expectTicksWhereShown("the marker moved away");
    for (const auto& [k, frame] : shownTicks()) EXPECT_EQ(frame.height(), 10) << k;
    picker->scrollView().setContentOffset({200, 0});
    expectTicksWhereShown("near the new marker");
    EXPECT_EQ(shownTicks().at(30).height(), 20);

    // And back to a time near the drink's, standing on it at once.
    const fnd::Date restored = drinkDate + 3600;
    picker->resetClockViewToDate(restored);
    EXPECT_EQ(picker->markerOffset(), 525350);
    EXPECT_EQ(picker->currentSelectedDate(), restored);
    expectTicksWhereShown("reset to a year ago");
    EXPECT_EQ(shownTicks().at(52535).height(), 20);
}

TEST_F(LongPicker, AMovedRulerLooksExactlyLikeOneBuiltWhole) {
    auto picture = [&] {
        phone.phone.runFor(0.5);  // the moving look has faded in
        const auto& image = phone.phone.render();
        std::vector<gfx::Color> pixels;
        // Samples the centre of each point in the picker's 280 by 80 area and copies the colours
        // out, so the first picture survives the removal of its picker and the second render.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 280; ++x) pixels.push_back(image.pixel(kLeft + x + 0.5f, kTop + y + 0.5f));
        return pixels;
    };
    // Brought from the far end to offset 305: every tick on show was moved there.
    buildYearOld();
    picker->scrollView().setContentOffset({305, 0});
    const auto moved = picture();
    picker->removeFromSuperview();
    // An evening's ruler with the same end and no marker, built whole, at the same offset.
    build(end - 15 * 3600, end - 20 * 3600, end);
    ASSERT_EQ(picker->markerOffset(), 0);
    picker->scrollView().setContentOffset({305, 0});
    const auto whole = picture();
    ASSERT_EQ(moved.size(), whole.size());
    int differing = 0;
    for (size_t i = 0; i < moved.size(); ++i) differing += !(moved[i] == whole[i]);
    EXPECT_EQ(differing, 0);
}

}  // namespace
