/*
 * Drives the ruler control on a simulated phone and checks its geometry, its texts, the messages
 * to its delegate, its clicks and the pixels it leaves on the screen. The fixture's make() puts a
 * ruler in the window, attaches a delegate that logs messages and clears the sounds; a test then
 * moves the ruler by code, tap or drag, lets simulated time run and reads the logs. Except on type
 * 0, values run against the offset: offset 0 is the maximum and each step further lowers the
 * value. The logs accumulate, so a test clears them where earlier entries would count.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/TQSideScrollView.h"
#include "kit/UIColorTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/graphics/TextLayout.h"
#include "tests/kit/KitPhone.h"

namespace {

using gfx::Rect;

// Where the tests put the ruler on the screen.
constexpr float kTop = 100;
// Half of the ruler's 76 points below its top, so touches land at y 138, its mid-height.
constexpr float kMiddleY = kTop + 38;

// Writes down what the ruler tells it, one line a message, in order.
class Recorder : public TQSideScrollViewDelegate {
public:
    // A value message leaves "value" here and its number in values, so this list keeps the order
    // across all kinds of message while the other keeps the amounts.
    std::vector<std::string> events;
    std::vector<float> values;

    void tqSideScrollViewDidScrollToValue(TQSideScrollView&, float value) override {
        values.push_back(value);
        events.push_back("value");
    }
    void tqSideScrollViewDidEndDecelerating(TQSideScrollView&) override { events.push_back("endDecelerating"); }
    // The two endings get different names, so comparing the list also shows whether the ruler
    // coasts after the finger lifts.
    void tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "endDragging+coast" : "endDragging");
    }
    void tqSideScrollViewDidTap(TQSideScrollView&) override { events.push_back("tap"); }
    void tqSideScrollViewDidEndScrollingAnimation(TQSideScrollView&) override { events.push_back("endAnimation"); }

    // The messages other than the values, in order.
    std::vector<std::string> others() const {
        // Value messages are dropped because their number depends on how many frames a move takes;
        // what is left can be compared exactly.
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e != "value") out.push_back(e);
        return out;
    }
    void clear() {
        events.clear();
        values.clear();
    }
};

class Ruler : public ::testing::Test {
protected:
    kittest::KitPhone phone;
    audio::SoundRecorder sounds;
    // Held through a shared pointer that a test can reset, which is how the delegate disappears
    // while the ruler lives on.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // A ruler of that type on the screen, its top at kTop, with the recorder as delegate.
    std::shared_ptr<TQSideScrollView> make(int type) {
        // The short run lets the ruler settle before the sounds are cleared, so clicks() counts
        // from the end of the setup. The recorder is not cleared here: tests that compare its
        // whole log straight away rely on the setup sending no values.
        auto ruler = TQSideScrollView::initWithType(type);
        setOrigin(*ruler, {0, kTop});
        phone.window().addSubview(ruler);
        ruler->setDelegate(recorder);
        phone.phone.runFor(0.05);
        sounds.clear();
        return ruler;
    }
    static std::string text(const TQSideScrollView& ruler) { return ruler.textViewLabel()->textLayer()->string(); }
    static float offset(const TQSideScrollView& ruler) { return ruler.scrollView()->contentOffset().x; }
    // Counts the plays since the last clear and checks on the way that each was the click file at
    // volume 0.01. Another sound fails the test but is still counted.
    int clicks() const {
        int n = 0;
        for (const auto& play : sounds.plays()) {
            EXPECT_EQ(play.fileName, "klick.caf");
            EXPECT_EQ(play.volume, 0.01f);
            ++n;
        }
        return n;
    }
};

// For type 1 the content is 180 steps of 10 points plus the 260 of the visible part, 2060, and 180
// / 5 + 1 gives 37 ticks. These rulers never enter a window, so the frames are checked as they
// stand after creation.
TEST_F(Ruler, EachTypeHasItsRangeTicksAndLengthSoTheWholeRangeIsReachable) {
    struct Case {
        int type, min, max, spacing, ticks;
        float contentWidth;
        const char* firstText;
        bool bar;
    };
    const Case cases[] = {
        {0, 0, 1, 70, 2, 330, "KÖN", false},      {1, 40, 220, 10, 37, 2060, "VIKT", false},
        {2, 50, 220, 10, 35, 1960, "LÄNGD", false}, {3, 18, 120, 10, 21, 1280, "ÅLDER", false},
        {4, 0, 100, 10, 21, 1260, "0.00", true},    {5, 0, 1000, 10, 201, 10260, "0.00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto ruler = TQSideScrollView::initWithType(c.type);
        EXPECT_EQ(ruler->type(), c.type);
        EXPECT_EQ(ruler->min(), c.min);
        EXPECT_EQ(ruler->max(), c.max);
        EXPECT_EQ(ruler->lineSpacing(), c.spacing);
        EXPECT_FALSE(ruler->switchOnTap());
        EXPECT_EQ(text(*ruler), c.firstText);
        EXPECT_EQ(ruler->redIndicatorView()->isHidden(), !c.bar);
        const auto& ticks = ruler->scrollView()->subviews();
        // Fatal on a mismatch, because front() and back() below need a tick to exist. The count
        // takes in all subviews of the scroll view, so any further child would break it.
        ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
        EXPECT_EQ(ruler->scrollView()->contentSize(), (gfx::Size{c.contentWidth, 76}));
        // The scrollable distance is exactly the range in steps.
        EXPECT_EQ(c.contentWidth - 260, static_cast<float>((c.max - c.min) * c.spacing));
        // The first tick under the marker at offset 0 (the maximum), one every 5 steps
        // (every step for sex).
        EXPECT_EQ(ticks.front()->frame(), Rect(129, 36, 2, 8));
        // The range need not divide by 5. Type 3 has 102 steps, so its 21st tick, at 129 + 50 * 20
        // = 1129, stands for 20, and the minimum of 18 has no tick.
        const float every = c.type == 0 ? 70 : 50;
        EXPECT_EQ(ticks.back()->frame().x(), 129 + every * static_cast<float>(c.ticks - 1));
        EXPECT_EQ(ticks.back()->backgroundColor(), tqMarkerColor());
    }
}

// The scroll view covers x 30 to 290, and its middle, 160, is where the 2-point marker is centred.
// A tick at 129 inside the scroll view is at 159 on the ruler, directly below the marker.
TEST_F(Ruler, LaysOutDisplayLineMarkerArrowsAndBarOnTheStandardControl) {
    auto ruler = make(4);
    EXPECT_EQ(ruler->frame(), Rect(0, kTop, 320, 76));
    EXPECT_FALSE(ruler->clipsToBounds());
    EXPECT_EQ(ruler->textViewLabel()->frame(), Rect(30, -28, 260, 64));
    EXPECT_EQ(ruler->textViewLabel()->textLayer()->fontSize(), 54.0f);
    EXPECT_EQ(ruler->baseLine()->frame(), Rect(30, 36, 260, 2));
    EXPECT_EQ(ruler->baseLine()->backgroundColor(), gfx::Color::white(1, 0.4f));
    EXPECT_EQ(ruler->selectionMarker()->frame(), Rect(159, 30, 2, 6));
    EXPECT_EQ(ruler->selectionMarker()->backgroundColor(), gfx::Color::whiteColor());
    EXPECT_EQ(ruler->leftArrowView()->frame().origin, (gfx::Point{30, 42}));
    EXPECT_EQ(ruler->rightArrowView()->frame().maxX(), 290);
    EXPECT_EQ(ruler->rightArrowView()->frame().y(), 42);
    EXPECT_GT(ruler->leftArrowView()->frame().width(), 0);
    // Without a peak the bar has width 0 at x 290, the right end of the base line, and it grows
    // leftwards from there.
    EXPECT_EQ(ruler->redIndicatorView()->frame(), Rect(290, 40, 0, 2));
    EXPECT_EQ(ruler->redIndicatorView()->backgroundColor(), tqRedColor());
    EXPECT_EQ(ruler->scrollView()->frame(), Rect(30, 0, 260, 76));
    EXPECT_EQ(ruler->subviews().back(), ruler->scrollView());
    EXPECT_FALSE(ruler->scrollView()->bounces());
}

TEST_F(Ruler, TheWidestTextsFitOnOneLineOfTheDisplay) {
    auto ruler = make(5);
    const auto& font = ruler->textViewLabel()->textLayer()->font();
    ASSERT_NE(font, nullptr);
    for (const char* shown : {"KVINNA", "LÄNGD", "ÅLDER", "KÖN", "220 kg", "220 cm", "120 år", "100 cl", "100,0 %"}) {
        SCOPED_TRACE(shown);
        // Word wrap makes a text that is too wide for the 260-point display show up as a second
        // line.
        gfx::TextStyle style{font->withSize(54), {260, 0}, 0, gfx::LineBreakMode::WordWrap};
        auto layout = gfx::TextLayout::makeUncached(shown, style);
        EXPECT_EQ(layout->lineCount(), 1);
        // A text with missing characters could still fit on one line, so the glyphs for letters
        // such as Å, Ä and Ö are checked separately.
        EXPECT_EQ(layout->unknownGlyphCount(), 0);
    }
}

// The offset is divided by the step and rounded, half a step counting as the next one: on type 1,
// 4.9 still shows 220 and 5 shows 219. Type 5 counts in tenths, so 9550 is step 955, and 1000 -
// 955 = 45 is reported as 4.5. Type 0 has steps of 70 points and reports the index itself, so it
// changes over at 35.
TEST_F(Ruler, TheOffsetGivesTheNearestStepItsTextAndTheDelegateItsValue) {
    struct Case {
        int type;
        float offset;
        const char* shown;
        float value;
    };
    const Case cases[] = {
        {1, 0, "220 kg", 220},     {1, 5, "219 kg", 219},     {1, 4.9f, "220 kg", 220},   {1, 1800, "40 kg", 40},
        {2, 1700, "50 cm", 50},    {3, 1020, "18 år", 18},    {3, 1000, "20 år", 20},     {4, 1000, "0 cl", 0},
        {4, 600, "40 cl", 40},     {5, 0, "100,0 %", 100},    {5, 10000, "0,0 %", 0},     {5, 9550, "4,5 %", 4.5f},
        {0, 0, "KVINNA", 0},       {0, 34.9f, "KVINNA", 0},   {0, 35, "MAN", 1},          {0, 70, "MAN", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.offset));
        auto ruler = make(c.type);
        // Starting 3 points away makes the next call a real move; a ruler already at offset 0
        // would report nothing for it. The clear in between leaves only the messages of the second
        // move.
        ruler->scrollView()->setContentOffset({c.offset + 3, 0});
        recorder->clear();
        ruler->scrollView()->setContentOffset({c.offset, 0});
        EXPECT_EQ(text(*ruler), c.shown);
        ASSERT_FALSE(recorder->values.empty());
        EXPECT_FLOAT_EQ(recorder->values.back(), c.value);
        // Takes this ruler off the screen before the next case puts another in the same place.
        ruler->removeFromSuperview();
    }
}

// Only the text is held within the range. For 230 on type 1 the offset becomes -100 and the
// delegate hears 230 while the display says 220; for 1010 on type 5 it hears 1010 / 10 = 101. A
// delegate must therefore cope with values outside min() and max().
TEST_F(Ruler, ValuesSetByCodeBeyondTheRangeShowTheNearestEndButReachTheDelegateUnchanged) {
    struct Case {
        int type, value;
        const char* shown;
        float reported;
    };
    const Case cases[] = {
        {1, 230, "220 kg", 230}, {1, 12, "40 kg", 12},    {3, 0, "18 år", 0},       {4, -5, "0 cl", -5},
        {5, 45, "4,5 %", 4.5f},  {5, 400, "40,0 %", 40},  {5, 1010, "100,0 %", 101}, {5, -10, "0,0 %", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.value));
        auto ruler = make(c.type);
        recorder->clear();
        ruler->setScrollStartValue(c.value);
        // The types in this table all have steps of 10 points; type 0, with its 70, is not among
        // them.
        EXPECT_EQ(offset(*ruler), static_cast<float>((ruler->max() - c.value) * 10));
        EXPECT_EQ(text(*ruler), c.shown);
        ASSERT_EQ(recorder->values.size(), 1u);
        EXPECT_FLOAT_EQ(recorder->values[0], c.reported);
        ruler->removeFromSuperview();
    }
}

TEST_F(Ruler, AStartValueMovesAtOnceWithOneClickAndOneReport) {
    auto ruler = make(1);
    ruler->setScrollStartValue(75);
    // (220 - 75) * 10 = 1450. The jump crosses 145 steps, yet it is a single change of offset and
    // gives one report and one click.
    EXPECT_EQ(offset(*ruler), 1450);
    EXPECT_EQ(text(*ruler), "75 kg");
    EXPECT_EQ(recorder->values, std::vector<float>{75});
    EXPECT_EQ(clicks(), 1);

    // The same value again: no move, so nothing at all.
    ruler->setScrollStartValue(75);
    EXPECT_EQ(recorder->values.size(), 1u);
    EXPECT_EQ(clicks(), 1);

    // A fresh ruler at index 0 (its maximum) does not click for it.
    auto other = make(1);
    recorder->clear();
    // The call reports its value although the index stays at 0; only the click is withheld.
    other->scrolledToIndex(0);
    EXPECT_EQ(text(*other), "220 kg");
    EXPECT_EQ(recorder->values, std::vector<float>{220});
    EXPECT_EQ(clicks(), 0);
}

// On type 0 the index is 1 minus the value passed in, and the delegate is sent the index. So 0
// moves to offset 70 and is reported as 1, and 1 moves to offset 0 and is reported as 0. A caller
// has to convert a reported value before passing it back in.
TEST_F(Ruler, TheSexRulerMovesByOneMinusIndex) {
    auto ruler = make(0);
    ruler->setScrollStartValue(0);
    EXPECT_EQ(offset(*ruler), 70);
    EXPECT_EQ(text(*ruler), "MAN");
    EXPECT_EQ(recorder->values, std::vector<float>{1});
    ruler->setScrollStartValue(1);
    EXPECT_EQ(offset(*ruler), 0);
    EXPECT_EQ(text(*ruler), "KVINNA");
    EXPECT_EQ(recorder->values, (std::vector<float>{1, 0}));
    EXPECT_EQ(clicks(), 2);
}

TEST_F(Ruler, AnAnimatedMoveReportsEveryFrameSilentlyAndUnmutesAtItsEnd) {
    auto ruler = make(1);
    ruler->setScrollStartValue(70);
    sounds.clear();
    recorder->clear();

    ruler->setScrollViewOffsetAnimatedAnimated(80, true);
    EXPECT_TRUE(ruler->muteTillEndScrollAnimation());
    // After 0.15 seconds the move is still under way; after 0.45 it has ended, and its end has
    // lifted the mute.
    phone.phone.runFor(0.15);
    EXPECT_TRUE(ruler->muteTillEndScrollAnimation());
    phone.phone.runFor(0.3);

    EXPECT_EQ(offset(*ruler), 1400);
    EXPECT_EQ(text(*ruler), "80 kg");
    // Several frames, the values climbing from 70 to exactly 80, without a click.
    ASSERT_GE(recorder->values.size(), 5u);
    // Neighbours may be equal, since two frames can fall within the same step.
    for (size_t i = 1; i < recorder->values.size(); ++i) EXPECT_GE(recorder->values[i], recorder->values[i - 1]);
    EXPECT_GT(recorder->values.front(), 69);
    EXPECT_EQ(recorder->values.back(), 80);
    EXPECT_EQ(recorder->others(), std::vector<std::string>{"endAnimation"});
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(ruler->muteTillEndScrollAnimation());

    // Unmuted again: the next step clicks.
    ruler->setScrollStartValue(81);
    EXPECT_EQ(clicks(), 1);

    // A move without animation leaves the flag as the owner set it.
    ruler->setMuteTillEndScrollAnimation(true);
    ruler->setScrollViewOffsetAnimatedAnimated(90, false);
    EXPECT_EQ(text(*ruler), "90 kg");
    EXPECT_TRUE(ruler->muteTillEndScrollAnimation());
    // Still the one click from the move to 81: the flag set by hand silences this jump, and no
    // animation ends that would lift it.
    EXPECT_EQ(clicks(), 1);
}

// The halves meet at x 160, the middle of the 320-point ruler. A tap on the right raises the value
// by one, which takes 10 off the offset, as from 1800 to 1790; a tap on the left lowers it. A tap
// that would leave the range is dropped whole, so not even the tap message is sent.
TEST_F(Ruler, ATapStepsTowardsItsSideWithOneClickUnlessThatLeavesTheRange) {
    auto ruler = make(1);
    ruler->setScrollStartValue(40);
    sounds.clear();
    recorder->clear();

    // On the left half at the minimum: nothing at all.
    phone.phone.tap(60, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(offset(*ruler), 1800);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(clicks(), 0);

    // On the right half: up to 41, the move itself silent, one click for the tap.
    phone.phone.tap(260, kMiddleY);
    // Checked before more time runs: the tap message and the click come with the touch, and the
    // end of the animation follows later.
    EXPECT_EQ(recorder->others(), std::vector<std::string>{"tap"});
    EXPECT_EQ(clicks(), 1);
    phone.phone.runFor(0.5);
    EXPECT_EQ(offset(*ruler), 1790);
    EXPECT_EQ(text(*ruler), "41 kg");
    EXPECT_EQ(recorder->values.back(), 41);
    EXPECT_EQ(recorder->others(), (std::vector<std::string>{"tap", "endAnimation"}));
    EXPECT_EQ(clicks(), 1);

    // Exactly at the middle counts as the left half: back to 40.
    phone.phone.tap(160, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(text(*ruler), "40 kg");
    EXPECT_EQ(clicks(), 2);

    // At the maximum the right half does nothing.
    ruler->setScrollStartValue(220);
    sounds.clear();
    recorder->clear();
    phone.phone.tap(300, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(text(*ruler), "220 kg");
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(Ruler, ASexRulerThatSwitchesOnTapTogglesFromItsPositionNotItsText) {
    auto ruler = make(0);
    ruler->setSwitchOnTap(true);
    // "MAN" shown on an unmoved ruler (index 0).
    ruler->scrolledToIndex(1);
    // The direct call changed the text but left the offset at 0, so text and position now
    // disagree, and the next tap shows which of them counts.
    EXPECT_EQ(text(*ruler), "MAN");
    sounds.clear();
    recorder->clear();

    // Anywhere: the first tap goes to index 1, so "MAN" stays.
    phone.phone.tap(20, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(offset(*ruler), 70);
    EXPECT_EQ(text(*ruler), "MAN");
    EXPECT_EQ(recorder->values.back(), 1);
    // The same side again toggles back.
    phone.phone.tap(20, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(offset(*ruler), 0);
    EXPECT_EQ(text(*ruler), "KVINNA");
    EXPECT_EQ(recorder->values.back(), 0);
    EXPECT_EQ(recorder->others(), (std::vector<std::string>{"tap", "endAnimation", "tap", "endAnimation"}));
    // One click for each tap, including the first, which left the text as it was.
    EXPECT_EQ(clicks(), 2);
}

// With switching off, the half decides. Offset 0 stands for value 1, so a tap on the right would
// ask for 2 and is dropped, while one on the left asks for 0, which is offset 70 and "MAN".
TEST_F(Ruler, ASexRulerWithoutSwitchingStepsByItsHalves) {
    auto ruler = make(0);
    // At "KVINNA" (value 1, the maximum) the right half is beyond the range.
    phone.phone.tap(300, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(offset(*ruler), 0);
    EXPECT_EQ(clicks(), 0);
    // x 20 is left of the scroll view, which begins at 30, so the ruler's margins take taps too.
    phone.phone.tap(20, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(text(*ruler), "MAN");
    EXPECT_EQ(clicks(), 1);
}

TEST_F(Ruler, DraggingRightwardsRaisesTheValueClickingAtEachStepAndReportingTheEnd) {
    auto ruler = make(1);
    ruler->setScrollStartValue(70);
    // Set by hand to show that a drag lifts the mute. The click count below only fits if the flag
    // is gone before the first step is passed.
    ruler->setMuteTillEndScrollAnimation(true);
    sounds.clear();
    recorder->clear();

    // Resting before lifting, so that it does not coast: 50 points are five steps.
    phone.phone.touchDown(100, kMiddleY);
    // Ten moves of 5 points, a sixtieth of a second apart, so the touch arrives as a gradual drag
    // and not as one jump.
    for (int x = 105; x <= 150; x += 5) {
        phone.phone.runFor(1.0 / 60);
        phone.phone.touchMove(static_cast<float>(x), kMiddleY);
    }
    phone.phone.runFor(0.3);
    phone.phone.touchUp(150, kMiddleY);
    phone.phone.runFor(0.1);
    EXPECT_FALSE(ruler->muteTillEndScrollAnimation());
    EXPECT_EQ(recorder->others(), std::vector<std::string>{"endDragging"});
    const int reached = static_cast<int>(recorder->values.back());
    // The full 50 points would give 75. Up to two steps may be lost at the start of the drag, so
    // 73 passes as well, and three clicks then go with it.
    EXPECT_GE(reached, 73);
    EXPECT_LE(reached, 75);
    EXPECT_EQ(text(*ruler), std::to_string(reached) + " kg");
    // A click per step passed (the first 10 points or so only pick up the finger).
    EXPECT_EQ(clicks(), reached - 70);

    // A flick coasts on and says when it stops.
    recorder->clear();
    phone.phone.drag({200, kMiddleY}, {100, kMiddleY}, 0.1);
    phone.phone.runFor(3);
    EXPECT_EQ(recorder->others(), (std::vector<std::string>{"endDragging+coast", "endDecelerating"}));
    // The finger travels 100 points, ten steps at most, so a value more than ten below the start
    // must come from coasting.
    EXPECT_LT(recorder->values.back(), static_cast<float>(reached - 10));
}

TEST_F(Ruler, ThePeakTurnsNumberAndMarkerRedAboveTheLimitAndGrowsTheBar) {
    struct Case {
        float perMille;
        bool red;
        float bar;
    };
    // The width is the peak times 130 / 0.6, capped at the 260 points of the base line: 0.59 gives
    // about 127.8, 0.6 gives half the line, and 1.5 would give 325 but is cut to 260. The limit of
    // 0.6 itself already counts as red.
    const Case cases[] = {{0.0f, false, 0}, {0.59f, false, 0.59f * 130.0 / 0.6}, {0.6f, true, 130},
                          {1.2f, true, 260}, {1.5f, true, 260}};
    auto ruler = make(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perMille);
        ruler->setIndicatorValue(c.perMille);
        const gfx::Color expected = c.red ? tqRedColor() : gfx::Color::whiteColor();
        EXPECT_EQ(ruler->textViewLabel()->textLayer()->foregroundColor(), expected);
        EXPECT_EQ(ruler->selectionMarker()->backgroundColor(), expected);
        EXPECT_FLOAT_EQ(ruler->redIndicatorView()->frame().width(), c.bar);
        // The right edge stays at 290, so x has to move whenever the width changes.
        EXPECT_FLOAT_EQ(ruler->redIndicatorView()->frame().maxX(), 290);
        EXPECT_FALSE(ruler->redIndicatorView()->isHidden());
    }
    // The screen shows it: the bar red on the base line, the marker red above it.
    const gfx::Color bar = phone.phone.pixel(200, kTop + 41);
    // These pixels depend on the last case of the table, 1.5, which leaves the bar across the
    // whole line and the marker red. A table ending on a low peak would fail here.
    EXPECT_GT(bar.redComponent(), 0.9f);
    EXPECT_LT(bar.greenComponent(), 0.4f);
    const gfx::Color marker = phone.phone.pixel(160, kTop + 33);
    EXPECT_GT(marker.redComponent(), 0.9f);
    EXPECT_LT(marker.greenComponent(), 0.4f);

    // A profile ruler keeps its bar hidden.
    auto weight = make(1);
    // The marker turns red on type 1 as well; only the bar is withheld.
    weight->setIndicatorValue(0.9f);
    EXPECT_TRUE(weight->redIndicatorView()->isHidden());
    EXPECT_EQ(weight->selectionMarker()->backgroundColor(), tqRedColor());
}

TEST_F(Ruler, APeakBelowZeroOrNotANumberEmptiesTheBar) {
    // A negative peak would scale to a negative width, and NaN fails every ordered comparison, so
    // a plain upper cap would catch neither. Both have to end as width 0 and white.
    auto ruler = make(4);
    // Each after a peak that drew a bar, so the bar has something to lose.
    const float cases[] = {-0.1f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity()};
    for (float peak : cases) {
        SCOPED_TRACE(peak);
        ruler->setIndicatorValue(0.9f);
        // 0.9 * 130 / 0.6 = 195, so this bar spans x 95 to 290.
        ASSERT_EQ(ruler->redIndicatorView()->frame().width(), 195);
        ruler->setIndicatorValue(peak);
        EXPECT_EQ(ruler->redIndicatorView()->frame(), Rect(290, 40, 0, 2));
        EXPECT_EQ(ruler->textViewLabel()->textLayer()->foregroundColor(), gfx::Color::whiteColor());
        EXPECT_EQ(ruler->selectionMarker()->backgroundColor(), gfx::Color::whiteColor());
        // Nothing red on the base line, near its right end or at its left.
        for (float x : {285.0f, 275.0f, 40.0f}) {
            // 285 and 275 lay under the bar just drawn and 40 outside it, so a bar left standing
            // and one stretched over the line are both noticed. Red is compared with green because
            // white and grey have the two alike.
            const gfx::Color line = phone.phone.pixel(x, kTop + 41);
            EXPECT_LT(line.redComponent() - line.greenComponent(), 0.1f) << x;
        }
    }
}

TEST_F(Ruler, ReadOnlyFadesTheRulerToHalfAndHidesArrowsAndBarWithin04Seconds) {
    auto ruler = make(4);
    ruler->setEditable(false);
    phone.phone.runFor(0.2);
    // Reads the presentation layer, because the test needs the opacity partway through the fade.
    auto shown = [](const ui::View* v) { return v->layer()->presentation().opacity; };
    EXPECT_GT(shown(ruler->scrollView().get()), 0.5f);
    EXPECT_LT(shown(ruler->scrollView().get()), 1.0f);
    phone.phone.runFor(0.25);
    // The casts give the braced list a single pointer type, without which the loop could not
    // deduce its element type.
    for (const ui::View* v : {static_cast<ui::View*>(ruler->scrollView().get()), ruler->baseLine(),
                              ruler->selectionMarker()})
        EXPECT_EQ(shown(v), 0.5f);
    for (const ui::View* v : {static_cast<ui::View*>(ruler->leftArrowView().get()),
                              static_cast<ui::View*>(ruler->rightArrowView().get()), ruler->redIndicatorView()})
        EXPECT_EQ(shown(v), 0.0f);
    // The number is left out of the fade, so the value stays fully visible on a read-only ruler.
    EXPECT_EQ(shown(ruler->textViewLabel().get()), 1.0f);

    // It still takes taps.
    ruler->setScrollStartValue(40);
    phone.phone.tap(260, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(text(*ruler), "41 cl");

    ruler->setEditable(true);
    phone.phone.runFor(0.45);
    for (const ui::View* v : {static_cast<ui::View*>(ruler->scrollView().get()), ruler->baseLine(),
                              ruler->selectionMarker(), static_cast<ui::View*>(ruler->leftArrowView().get()),
                              static_cast<ui::View*>(ruler->rightArrowView().get()), ruler->redIndicatorView()})
        EXPECT_EQ(shown(v), 1.0f);
}

TEST_F(Ruler, AGoneDelegateHearsNothingAndTheRulerGoesOn) {
    auto ruler = make(2);
    // The ruler must not keep the recorder alive: once this pointer is gone, delegate() gives
    // null. The jump, the tap and the end of the animation would each have sent it a message.
    recorder.reset();
    ruler->setScrollStartValue(180);
    phone.phone.tap(260, kMiddleY);
    phone.phone.runFor(0.5);
    EXPECT_EQ(text(*ruler), "181 cm");
    EXPECT_EQ(ruler->delegate(), nullptr);
}

}  // namespace
