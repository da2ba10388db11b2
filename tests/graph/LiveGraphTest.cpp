#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/GraphView.h"
#include "graph/TQGraphController.h"
#include "graph/XaxisView.h"
#include "graph/YaxisView.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/graphics/Image.h"
#include "platform/store/CoreData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "tests/graph/GraphFixture.h"

namespace {

using graphtest::localDate;
using modeltest::kHour;

// The live graph in a landscape container, as the root container holds it.
class LiveGraphTest : public graphtest::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        screen = std::make_shared<TQGraphController>();
        container = std::make_shared<ui::View>(gfx::Rect(0, 0, 480, 320));
        container->setClipsToBounds(true);
        const auto& root = screen->view();
        root->setFrame(container->bounds());
        container->addSubview(root);
        window->addSubview(container);
    }
    void appear() {
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
    }
    void disappear() {
        screen->viewWillDisappear(false);
        screen->viewDidDisappear(false);
    }
    std::vector<std::shared_ptr<ui::View>> icons() const { return screen->imageContainerView()->subviews(); }
    static std::shared_ptr<ui::Label> timeOf(const ui::View& icon) {
        for (const auto& part : icon.subviews()) {
            if (part->tag() == TQGraphController::kIconLabelTag) return std::dynamic_pointer_cast<ui::Label>(part);
        }
        return nullptr;
    }
    // The man's period with drinks at the given times, not yet in any session; the clock
    // a while after the last.
    std::shared_ptr<User> periodWithDrinksAt(const std::vector<fnd::Date>& dates, std::int32_t type = 1) {
        auto man = makeMan();
        for (auto date : dates) addDrink(man, date, 40.0f, 0.05f, type);
        test::clock().set(dates.back() + 600.0);
        return man;
    }

    std::shared_ptr<TQGraphController> screen;
    std::shared_ptr<ui::View> container;
};

TEST_F(LiveGraphTest, TheCurveAndTheIconRowScrollUnderAFixedAxisBetweenTwoFades) {
    ASSERT_TRUE(screen->scrollView());
    ASSERT_TRUE(screen->loadingIndicator());
    ASSERT_TRUE(screen->noSessionLabel());
    EXPECT_FALSE(screen->loadingIndicator()->isAnimating());
    EXPECT_FALSE(screen->scrollView()->showsHorizontalScrollIndicator());

    auto graph = screen->graphView();
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->superview(), screen->scrollView().get());
    EXPECT_EQ(graph->frame(), gfx::Rect(15, 25, 480, 190));
    EXPECT_FALSE(graph->drawAchievementLine());
    EXPECT_EQ(graph->delegate().get(), static_cast<GraphViewDelegate*>(screen.get()));
    EXPECT_EQ(screen->imageContainerView()->superview(), screen->scrollView().get());
    EXPECT_EQ(screen->imageContainerView()->frame(), gfx::Rect(0, 185, 480, 130));

    auto& root = *screen->view();
    const auto& top = root.subviews();
    ASSERT_GE(top.size(), 4u);
    auto axis = std::dynamic_pointer_cast<YaxisView>(top[top.size() - 4]);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->frame(), gfx::Rect(20, 25, 10, 190));
    EXPECT_EQ(top[top.size() - 3]->frame(), gfx::Rect(460, 30, 20, 320));
    EXPECT_EQ(top[top.size() - 3]->backgroundColor(), gfx::Color::black());
    auto fadeRight = std::dynamic_pointer_cast<ui::ImageView>(top[top.size() - 2]);
    auto fadeLeft = std::dynamic_pointer_cast<ui::ImageView>(top[top.size() - 1]);
    ASSERT_TRUE(fadeRight && fadeLeft);
    EXPECT_EQ(fadeRight->image(), gfx::Image::named("vertical_gradient"));
    EXPECT_EQ(fadeLeft->image(), gfx::Image::named("vertical_gradient_left"));
    EXPECT_EQ(fadeRight->frame().maxX(), 460.0f);
    EXPECT_EQ(fadeLeft->frame().x(), 0.0f);
    for (auto* fade : {fadeRight.get(), fadeLeft.get()}) {
        EXPECT_EQ(fade->frame().y(), 221.0f);
        EXPECT_EQ(fade->frame().height(), 200.0f);
    }

    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

