#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graph/GraphView.h"
#include "graph/XaxisView.h"
#include "kit/UIColorTQ.h"
#include "kit/Utilities.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/graph/GraphFixture.h"

namespace {

using graphtest::isRed;
using graphtest::isWhite;
using graphtest::localDate;
using modeltest::bits;
using modeltest::kHour;

constexpr float kGraphHeight = 190.0f;

class GraphViewTest : public graphtest::GraphTest {
protected:
    // A curve of a past period, as the history graph makes one.
    std::shared_ptr<GraphView> historyGraph(const std::shared_ptr<User>& user, int leftPadding) {
        auto graph = std::make_shared<GraphView>(gfx::Rect(0, 100, 320, kGraphHeight));
        graph->setDrawAchievementLine(false);
        graph->setUser(user);
        graph->setIsInHistoryMode(true);
        graph->setLeftPadding(leftPadding);
        graph->redrawGraph();
        return graph;
    }
    // The live curve of the active period.
    std::shared_ptr<GraphView> liveGraph(int leftPadding) {
        auto graph = std::make_shared<GraphView>(gfx::Rect(0, 100, 320, kGraphHeight));
        graph->setDrawAchievementLine(false);
        graph->setLeftPadding(leftPadding);
        graph->redrawGraph();
        return graph;
    }
    // Shows the graph with the sample at index `first` at the window's left edge.
    void showFrom(const std::shared_ptr<GraphView>& graph, int first) {
        gfx::Rect f = graph->frame();
        graph->setFrame(gfx::Rect(static_cast<float>(-(graph->leftPadding() + first)), f.y(), f.width(), f.height()));
        window->addSubview(graph);
        host->runFor(0.05);
        picture = &host->render();
    }
    // The pixel at a point of the graph in the picture taken by showFrom.
    gfx::Color pixelAt(const GraphView& graph, float x, float y) {
        auto f = graph.frame();
        return picture->pixel(f.x() + x, f.y() + y);
    }
    const host::ScreenImage* picture = nullptr;
    enum class Ink { None, White, Red };
    // What the screen shows within 3 points above or below a point of the graph.
    Ink inkNear(const GraphView& graph, float x, float y) {
        std::vector<gfx::Color> column;
        for (int dy = -3; dy <= 3; ++dy) column.push_back(pixelAt(graph, x, y + static_cast<float>(dy)));
        for (auto& c : column) {
            if (isWhite(c)) return Ink::White;
        }
        for (auto& c : column) {
            if (isRed(c)) return Ink::Red;
        }
        return Ink::None;
    }
    // What the curve shows at sample i.
    Ink curveAt(const GraphView& graph, size_t i) {
        float x = static_cast<float>(graph.leftPadding() + static_cast<int>(i)) + 0.5f;
        return inkNear(graph, x, graph.calculateYCoordinateForAlcocholAmount(graph.drinkCoordinates()[i]));
    }
    static float perMille(const std::shared_ptr<User>& user, const std::vector<std::shared_ptr<Drink>>& drinks,
                          fnd::Date date) {
        BACCalculator calculator;
        calculator.setUser(user);
        calculator.setDrinks(drinks);
        return calculator.alcholInBodyAtDate(date);
    }
};

TEST_F(GraphViewTest, TheHeightAtCreationFixesTheScaleAndTheRedLimitLine) {
    GraphView graph(gfx::Rect(15, 25, 480, kGraphHeight));
    EXPECT_EQ(bits(graph.salaryToPixelConversionConstant()), bits(static_cast<float>(0.8 / 190.0)));
    EXPECT_FLOAT_EQ(graph.limitValue(), 47.5f);
    EXPECT_FLOAT_EQ(graph.calculateYCoordinateForAlcocholAmount(0.0f), 190.0f);
    EXPECT_NEAR(graph.calculateYCoordinateForAlcocholAmount(0.6f), 47.5f, 1e-4);
    EXPECT_NEAR(graph.calculateYCoordinateForAlcocholAmount(0.8f), 0.0f, 1e-4);
    EXPECT_GT(graph.calculateYCoordinateForAlcocholAmount(-0.1f), 190.0f);

    EXPECT_EQ(graph.redMarkerLine()->frame(), gfx::Rect(0, 46.5f, 20000, 2));
    EXPECT_EQ(graph.redMarkerLine()->backgroundColor(), tqRedColor());
    EXPECT_EQ(graph.positionMarkerView()->frame(), gfx::Rect(0, 0, 80, 190));
    EXPECT_TRUE(graph.positionMarkerView()->isHidden());
    EXPECT_EQ(graph.achievementMarker()->frame(), gfx::Rect(20, 0, 480, 2));
    EXPECT_TRUE(graph.achievementMarker()->isHidden());
    EXPECT_EQ(graph.graphWidth(), 0);
    EXPECT_EQ(graph.thickness(), 2.0f);
    EXPECT_EQ(graph.lineOffset(), 1);
    EXPECT_TRUE(graph.drawAchievementLine());
}

TEST_F(GraphViewTest, OneSamplePerMinuteFromTheFirstDrinkUntilTheFirstNegativeOne) {
    auto man = makeMan();
    const fnd::Date first = localDate(2027, 1, 1, 21, 37, 25);
    addDrink(man, first);
    rebuild(man);
    auto graph = historyGraph(man, 97);

    const auto& samples = graph->drinkCoordinates();
    ASSERT_GT(samples.size(), 100u);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_NEAR(samples[10], 0.1377f, 5e-5);
    EXPECT_NEAR(samples[30], 0.1868f, 5e-5);
    EXPECT_NEAR(samples[60], 0.1287f, 5e-5);
    EXPECT_LT(samples.back(), 0.0f);
    auto drinks = man->drinksSortedByDate();
    for (size_t k = 1; k < samples.size(); ++k) {
        ASSERT_EQ(bits(samples[k]), bits(perMille(man, drinks, first + static_cast<double>(k) * 60.0))) << k;
        if (k + 1 < samples.size()) {
            ASSERT_GE(samples[k], 0.0f) << k;
        }
    }
    // The alcohol is gone 6540 s after the drink.
    EXPECT_NEAR(static_cast<double>(samples.size()), 110.0, 1.0);

    EXPECT_EQ(graph->graphWidth(), static_cast<int>(samples.size()) + 2 * 97);
    EXPECT_EQ(graph->frame(), gfx::Rect(0, 100, 480, kGraphHeight));  // never narrower than 480
    EXPECT_EQ(graph->pixelForDate(first), 97);
    EXPECT_EQ(graph->pixelForDate(first + 59.0), 97);
    EXPECT_EQ(graph->pixelForDate(first + 90 * 60.0), 187);
    EXPECT_EQ(graph->calculateLeftOffset(), 97);

    // The time axis starts at the full hour before the first drink, seconds kept: its
    // first mark, at x 60, is 21:00 and it runs along the bottom edge.
    showFrom(graph, -97);
    auto axis = graph->xAxisView();
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->frame(), gfx::Rect(0, 185, 480, 10));
    std::shared_ptr<ui::Label> firstMark;
    for (auto& part : axis->subviews()) {
        if ((firstMark = std::dynamic_pointer_cast<ui::Label>(part))) break;
    }
    ASSERT_TRUE(firstMark);
    EXPECT_EQ(firstMark->text(), "21:00");
    EXPECT_EQ(firstMark->center().x, 60.0f);
}

