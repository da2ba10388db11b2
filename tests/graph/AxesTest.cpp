/*
 * Checks the two graph axes by building them directly and reading the frames, colours and texts of
 * their subviews. The vertical axis is examined before and after layout. The horizontal axis is
 * mostly examined through marksOf(), which picks the labels out of the subviews, so that limits
 * and exclusions can be compared as lists of marks. One point on the horizontal axis is one
 * minute, which puts the hours 60 points apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/XaxisView.h"
#include "graph/YaxisView.h"
#include "kit/UIColorTQ.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Label.h"
#include "tests/graph/GraphFixture.h"

namespace {

using graphtest::localDate;

TEST(YaxisView, TicksStandAtEveryTenthButTheLimitWhichCarriesTheRedLabel) {
    auto axis = std::make_shared<YaxisView>(gfx::Rect(20, 25, 10, 190));
    // The height of 190 divided by 8 is 23.75, the distance from one tenth to the next.
    EXPECT_FLOAT_EQ(axis->heightOffset(), 23.75f);
    EXPECT_EQ(axis->backgroundColor(), gfx::Color::clear());

    const auto& parts = axis->subviews();
    ASSERT_EQ(parts.size(), 9u);  // backing, line, six ticks, label
    EXPECT_EQ(parts[0]->frame(), gfx::Rect(-22, 0, 21, 200));
    EXPECT_EQ(parts[0]->backgroundColor(), gfx::Color::black());
    EXPECT_EQ(parts[1]->frame(), gfx::Rect(4, 0, 2, 196));
    EXPECT_EQ(parts[1]->backgroundColor(), tqMarkerColor());

    std::vector<float> tickCentres;
    for (auto& part : parts) {
        // Ticks are recognised by their size; the axis line is 2 wide and 196 high and so does not
        // match.
        if (part->frame().size == gfx::Size{10, 2}) {
            EXPECT_EQ(part->frame().x(), 0.0f);
            EXPECT_EQ(part->backgroundColor(), tqMarkerColor());
            tickCentres.push_back(part->center().y);
        }
    }
    // The centres are 1, 3, 4, 5, 6 and 7 times 23.75. The gap at 47.5 is the 0.6 level, and six
    // tenths further down, at 190, the scale reaches 0 at the bottom edge.
    EXPECT_EQ(tickCentres, (std::vector<float>{23.75f, 71.25f, 95.0f, 118.75f, 142.5f, 166.25f}));

    auto label = axis->label();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "0.60‰");
    EXPECT_EQ(label->textColor(), tqRedColor());
    EXPECT_EQ(label->frame().x(), 10.0f);
    EXPECT_FLOAT_EQ(label->frame().maxY(), 21.75f);  // before layout: just above the first tick
    // The label takes its final place only in layout, where its lower edge moves from 21.75 to
    // 47.5 + 6 = 53.5.
    axis->layoutIfNeeded();
    EXPECT_FLOAT_EQ(label->frame().maxY(), 53.5f);  // 6 points below the 0.6 level
    EXPECT_EQ(label->frame().size, (gfx::Size{100, 26}));
}

struct Mark {
    float x;
    std::string text;
};

// The line and the ticks are not labels and drop out at the cast. Marks come in subview order,
// which the tests expect to run from left to right.
std::vector<Mark> marksOf(const XaxisView& axis) {
    std::vector<Mark> marks;
    for (auto& part : axis.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(part)) marks.push_back({label->center().x, label->text()});
    return marks;
}

TEST(XaxisView, MarksEveryFullHourAfterTheStartBelowAFarReachingLine) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 25);
    // The start is 25 seconds past the hour. The mark at 60 stands for the time one hour later,
    // 21:00:25, and its text leaves out the seconds.
    XaxisView axis(gfx::Rect(0, 185, 6000, 10), start, true, 0);

    auto* line = axis.viewWithTag(XaxisView::kLineTag);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frame(), gfx::Rect(-100, 5, 7000, 2));
    EXPECT_EQ(line->backgroundColor(), tqMarkerColor());

    auto marks = marksOf(axis);
    // The last mark is at 99 * 60 = 5940; the hour at 6000 gets none.
    ASSERT_EQ(marks.size(), 99u);
    EXPECT_EQ(marks.front().x, 60.0f);
    EXPECT_EQ(marks.front().text, "21:00");
    EXPECT_EQ(marks[3].text, "00:00");
    EXPECT_EQ(marks.back().x, 5940.0f);
    fnd::DateFormatter hhmm;
    hhmm.setDateFormat("HH:mm");
    EXPECT_EQ(marks.back().text, hhmm.stringFromDate(start + 99 * 3600.0));

    // The first hour: its tick just under the line's top, its label below the tick.
    ASSERT_EQ(axis.subviews().size(), 1u + 2 * 99);
    EXPECT_EQ(axis.subviews()[1]->frame(), gfx::Rect(59, 1, 2, 10));
    EXPECT_EQ(axis.subviews()[1]->backgroundColor(), tqMarkerColor());
    auto label = std::dynamic_pointer_cast<ui::Label>(axis.subviews()[2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), gfx::Rect(30, 13, 60, 26));
    EXPECT_EQ(label->textAlignment(), gfx::TextAlignment::Center);
    EXPECT_EQ(label->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(label->textColor(), gfx::Color::darkGray());
}

TEST(XaxisView, LeavesOutEveryMarkUpToAndAtTheLimit) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 25);
    struct Case {
        int limit;
        size_t marks;
        float firstX;
    };
    for (Case c : {Case{199, 96, 240}, Case{200, 96, 240}, Case{180, 96, 240}, Case{179, 97, 180},
                   Case{5939, 1, 5940}, Case{5940, 0, 0}, Case{20000, 0, 0}}) {
        SCOPED_TRACE(c.limit);
        // The axis is only 480 wide, yet its marks run on to 5940, so the width does not cut them
        // off. With limit 179 the mark at 180 stays and 97 are left; with 180 it goes and 96 are
        // left.
        XaxisView axis(gfx::Rect(0, 0, 480, 10), start, false, c.limit);
        auto marks = marksOf(axis);
        ASSERT_EQ(marks.size(), c.marks);
        if (!marks.empty()) {
            EXPECT_EQ(marks.front().x, c.firstX);
        } else {
            EXPECT_EQ(axis.subviews().size(), 1u);  // the line alone
        }
    }
}

TEST(XaxisView, LeavesOutMarksPastAnEndAndWhereALabelWouldOverlapSomethingElse) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 25);
    struct Case {
        const char* what;
        XaxisView::Exclusions exclusions;
        std::vector<float> xs;
    };
    // Touching is not overlapping. In the last case the second box reaches down to 14 and the
    // label at 240 begins at 13, so one point of overlap removes that mark. The label at 300
    // begins at x 270, exactly where the box ends, and stays.
    const std::vector<Case> cases{
        {"an end on a mark keeps that mark", {300, {}}, {60, 120, 180, 240, 300}},
        {"an end between marks", {299, {}}, {60, 120, 180, 240}},
        // The label of the mark at 120 spans 90 to 150 and 13 to 39; its neighbours abut it.
        {"a box just below a label", {300, {gfx::Rect(100, 39, 20, 20)}}, {60, 120, 180, 240, 300}},
        {"a box overlapping one label", {300, {gfx::Rect(100, 20, 20, 10)}}, {60, 180, 240, 300}},
        {"a box across two labels", {300, {gfx::Rect(140, 20, 20, 10)}}, {60, 240, 300}},
        {"two boxes", {300, {gfx::Rect(55, 30, 10, 10), gfx::Rect(260, 0, 10, 14)}}, {120, 180, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XaxisView axis(gfx::Rect(0, 0, 480, 10), start, false, 0, c.exclusions);
        std::vector<float> xs;
        for (const Mark& m : marksOf(axis)) xs.push_back(m.x);
        EXPECT_EQ(xs, c.xs);
        // A mark left out takes its tick with it.
        EXPECT_EQ(axis.subviews().size(), 1 + 2 * c.xs.size());
    }
    // The marker limit still holds with exclusions.
    XaxisView limited(gfx::Rect(0, 0, 480, 10), start, false, 130, {300, {}});
    // The limit of 130 removes 60 and 120 and the end at 300 cuts off the rest, which leaves 180,
    // 240 and 300.
    ASSERT_EQ(marksOf(limited).size(), 3u);
    EXPECT_EQ(marksOf(limited).front().x, 180.0f);
}


TEST(XaxisView, AnAxisGivenAnotherWidthIsTheAxisMadeWithIt) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 25);
    // One widening, one narrowing by 4 points and one by more than half, so the existing parts
    // have to be refitted in both directions.
    for (auto [from, to] : {std::pair{480.0f, 1985.0f}, std::pair{1989.0f, 1985.0f}, std::pair{1200.0f, 480.0f}}) {
        SCOPED_TRACE(to);
        XaxisView widened(gfx::Rect(0, 185, from, 10), start, false, 200, {1700, {}});
        widened.setAxisWidth(to);
        XaxisView made(gfx::Rect(0, 185, to, 10), start, false, 200, {1700, {}});
        EXPECT_EQ(widened.frame(), made.frame());
        // Fatal on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(widened.subviews().size(), made.subviews().size());
        for (size_t i = 0; i < made.subviews().size(); ++i) {
            EXPECT_EQ(widened.subviews()[i]->frame(), made.subviews()[i]->frame()) << i;
            auto a = std::dynamic_pointer_cast<ui::Label>(widened.subviews()[i]);
            auto b = std::dynamic_pointer_cast<ui::Label>(made.subviews()[i]);
            if (a && b) {
                EXPECT_EQ(a->text(), b->text());
            }
        }
    }
}

}  // namespace