TEST_F(LiveGraphTest, EachAppearanceRefreshesOnceAThirdOfASecondLater) {
    periodWithDrinksAt({localDate(2027, 1, 1, 21, 37, 25)});
    appear();
    host->runFor(0.29);
    EXPECT_TRUE(icons().empty());
    host->runFor(0.02);
    ASSERT_EQ(icons().size(), 1u);
    EXPECT_FALSE(screen->hasPendingRefresh());
    // The now-marker stands at the present moment, 10 minutes after the drink, with the
    // level of that moment, from its very first tick.
    auto& marker = *screen->graphView()->positionMarkerView();
    EXPECT_EQ(marker.center().x, 107.0f);
    ASSERT_EQ(marker.subviews().size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(marker.subviews()[2])->text(), "0,14‰");
    auto first = icons()[0];
    host->runFor(5.0);
    EXPECT_EQ(icons()[0], first);  // no further refresh

    // A second appearance within the delay replaces the pending refresh.
    disappear();
    appear();
    host->runFor(0.2);
    appear();
    host->runFor(0.25);
    EXPECT_EQ(icons()[0], first);
    host->runFor(0.06);
    EXPECT_NE(icons()[0], first);
    auto second = icons()[0];
    host->runFor(1.0);
    EXPECT_EQ(icons()[0], second);
}

TEST_F(LiveGraphTest, GoingAwayBeforeTheRefreshCancelsItAndGoingAwayStopsTheNowMarker) {
    periodWithDrinksAt({localDate(2027, 1, 1, 21, 37, 25)});
    appear();
    host->runFor(0.2);
    disappear();
    host->runFor(1.0);
    EXPECT_TRUE(icons().empty());
    EXPECT_FALSE(screen->graphView()->isRedrawingGraphView());

    appear();
    host->runFor(0.31);
    EXPECT_TRUE(screen->graphView()->isRedrawingGraphView());
    EXPECT_FALSE(screen->graphView()->positionMarkerView()->isHidden());
    disappear();
    EXPECT_FALSE(screen->graphView()->isRedrawingGraphView());
    EXPECT_TRUE(screen->graphView()->positionMarkerView()->isHidden());
    EXPECT_EQ(icons().size(), 1u);  // what was shown stays until the next refresh
}

TEST_F(LiveGraphTest, IconsStandUnderTheirDrinksAndNeverOverlap) {
    const fnd::Date first = localDate(2027, 1, 1, 21, 37, 25);
    struct Case {
        std::vector<double> minutesAfterFirst;
        std::vector<float> centres;  // icons are 50 points wide: the next one at least 75 on
    };
    for (const Case& c : {Case{{0}, {112}}, Case{{0, 3}, {112, 187}}, Case{{0, 90}, {112, 202}},
                          Case{{0, 100, 100, 100}, {112, 212, 287, 362}}}) {
        SCOPED_TRACE(c.centres.back());
        store::closeDefaultStore();
        ModelTest::SetUp();
        std::vector<fnd::Date> dates;
        for (double m : c.minutesAfterFirst) dates.push_back(first + m * 60.0);
        periodWithDrinksAt(dates);
        screen->updateView();

        auto graph = screen->graphView();
        EXPECT_EQ(graph->leftPadding(), 97);
        EXPECT_EQ(screen->caluclateLeftOffset(), 97);
        auto row = icons();
        ASSERT_EQ(row.size(), c.centres.size());
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i]->center().x, c.centres[i]) << i;
            EXPECT_EQ(row[i]->frame().y(), 46.0f);
            EXPECT_EQ(row[i]->frame().size, (gfx::Size{50, 100}));
        }
        const int limit = static_cast<int>(row.back()->frame().maxX());
        EXPECT_EQ(screen->maximumRightOffset(), limit);
        EXPECT_EQ(graph->pixelOffsetLimit(), limit);
        // The sessions were rebuilt by the refresh: the curve holds every drink.
        EXPECT_EQ(graph->drinksData().size(), dates.size());
        EXPECT_EQ(screen->scrollView()->contentSize(), (gfx::Size{static_cast<float>(graph->graphWidth()), 320}));
        EXPECT_GT(graph->graphWidth(), 97 * 2);
    }
}

TEST_F(LiveGraphTest, AnIconShowsTheTypesSmallPictureOverTheTime) {
    const fnd::Date first = localDate(2027, 1, 1, 21, 37, 25);
    auto man = periodWithDrinksAt({first});
    auto wine = addDrink(man, first + 100, 15.0f, 0.12f, 2);
    auto odd = addDrink(man, first + 200, 15.0f, 0.12f, 9);

    auto icon = screen->drinkView(wine);
    ASSERT_EQ(icon->subviews().size(), 2u);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(icon->subviews()[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image(), gfx::Image::named("wine_small"));
    EXPECT_EQ(picture->frame(), gfx::Rect(10, 0, 30, 60));
    auto time = timeOf(*icon);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->text(), "21:39");
    EXPECT_EQ(time->frame(), gfx::Rect(0, 60, 50, 40));
    EXPECT_EQ(time->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(time->textAlignment(), gfx::TextAlignment::Center);

    // A type the app does not know: the time alone.
    auto oddIcon = screen->drinkView(odd);
    EXPECT_EQ(oddIcon->frame(), gfx::Rect(0, 0, 20, 40));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(oddIcon->subviews()[0])->image(), nullptr);
    EXPECT_EQ(timeOf(*oddIcon)->text(), "21:40");
}