TEST_F(GraphViewTest, ALongCurveWidensTheViewAndEachSessionRunsOnFromItsOwnMinute) {
    auto man = makeMan();
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 0);
    addDrink(man, start, 50.0f, 0.4f, 0);  // a strong first session
    addDrink(man, start + 20 * kHour);      // a small one, hours after the first ended
    rebuild(man);
    ASSERT_EQ(man->sessions().size(), 2u);
    auto graph = historyGraph(man, 60);

    const auto& s = graph->drinkCoordinates();
    ASSERT_GT(s.size(), 1200u);
    // The first run ends with a single negative sample; zeros follow up to the second
    // session's first drink at minute 1200, then the second run rises from there.
    size_t firstEnd = 0;
    while (s[firstEnd] >= 0.0f) ++firstEnd;
    ASSERT_LT(firstEnd, 1200u);
    for (size_t k = firstEnd + 1; k <= 1200; ++k) ASSERT_EQ(s[k], 0.0f) << k;
    EXPECT_GT(s[1201], 0.0f);
    EXPECT_LT(s.back(), 0.0f);
    const auto second = man->sessionsSortedByDate()[1]->drinksSortedByDate();
    EXPECT_EQ(bits(s[1230]), bits(perMille(man, second, start + 1230 * 60.0)));

    EXPECT_EQ(graph->graphWidth(), static_cast<int>(s.size()) + 120);
    EXPECT_EQ(graph->frame().width(), static_cast<float>(graph->graphWidth()));
    EXPECT_EQ(graph->drinksData().size(), 2u);
}