TEST_F(LiveGraphTest, AnEarlierDrinkMovesEveryIconAtTheNextRefresh) {
    const fnd::Date later = localDate(2027, 1, 1, 21, 37, 25);
    auto man = periodWithDrinksAt({later});
    screen->updateView();
    EXPECT_EQ(icons()[0]->center().x, 112.0f);

    addDrink(man, localDate(2027, 1, 1, 20, 10, 25));
    screen->graphViewReachedZero();  // refreshes at once
    auto row = icons();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(screen->graphView()->leftPadding(), 70);
    EXPECT_EQ(row[0]->center().x, 85.0f);
    EXPECT_EQ(row[1]->center().x, 70.0f + 87 + 15);  // under its own dot
    EXPECT_EQ(timeOf(*row[0])->text(), "20:10");
}

// From one refresh to the next, drinks are moved, retyped, deleted and added: the row then
// shows every drink as it is now, as a screen refreshing for the first time shows it.
TEST_F(LiveGraphTest, ARefreshShowsEveryIconAsItsDrinkIsNowWhateverChangedSinceTheLast) {
    const fnd::Date first = localDate(2027, 1, 1, 20, 0, 25);
    auto man = periodWithDrinksAt({first, first + 40 * 60.0, first + 80 * 60.0, first + 120 * 60.0});
    auto drinks = man->drinksSortedByDate();
    screen->updateView();
    host->render();

    drinks[0]->setAmount(60.0f);            // not on its icon
    drinks[1]->setDate(first + 47 * 60.0);  // 20:40 → 20:47
    drinks[2]->setType(2);                  // beer → wine
    store::deleteObject(drinks[3]);         // 22:00 goes
    addDrink(man, first + 150 * 60.0, 4.0f, 0.4f, 0);  // a shot at 22:30
    screen->graphViewReachedZero();

    // Each icon: the name of its picture, its time and its centre.
    auto shown = [&] {
        std::vector<std::string> row;
        for (const auto& icon : icons()) {
            const auto picture = std::dynamic_pointer_cast<ui::ImageView>(icon->subviews()[0])->image();
            std::string name = "?";
            for (const char* known : {"shot_small", "beer_small", "wine_small", "bottle_small", "drink_small"})
                if (picture == gfx::Image::named(known)) name = known;
            row.push_back(name + " " + timeOf(*icon)->text() + " " + std::to_string(static_cast<int>(icon->center().x)));
        }
        return row;
    };
    const std::vector<std::string> expected{"beer_small 20:00 75", "beer_small 20:47 150", "wine_small 21:20 225",
                                            "shot_small 22:30 300"};
    EXPECT_EQ(shown(), expected);
    auto pixels = [&] {
        cairo_surface_t* s = host->render().surface();
        cairo_surface_flush(s);
        const auto* data = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
    };
    const auto refreshed = pixels();

    // A new screen in its place, refreshed once on the same drinks.
    screen->view()->removeFromSuperview();
    auto fresh = std::make_shared<TQGraphController>();
    fresh->view()->setFrame(container->bounds());
    container->addSubview(fresh->view());
    screen->viewWillDisappear(false);
    screen = fresh;
    screen->updateView();
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(refreshed == pixels());
}

TEST_F(LiveGraphTest, APeriodWithoutDrinksShowsAnEmptyCurveAreaAndNoMarker) {
    makeMan(fnd::Date::now());
    appear();
    host->runFor(0.31);
    auto graph = screen->graphView();
    EXPECT_TRUE(icons().empty());
    EXPECT_FALSE(graph->isRedrawingGraphView());
    EXPECT_EQ(graph->leftPadding(), 0);
    EXPECT_EQ(screen->maximumRightOffset(), 0);
    EXPECT_EQ(graph->frame().width(), 480.0f);
    EXPECT_TRUE(screen->noSessionLabel()->isHidden());
    EXPECT_FALSE(screen->loadingIndicator()->isAnimating());
}

// The hour labels of the curve's time axis, in the screen's root view, left to right.
struct HourLabel {
    gfx::Rect frame;
    std::string text;
};