TEST_F(GraphViewTest, APeriodWithoutDrinksGivesAnEmptyAreaWithTheAxisFromTheHourBeforeNow) {
    test::clock().set(localDate(2027, 1, 1, 13, 20, 0));
    makeMan(fnd::Date::now());
    auto graph = liveGraph(0);
    EXPECT_TRUE(graph->drinkCoordinates().empty());
    EXPECT_EQ(graph->graphWidth(), 0);
    EXPECT_EQ(graph->frame().width(), 480.0f);

    graph->startRedrawingGraphView();
    showFrom(graph, 0);
    EXPECT_TRUE(graph->positionMarkerView()->isHidden());  // nothing gathered: no marker
    auto axis = graph->xAxisView();
    ASSERT_TRUE(axis);
    std::vector<std::string> texts;
    for (auto& part : axis->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(part)) texts.push_back(label->text());
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "13:00");  // the axis starts at 12:00
}

// The man goes above 0.6 per mille for an hour or more with three strong drinks.
class CurveColours : public GraphViewTest {
protected:
    void SetUp() override {
        GraphViewTest::SetUp();
        man = makeMan();
        start = localDate(2027, 1, 1, 20, 0, 0);
        for (int i = 0; i < 3; ++i) addDrink(man, start + i * 60.0, 5.0f, 0.4f, 0);
        rebuild(man);
    }
    std::shared_ptr<User> man;
    fnd::Date start;
};

TEST_F(CurveColours, WhiteBelowTheLimitRedAboveAndWhiteAgainOnTheWayDown) {
    auto graph = historyGraph(man, 60);
    const auto& s = graph->drinkCoordinates();
    size_t up = 1;
    while (s[up] < 0.6f) ++up;
    size_t down = up;
    while (s[down] >= 0.6f) ++down;
    ASSERT_GT(down - up, 40u);

    showFrom(graph, -20);
    EXPECT_EQ(curveAt(*graph, up / 2), Ink::White);
    EXPECT_EQ(curveAt(*graph, up + 20), Ink::Red);
    EXPECT_EQ(curveAt(*graph, down - 10), Ink::Red);
    graph->removeFromSuperview();
    showFrom(graph, static_cast<int>(down) - 100);
    EXPECT_EQ(curveAt(*graph, down - 10), Ink::Red);
    EXPECT_EQ(curveAt(*graph, down + 20), Ink::White);
    EXPECT_EQ(curveAt(*graph, down + 150), Ink::White);
    // The fixed limit line runs across the whole view, curve or not.
    EXPECT_TRUE(isRed(pixelAt(*graph, static_cast<float>(graph->leftPadding()) + down + 150.5f, 47.5f)));
}

TEST_F(CurveColours, TheLiveCurveIsDashedAfterThePresentAndThePastOneIsSolid) {
    test::clock().set(start + 2 * kHour);
    auto live = liveGraph(60);
    auto past = historyGraph(man, 60);
    ASSERT_EQ(live->drinkCoordinates(), past->drinkCoordinates());
    const size_t now = 120;
    const size_t end = live->drinkCoordinates().size();
    ASSERT_GT(end, now + 200);

    auto gaps = [&](const std::shared_ptr<GraphView>& graph, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from; i < to; ++i) n += curveAt(*graph, i) == Ink::None ? 1 : 0;
        return n;
    };
    showFrom(live, static_cast<int>(now) - 100);
    EXPECT_EQ(gaps(live, now - 90, now), 0);
    EXPECT_GT(gaps(live, now + 10, now + 190), 40);  // 4 on, 4 off
    live->removeFromSuperview();
    showFrom(past, static_cast<int>(now) - 100);
    EXPECT_EQ(gaps(past, now + 10, now + 190), 0);
}