class CrowdedLiveGraphTest : public LiveGraphTest {
protected:
    std::vector<HourLabel> hourLabels() const {
        std::vector<HourLabel> labels;
        auto axis = screen->graphView()->xAxisView();
        if (!axis) return labels;
        for (const auto& part : axis->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(part))
                labels.push_back({label->convertRectToView(label->bounds(), screen->view().get()), label->text()});
        return labels;
    }
    // Between the fixed per-mille axis and the fade in front of the black right edge:
    // what neither covers.
    bool uncovered(const gfx::Rect& inRoot) const {
        const auto& top = screen->view()->subviews();
        const float from = top[top.size() - 4]->frame().maxX();
        const float to = top[top.size() - 2]->frame().minX();
        return inRoot.minX() >= from && inRoot.maxX() <= to;
    }
    gfx::Rect inRoot(const ui::View& view) const { return view.convertRectToView(view.bounds(), screen->view().get()); }
    // Sideways drags until the curve rests at one end.
    void dragToTheEnd(bool right) {
        for (int i = 0; i < 8; ++i) {
            if (right)
                host->drag({300, 100}, {20, 100}, 0.2);
            else
                host->drag({40, 100}, {310, 100}, 0.2);
            host->runFor(2.0);
        }
    }
    // The curve's last sample, in the curve's own points.
    int curveEnd() const {
        auto graph = screen->graphView();
        return graph->leftPadding() + (static_cast<int>(graph->drinkCoordinates().size()) - 1) * graph->lineOffset();
    }
};

TEST_F(CrowdedLiveGraphTest, EveryIconOfACrowdedPeriodCanBeScrolledToAndItsHoursStayMarked) {
    // Sixteen shots of 2 cl, four minutes apart: their icons, 75 points from one to the
    // next, reach far past the curve.
    auto man = makeMan();
    const fnd::Date first = localDate(2027, 1, 1, 19, 56);
    for (int i = 0; i < 16; ++i) addDrink(man, first + i * 240.0, 2.0f, 0.4f, 0);
    test::clock().set(first + 62 * 60.0);
    appear();
    host->runFor(0.31);
    auto row = icons();
    ASSERT_EQ(row.size(), 16u);
    auto graph = screen->graphView();
    ASSERT_GT(screen->maximumRightOffset(), graph->graphWidth());

    // Scrolled to its end, the curve shows the last shot's icon and time clear of the
    // edge; back at the start, the first one.
    dragToTheEnd(true);
    EXPECT_EQ(screen->scrollView()->contentOffset().x,
              screen->scrollView()->contentSize().width - screen->scrollView()->bounds().width());
    EXPECT_TRUE(uncovered(inRoot(*row.back()))) << inRoot(*row.back()).maxX();
    EXPECT_EQ(timeOf(*row.back())->text(), "20:56");
    dragToTheEnd(false);
    EXPECT_EQ(screen->scrollView()->contentOffset().x, 0.0f);
    EXPECT_TRUE(uncovered(inRoot(*row.front())));
    EXPECT_EQ(timeOf(*row.front())->text(), "19:56");

    // The axis marks every full hour from the first drink's up to the curve's end, and
    // the first of them shows.
    host->runFor(0.1);
    const auto labels = hourLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "19:00");
    EXPECT_TRUE(uncovered(labels.front().frame));
    EXPECT_EQ(labels.size(), static_cast<size_t>(curveEnd() / 60));
    // Above the icons, never on their times.
    for (const auto& label : labels)
        for (const auto& icon : row) EXPECT_FALSE(label.frame.intersects(inRoot(*timeOf(*icon))));
}

TEST_F(CrowdedLiveGraphTest, APeriodWhoseIconsEndBeforeTheCurveLeavesOutTheHoursUnderThem) {
    // Three beers half an hour apart; the curve runs on for hours after the last icon.
    const fnd::Date first = localDate(2027, 1, 1, 21, 37, 25);
    periodWithDrinksAt({first, first + 1800.0, first + 3600.0});
    screen->updateView();
    auto graph = screen->graphView();
    const int limit = screen->maximumRightOffset();
    ASSERT_LT(limit, curveEnd());
    EXPECT_EQ(graph->pixelOffsetLimit(), limit);
    EXPECT_EQ(screen->scrollView()->contentSize().width, graph->graphWidth());
    host->runFor(0.1);
    const auto labels = hourLabels();
    ASSERT_FALSE(labels.empty());
    // The first full hour past the last icon's edge, and every hour after it.
    EXPECT_EQ(labels.front().frame.midX() - graph->frame().x(), static_cast<float>((limit / 60 + 1) * 60));
    EXPECT_EQ(labels.size(), static_cast<size_t>(XaxisView::kHours - limit / 60));
}

TEST_F(LiveGraphTest, TheInterfaceFileNamesOnlyKnownClassesAndOutlets) {
    EXPECT_NO_THROW(ui::InterfaceLoader::loadOrThrow(TQGraphController::kInterfaceName,
                                                     std::make_shared<TQGraphController>().get()));
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