TEST_F(GraphViewTest, ADrinkTakenAtZeroPointFiveNineFiveOrMoreGetsARedDot) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 0);
    // Drinks taken as the level rises through 0.59 and 0.597, under the curve's own red
    // limit and on either side of the dots' threshold.
    for (auto [level, red] : {std::pair{0.59, false}, std::pair{0.597, true}}) {
        SCOPED_TRACE(level);
        auto man = makeMan();
        auto first = addDrink(man, start, 16.0f, 0.4f, 0);
        fnd::Date at = start;
        while (perMille(man, {first}, at) < level) at = at + 1.0;
        const float reached = perMille(man, {first}, at);
        ASSERT_LT(reached, 0.6f);
        addDrink(man, at, 2.0f, 0.05f);
        rebuild(man);
        ASSERT_EQ(man->sessions().size(), 1u);

        auto graph = historyGraph(man, 60);
        const int x = graph->pixelForDate(at);
        showFrom(graph, x - 60 - 100);
        // Inside the dot, right of and below where the steep curve passes through it.
        const float y = graph->calculateYCoordinateForAlcocholAmount(reached);
        const gfx::Color dot = pixelAt(*graph, static_cast<float>(x) + 2.5f, y + 3.5f);
        EXPECT_TRUE(red ? isRed(dot) : isWhite(dot));
        graph->removeFromSuperview();
    }
}

TEST_F(GraphViewTest, TheNowMarkerShowsTheCurrentLevelEveryFiveSecondsWhileItRuns) {
    auto man = makeMan();
    const fnd::Date drink = localDate(2027, 1, 1, 21, 37, 25);
    addDrink(man, drink);
    rebuild(man);
    test::clock().set(drink + 30 * 60.0);
    auto graph = liveGraph(97);
    showFrom(graph, -97);

    graph->startRedrawingGraphView();
    auto& marker = *graph->positionMarkerView();
    EXPECT_FALSE(marker.isHidden());
    EXPECT_EQ(marker.center().x, 127.0f);  // 30 minutes after the first drink
    EXPECT_EQ(graph->subviews().back().get(), &marker);
    ASSERT_EQ(marker.subviews().size(), 3u);
    EXPECT_EQ(marker.subviews()[0]->frame(), gfx::Rect(39, 0, 2, 196));
    EXPECT_EQ(marker.subviews()[0]->backgroundColor(), tqMarkerColor());
    const float level = perMille(man, man->drinksSortedByDate(), fnd::Date::now());
    const float y = graph->calculateYCoordinateForAlcocholAmount(level);
    EXPECT_EQ(marker.subviews()[1]->frame().width(), 80.0f);
    EXPECT_FLOAT_EQ(marker.subviews()[1]->center().y, y);
    EXPECT_EQ(marker.subviews()[1]->backgroundColor(), tqLightGreenColor());
    auto label = std::dynamic_pointer_cast<ui::Label>(marker.subviews()[2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "0,19‰");
    EXPECT_EQ(label->textColor(), tqGreenColor());
    EXPECT_EQ(label->frame().x(), 85.0f);
    EXPECT_FLOAT_EQ(label->center().y, y + 3);

    // Ticks follow the clock; starting again changes nothing; stopping hides the marker.
    host->runFor(4.9);
    EXPECT_EQ(marker.center().x, 127.0f);
    host->runFor(55.2);
    EXPECT_EQ(marker.center().x, 128.0f);
    graph->startRedrawingGraphView();
    EXPECT_EQ(marker.center().x, 128.0f);
    graph->stopRedrawingGraphView();
    EXPECT_TRUE(marker.isHidden());
    EXPECT_FALSE(graph->isRedrawingGraphView());
    host->runFor(60.0);
    EXPECT_EQ(marker.center().x, 128.0f);

    // A marker started before the curve was ever built shows the same level.
    auto fresh = std::make_shared<GraphView>(gfx::Rect(0, 100, 320, kGraphHeight));
    fresh->startRedrawingGraphView();
    const auto& parts = fresh->positionMarkerView()->subviews();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(parts[2])->text(), "0,19‰");
    fresh->stopRedrawingGraphView();
}

// A curve view that counts its drawing passes.
class CountingGraph : public GraphView {
public:
    using GraphView::GraphView;
    int draws = 0;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        ++draws;
        GraphView::drawRect(context, rect);
    }
};

TEST_F(GraphViewTest, AMarkerTickMovesOnlyTheMarkerUntilThePresentReachesTheNextMinute) {
    auto man = makeMan();
    const fnd::Date drink = localDate(2027, 1, 1, 21, 37, 25);
    addDrink(man, drink);
    rebuild(man);
    // 30 minutes and 10 seconds after the drink: the next minute begins 50 seconds on.
    test::clock().set(drink + 30 * 60.0 + 10.0);
    auto graph = std::make_shared<CountingGraph>(gfx::Rect(0, 100, 320, kGraphHeight));
    graph->setDrawAchievementLine(false);
    graph->setLeftPadding(97);
    graph->redrawGraph();
    showFrom(graph, -97);
    graph->startRedrawingGraphView();
    host->runFor(0.05);
    auto& marker = *graph->positionMarkerView();
    const int draws = graph->draws;
    const auto axis = graph->xAxisView();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(marker.center().x, 127.0f);

    // Eight ticks within the minute: the marker stands where it stood, over the same curve
    // and axis, with the level of each moment.
    host->runFor(40.0);
    EXPECT_EQ(graph->draws, draws);
    EXPECT_EQ(graph->xAxisView(), axis);
    EXPECT_EQ(marker.center().x, 127.0f);
    ASSERT_EQ(marker.subviews().size(), 3u);

    // The next minute: the marker a point on, and the curve drawn again so that its dashed
    // part starts at the present; the axis is the same.
    host->runFor(10.0);
    EXPECT_EQ(marker.center().x, 128.0f);
    EXPECT_EQ(graph->draws, draws + 1);
    EXPECT_EQ(graph->xAxisView(), axis);

    // Ten minutes on, the text follows the level.
    host->runFor(600.0);
    ASSERT_EQ(marker.subviews().size(), 3u);
    auto label = std::dynamic_pointer_cast<ui::Label>(marker.subviews()[2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), GraphView::perMilleMarkerText(perMille(man, man->drinksSortedByDate(), fnd::Date::now())));
    // (The last tick came a twentieth of a second ago.)
    EXPECT_NEAR(label->center().y,
                graph->calculateYCoordinateForAlcocholAmount(perMille(man, man->drinksSortedByDate(), fnd::Date::now())) + 3,
                0.01);
    EXPECT_EQ(label->frame().x(), 85.0f);
    EXPECT_EQ(graph->xAxisView(), axis);

    // Another limit for the hour marks gives another axis at the next drawing pass.
    graph->setPixelOffsetLimit(200);
    graph->setNeedsDisplay();
    host->runFor(0.05);
    EXPECT_NE(graph->xAxisView(), axis);
}

TEST_F(GraphViewTest, ARebuildThatGivesTheSameCurveDrawsNothingAgainAndAChangedDrinkDrawsItAnew) {
    auto man = makeMan();
    const fnd::Date first = localDate(2027, 1, 1, 21, 37, 25);
    addDrink(man, first);
    auto second = addDrink(man, first + 1800.0);
    rebuild(man);
    test::clock().set(first + 3600.0);
    auto graph = std::make_shared<CountingGraph>(gfx::Rect(0, 100, 320, kGraphHeight));
    graph->setDrawAchievementLine(false);
    graph->setLeftPadding(97);
    graph->redrawGraph();
    showFrom(graph, -97);
    const int draws = graph->draws;
    const std::vector<float> samples = graph->drinkCoordinates();

    // Nothing changed: the same samples, nothing drawn again.
    graph->redrawGraph();
    host->runFor(0.05);
    EXPECT_EQ(graph->drinkCoordinates(), samples);
    EXPECT_EQ(graph->draws, draws);

    // A drink of another size: another, longer curve, drawn anew, along the same time
    // axis made as long.
    const auto axis = graph->xAxisView();
    const float before = graph->frame().width();
    second->setAmount(150.0f);
    rebuild(man);
    graph->redrawGraph();
    host->runFor(0.05);
    EXPECT_NE(graph->drinkCoordinates(), samples);
    EXPECT_EQ(graph->draws, draws + 1);
    ASSERT_GT(graph->frame().width(), before);
    EXPECT_EQ(graph->xAxisView(), axis);
    EXPECT_EQ(axis->frame().width(), graph->frame().width());
    EXPECT_EQ(axis->viewWithTag(XaxisView::kLineTag)->frame(), gfx::Rect(-100, 5, graph->frame().width() + 1000, 2));
    // And a drink moved in time, with the same amounts.
    second->setDate(first + 2400.0);
    rebuild(man);
    graph->redrawGraph();
    host->runFor(0.05);
    EXPECT_EQ(graph->draws, draws + 2);
}

TEST_F(GraphViewTest, TheCurveDrawnOnFromThePresentAtANewMinuteShowsWhatAWholeDrawingShows) {
    // Six large beers over two and a half hours: a curve of many screens, dashed from
    // the present on.
    auto man = makeMan();
    const fnd::Date first = localDate(2027, 1, 1, 20, 0, 0);
    for (int i = 0; i < 6; ++i) addDrink(man, first + i * 30 * 60.0, 50.0f, 0.06f);
    rebuild(man);
    test::clock().set(first + 100 * 60.0 + 50.0);
    auto graph = liveGraph(60);
    ASSERT_GT(graph->graphWidth(), 1000);
    showFrom(graph, 0);
    graph->startRedrawingGraphView();
    host->runFor(0.05);

    auto pixels = [&] {
        const auto& picture = host->render();
        cairo_surface_t* s = picture.surface();
        cairo_surface_flush(s);
        const auto* data = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
    };
    // The screen as it shows, against the curve drawn whole at once.
    auto expectAsAWholeDrawing = [&] {
        const auto shown = pixels();
        graph->layer()->display(graph->bounds(), static_cast<float>(host->scale()));
        EXPECT_TRUE(shown == pixels());
    };
    auto showSample = [&](int sample) {
        gfx::Rect f = graph->frame();
        graph->setFrame(gfx::Rect(static_cast<float>(-(graph->leftPadding() + sample)), f.y(), f.width(), f.height()));
        host->runFor(0.05);
    };
    // The present (sample 100) in sight when the minute turns; then further on.
    showSample(40);
    host->runFor(10.0);
    EXPECT_EQ(graph->positionMarkerView()->center().x, 161.0f);
    expectAsAWholeDrawing();
    host->runFor(60.0);
    for (int sample : {40, 500, 900, 0}) {
        SCOPED_TRACE(sample);
        showSample(sample);
        expectAsAWholeDrawing();
        host->runFor(60.0);
    }
}

TEST_F(GraphViewTest, TheMarkerShowsOnlyItsLineAboveTheRedLevelAndWhenTheAlcoholIsGone) {
    auto man = makeMan();
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 0);
    for (int i = 0; i < 3; ++i) addDrink(man, start + i * 60.0, 5.0f, 0.4f, 0);
    rebuild(man);
    for (double after : {1.0 * kHour, 7.0 * kHour}) {
        SCOPED_TRACE(after);
        test::clock().set(start + after);
        auto graph = liveGraph(60);
        graph->startRedrawingGraphView();
        EXPECT_EQ(graph->positionMarkerView()->subviews().size(), 1u);
        EXPECT_EQ(graph->positionMarkerView()->center().x, static_cast<float>(60 + after / 60));
        graph->stopRedrawingGraphView();
    }
}

TEST(GraphViewMarkerText, ShowsTwoDecimalsWithACommaAndATraceAsZeroPointZeroOne) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case c : {Case{0.3456f, "0,35‰"}, Case{0.004f, "0,01‰"}, Case{0.0099f, "0,01‰"}, Case{0.01f, "0,01‰"},
                   Case{0.59f, "0,59‰"}, Case{0.5949f, "0,59‰"}})
        EXPECT_EQ(GraphView::perMilleMarkerText(c.value), c.text) << c.value;
}

TEST_F(GraphViewTest, AViewTensOfThousandsOfPointsWideDrawsOnlyWhatIsInSight) {
    auto man = makeMan();
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 0);
    for (int i = 0; i < 84; ++i) addDrink(man, start + i * 10 * kHour);
    rebuild(man);
    ASSERT_EQ(man->sessions().size(), 84u);
    auto graph = historyGraph(man, 60);
    ASSERT_GT(graph->graphWidth(), 50000);

    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 100, 320, 300));
    scroll->setContentSize({static_cast<float>(graph->graphWidth()), 300});
    graph->setFrame(gfx::Rect(0, 0, graph->frame().width(), kGraphHeight));
    scroll->addSubview(graph);
    window->addSubview(scroll);

    // The last drink's dot, far to the right, and the first one's.
    const int lastX = graph->pixelForDate(start + 83 * 10 * kHour);
    for (int x : {lastX, 60}) {
        SCOPED_TRACE(x);
        scroll->setContentOffset({static_cast<float>(x - 100), 0});
        host->runFor(0.05);
        EXPECT_TRUE(isWhite(host->pixel(100.5f, 100 + kGraphHeight - 2.5f)));
        const auto& backing = graph->layer()->backing();
        ASSERT_NE(backing.surface, nullptr);
        EXPECT_LE(backing.rect.width(), static_cast<float>(ui::Layer::kMaxBackingPixels));
        EXPECT_LE(backing.rect.minX(), std::max(0.0f, static_cast<float>(x - 100)));
        EXPECT_GE(backing.rect.maxX(), std::min(graph->frame().width(), static_cast<float>(x + 220)));
    }
}

}  // namespace

namespace {

// The achievement line, which the app's screens leave off: a dashed green line at the
// grade of the period's highest peak, with a star for every grade from there up to 5.
TEST_F(GraphViewTest, TheAchievementLineMarksTheGradeOfTheHighestPeakWithStarsUpToFive) {
    const fnd::Date start = localDate(2027, 1, 1, 20, 0, 0);
    struct Case {
        float amount;
        size_t stars;  // none above 0.5 per mille
    };
    for (Case c : {Case{40.0f, 4}, Case{80.0f, 1}, Case{100.0f, 0}, Case{200.0f, 0}}) {
        SCOPED_TRACE(c.amount);
        auto man = makeMan();
        addDrink(man, start, c.amount);
        rebuild(man);
        auto graph = std::make_shared<GraphView>(gfx::Rect(0, 100, 320, kGraphHeight));
        graph->setUser(man);
        graph->setLeftPadding(60);
        graph->redrawGraph();
        showFrom(graph, 0);

        auto& marker = *graph->achievementMarker();
        EXPECT_FALSE(marker.isHidden());
        if (c.stars == 0) {
            EXPECT_TRUE(marker.subviews().empty());
        } else {
            const float peak = man->sessions().front()->globalMaxima()->value();
            const int grade = Utilities::gradeForAlcholol(peak);
            EXPECT_EQ(grade, static_cast<int>(6 - c.stars));
            EXPECT_FLOAT_EQ(marker.center().y,
                            graph->calculateYCoordinateForAlcocholAmount(static_cast<float>(grade / 10.0)));
            EXPECT_EQ(marker.frame().width(), graph->frame().width());
            ASSERT_EQ(marker.subviews().size(), 1 + c.stars);
            EXPECT_EQ(marker.subviews()[0]->frame(), marker.bounds());
            // The top star stands just under the 0.5 level.
            const float level = graph->calculateYCoordinateForAlcocholAmount(0.5f);
            EXPECT_FLOAT_EQ(marker.subviews().back()->convertRectToView(marker.subviews().back()->bounds(), graph.get())
                                .maxY(),
                            level - 3);
        }
        graph->removeFromSuperview();
    }
}

}  // namespace
