#include <gtest/gtest.h>

#include "graph/TQGraphController.h"
#include "platform/ui/Application.h"
#include "screens/InformationContentController.h"
#include "tests/journey/JourneyPhone.h"

namespace {

using namespace journey;

class DrinkJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        storeCompletedFirstStart();
        launch();
        drinks = top<DrinkController>();
        ASSERT_NE(drinks, nullptr);
    }

    // The counter against the model, for the period's drinks, at this moment.
    void expectCounterMatchesModel() {
        auto period = activeUser();
        ASSERT_NE(period, nullptr);
        const float model = modelPerMille(period, period->drinksSortedByDate(), now());
        EXPECT_EQ(counterText(*drinks), DrinkController::counterDisplayForPerMille(model).text);
    }
    float shownPerMille() {
        std::string text = counterText(*drinks);
        for (auto& c : text)
            if (c == ',') c = '.';
        return std::stof(text);
    }

    DrinkController* drinks = nullptr;
};

TEST_F(DrinkJourney, ADrinkChosenInTheEditorLandsOnTheStripCountsInTheCounterAndIsStoredAtHome) {
    const fnd::Date added = now();
    auto drink = addDrinkThroughEditor([&](AddDrinkController& editor) {
        // The first drink ever opens as a beer.
        EXPECT_EQ(rulerText(*editor.amountSelectionView()), "40 cl");
        EXPECT_EQ(rulerText(*editor.procentSelectionView()), "5,0 %");
        // A swipe to the wine page, then two centilitres more.
        phone().drag({250, 100}, {60, 100}, 0.3);
        phone().runFor(1.5);
        EXPECT_EQ(rulerText(*editor.amountSelectionView()), "15 cl");
        EXPECT_EQ(rulerText(*editor.procentSelectionView()), "12,0 %");
        stepRuler(*editor.amountSelectionView(), 2);
        EXPECT_EQ(rulerText(*editor.amountSelectionView()), "17 cl");
    });
    ASSERT_NE(drink, nullptr);
    const fnd::Date drunk = drink->date().value_or(fnd::Date{});
    EXPECT_GE(drunk, added);

    // On the strip with its time, in the store with what was chosen.
    EXPECT_EQ(stripTimes(*drinks->drinkScrollView()), std::vector<std::string>{clockText(drunk)});
    EXPECT_EQ(drink->type(), 2);
    EXPECT_EQ(drink->amount(), 17.0f);
    EXPECT_EQ(drink->alcoholContent(), 0.12f);
    EXPECT_EQ(drink->user(), activeUser());
    expectCounterMatchesModel();
    EXPECT_EQ(counterColor(*drinks), tqGreenColor());

    // The counter follows the clock: up while the wine is taken up, down as it is burnt.
    const float first = shownPerMille();
    phone().runFor(20 * kMinute);
    expectCounterMatchesModel();
    const float later = shownPerMille();
    phone().runFor(2 * kHour);
    expectCounterMatchesModel();
    EXPECT_GT(later, first);
    EXPECT_LT(shownPerMille(), later);

    phone().pressHome();
    relaunch();
    auto stored = store::findAll<Drink>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->type(), 2);
    EXPECT_EQ(stored[0]->amount(), 17.0f);
    EXPECT_EQ(stored[0]->alcoholContent(), 0.12f);
    EXPECT_EQ(stored[0]->date(), std::optional<fnd::Date>(drunk));
    ASSERT_NE(stored[0]->session(), nullptr);
    EXPECT_EQ(stored[0]->session()->startDate(), std::optional<fnd::Date>(drunk));
    EXPECT_EQ(stored[0]->user(), activeUser());
    drinks = top<DrinkController>();
    ASSERT_NE(drinks, nullptr);
    EXPECT_EQ(stripTimes(*drinks->drinkScrollView()), std::vector<std::string>{clockText(drunk)});
    expectCounterMatchesModel();
}

TEST_F(DrinkJourney, ASidewaysStrokeOfTheTouchpadOverTheCarouselChoosesTheWineThatDoneStores) {
    auto drink = addDrinkThroughEditor([&](AddDrinkController& editor) {
        // Most of a page in small steps: the carousel comes to rest on the wine.
        phone().wheel({160, 120}, -250, 0, 25, 0.4);
        phone().runFor(1.5);
        EXPECT_EQ(editor.scrollView()->contentOffset().x, 640.0f);
        EXPECT_EQ(editor.drinkTypeLabel()->text(), "VIN");
        EXPECT_EQ(rulerText(*editor.amountSelectionView()), "15 cl");
        EXPECT_EQ(rulerText(*editor.procentSelectionView()), "12,0 %");
        // Two notches of the wheel on the amount ruler: 2 cl less.
        const gfx::Rect ruler = host::Headless::screenFrame(*editor.amountSelectionView());
        phone().wheel({ruler.midX(), ruler.midY()}, -20, 0, 2, 0.1);
        phone().runFor(1.0);
        EXPECT_EQ(rulerText(*editor.amountSelectionView()), "13 cl");
    });
    ASSERT_NE(drink, nullptr);
    EXPECT_EQ(drink->type(), 2);

    phone().pressHome();
    relaunch();
    auto stored = store::findAll<Drink>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->type(), 2);
    EXPECT_EQ(stored[0]->amount(), 13.0f);
    EXPECT_EQ(stored[0]->alcoholContent(), 0.12f);
    drinks = top<DrinkController>();
    ASSERT_NE(drinks, nullptr);
    expectCounterMatchesModel();
}

TEST_F(DrinkJourney, ADrinkOpenedFromTheStripIsChangedInEditModeAndLaterDeleted) {
    auto drink = addDrinkThroughEditor();
    ASSERT_NE(drink, nullptr);
    phone().runFor(20 * kMinute);

    // Opened from the strip it is shown as it is; only edit mode changes it.
    tapView(drinks->drinkScrollView()->drinksArray().at(0), 2.0);
    auto* editor = top<AddDrinkController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(rulerText(*editor->amountSelectionView()), "40 cl");
    EXPECT_FALSE(host::Headless::isVisible(*editor->doneButton()));
    const fnd::Date drunk = drink->date().value_or(fnd::Date{});
    tapView(editor->editButton());
    stepRuler(*editor->amountSelectionView(), 10);
    EXPECT_EQ(rulerText(*editor->amountSelectionView()), "50 cl");
    // The time picker dragged back and held still before the finger lifts.
    const gfx::Rect clock = host::Headless::screenFrame(*editor->clockView());
    const gfx::Point middle{clock.x() + clock.width() / 2, clock.y() + clock.height() / 2};
    phone().touchDown(middle);
    for (int i = 1; i <= 30; ++i) {
        phone().runFor(1.0 / 60);
        phone().touchMove(middle.x - 2.0f * i, middle.y);
    }
    phone().runFor(0.3);
    phone().touchUp(middle.x - 60, middle.y);
    phone().runFor(1.0);
    tapView(editor->editButton());
    tapView(editor->backButton(), 1.5);
    ASSERT_EQ(top<DrinkController>(), drinks);
    EXPECT_EQ(drink->amount(), 50.0f);
    const fnd::Date moved = drink->date().value_or(fnd::Date{});
    EXPECT_LT(moved, drunk - 30 * kMinute);
    EXPECT_GT(moved, drunk - 60 * kMinute);
    EXPECT_EQ(stripTimes(*drinks->drinkScrollView()), std::vector<std::string>{clockText(moved)});
    phone().runFor(10.0);  // the counter's next round
    expectCounterMatchesModel();

    // Deleted after the question: the strip empties and the invitation is back.
    tapView(drinks->drinkScrollView()->drinksArray().at(0), 2.0);
    editor = top<AddDrinkController>();
    ASSERT_NE(editor, nullptr);
    tapView(editor->editButton());
    tapView(editor->doneButton());
    ASSERT_NE(visibleText("VILL DU TA BORT\nDRYCKEN?"), nullptr);
    tapView(visibleText("TA BORT"), 2.0);
    ASSERT_EQ(top<DrinkController>(), drinks);
    EXPECT_TRUE(drinks->drinkScrollView()->drinksArray().empty());
    EXPECT_TRUE(host::Headless::isVisible(*drinks->addDrinkLabel()));
    EXPECT_EQ(counterText(*drinks), "0,00");

    phone().pressHome();
    relaunch();
    EXPECT_TRUE(store::findAll<Drink>().empty());
    EXPECT_TRUE(store::findAll<Session>().empty());
}

TEST_F(DrinkJourney, TurnedOnThePerMilleTabThePhoneShowsTheLiveCurveAndTurnedBackTheTabs) {
    auto drink = addDrinkThroughEditor();
    ASSERT_NE(drink, nullptr);
    phone().runFor(30 * kMinute);

    phone().turn(ui::DeviceOrientation::LandscapeLeft);
    phone().runFor(1.0);
    auto graph = std::dynamic_pointer_cast<TQGraphController>(root().graphController());
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(host::Headless::isVisible(*graph->view()));
    EXPECT_FALSE(host::Headless::isVisible(*tabs().view()));
    EXPECT_TRUE(ui::Application::shared().statusBarHidden());
    // The drink stands under the curve with its time; the limit line is drawn in red.
    EXPECT_NE(visibleText(clockText(*drink->date())), nullptr);
    const auto& screen = phone().render();
    int red = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 320; ++x)
            if (nearly(screen.pixel(x, y), tqRedColor())) ++red;
    EXPECT_GT(red, 50);

    phone().turn(ui::DeviceOrientation::Portrait);
    phone().runFor(2.5);
    EXPECT_FALSE(ui::Application::shared().statusBarHidden());
    EXPECT_FALSE(host::Headless::isVisible(*graph->view()));
    EXPECT_EQ(top<DrinkController>(), drinks);
    EXPECT_TRUE(host::Headless::isVisible(*drinks->view()));
    expectCounterMatchesModel();
}

TEST_F(DrinkJourney, TheInformationPageOpenedFromTheEditorFillsTheScreenAndTheTabBarStaysAwayUntilTheEditorHasGone) {
    tapIdentifier("addDrinkButton", 2.0);
    auto* editor = top<AddDrinkController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(tabs().tabBar().isHidden());
    tapView(editor->navButton());
    auto* page = top<InformationContentController>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(tabs().tabBar().isHidden());
    EXPECT_EQ(host::Headless::screenFrame(*page->view()).maxY(), 480.0f);
    EXPECT_EQ(host::Headless::screenFrame(*page->scrollView()).maxY(), 480.0f);

    // Where the Information tab's button was, the finger finds the page, not the bar.
    phone().tap(200, 455);
    phone().runFor(1.0);
    EXPECT_EQ(tabs().selectedIndex(), 0);
    EXPECT_EQ(top<InformationContentController>(), page);

    auto back = page->navigationItem().leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    tapView(back->customView(), 1.0);
    ASSERT_EQ(top<AddDrinkController>(), editor);
    EXPECT_TRUE(tabs().tabBar().isHidden());
    EXPECT_EQ(host::Headless::screenFrame(*editor->view()).maxY(), 480.0f);

    // Thrown away, the editor gives the bar back, and it works again.
    tapView(editor->abortButton(), 2.0);
    ASSERT_EQ(top<DrinkController>(), drinks);
    EXPECT_FALSE(tabs().tabBar().isHidden());
    EXPECT_TRUE(store::findAll<Drink>().empty());
    tapTab(2);
    EXPECT_EQ(tabs().selectedIndex(), 2);
}

// Four hours into an afternoon of a beer an hour, turned sideways: the curve opens on the
// present, with the now-marker and its level in view, and keeps where the user scrolls it
// to until the phone is turned again.
TEST_F(DrinkJourney, TurnedFourHoursIntoAPeriodTheCurveOpensOnThePresentAndKeepsTheUsersScrolling) {
    phone().runFor(4 * kHour + 59 * kMinute);
    auto period = activeUser();
    ASSERT_NE(period, nullptr);
    const fnd::Date first = now() - 4 * kHour;  // 13:59
    for (int i = 0; i < 4; ++i) {
        auto beer = store::createEntity<Drink>();
        beer->setType(1);
        beer->setAmount(33.0f);
        beer->setAlcoholContent(0.05f);
        beer->setDate(first + i * kHour);
        beer->setUser(period);
    }

    phone().turn(ui::DeviceOrientation::LandscapeLeft);
    phone().runFor(1.0);
    auto graph = std::dynamic_pointer_cast<TQGraphController>(root().graphController());
    ASSERT_NE(graph, nullptr);
    auto& scroll = *graph->scrollView();
    auto& marker = *graph->graphView()->positionMarkerView();
    ASSERT_FALSE(marker.isHidden());
    // The marker's line, its level and the level's text, made anew at every tick.
    ASSERT_EQ(marker.subviews().size(), 3u);
    auto level = [&] { return marker.subviews().at(2); };
    // What the fixed axis at the left and the fade at the right leave uncovered.
    const auto& fixed = graph->view()->subviews();
    const float from = fixed[fixed.size() - 4]->frame().maxX();
    const float to = fixed[fixed.size() - 2]->frame().minX();
    auto inView = [&](const ui::View& v) {
        const gfx::Rect r = v.convertRectToView(v.bounds(), graph->view().get());
        return r.minX() >= from && r.maxX() <= to;
    };
    auto markerAt = [&] { return marker.convertPointToView({marker.bounds().midX(), marker.bounds().midY()}, graph->view().get()).x; };
    // The curve had to scroll: at its start the level's text would stand under the fade.
    EXPECT_GT(scroll.contentOffset().x, 0.0f);
    EXPECT_TRUE(inView(marker));
    EXPECT_TRUE(inView(*level()));
    EXPECT_NEAR(markerAt(), 480.0f * 2 / 3, 1.0f);
    EXPECT_TRUE(host::Headless::isVisible(*level()));

    // Dragged back to the morning, the curve stays there while the marker ticks on.
    const gfx::Point middle = scroll.convertPointToView({scroll.contentOffset().x + 240, 100}, nullptr);
    const gfx::Point right = scroll.convertPointToView({scroll.contentOffset().x + 440, 100}, nullptr);
    phone().drag(middle, right, 0.3);
    phone().runFor(3.0);
    EXPECT_EQ(scroll.contentOffset().x, 0.0f);
    phone().runFor(30.0);
    EXPECT_EQ(scroll.contentOffset().x, 0.0f);
    EXPECT_FALSE(inView(*level()));

    // Turned again, it opens on the present at once, before and after its refresh.
    phone().turn(ui::DeviceOrientation::Portrait);
    phone().runFor(2.5);
    phone().turn(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_GT(scroll.contentOffset().x, 0.0f);
    EXPECT_TRUE(inView(marker));
    phone().runFor(1.0);
    EXPECT_TRUE(inView(marker));
    EXPECT_TRUE(inView(*level()));

    // A drag that begins before the refresh is kept by it.
    phone().turn(ui::DeviceOrientation::Portrait);
    phone().runFor(2.5);
    phone().turn(ui::DeviceOrientation::LandscapeLeft);
    phone().drag(middle, right, 0.15);
    phone().runFor(1.0);
    EXPECT_FALSE(graph->hasPendingRefresh());
    EXPECT_LT(scroll.contentOffset().x, 5.0f);
}

// The phone turned while the add button's parts are closing: the curve shows, the editor
// opens behind it, and turned back the phone shows the editor, whose Done still adds.
TEST_F(DrinkJourney, TurnedWhileThePartsCloseThePhoneComesBackToTheEditor) {
    phone().runFor(1.0);  // the parts' last show animation after the launch is over
    tapIdentifier("addDrinkButton", 0.3);
    ASSERT_EQ(top<DrinkController>(), drinks);
    phone().turn(ui::DeviceOrientation::LandscapeLeft);
    phone().runFor(1.5);
    EXPECT_TRUE(host::Headless::isVisible(*root().graphController()->view()));

    phone().turn(ui::DeviceOrientation::Portrait);
    phone().runFor(1.0);
    EXPECT_FALSE(ui::Application::shared().statusBarHidden());
    auto* editor = top<AddDrinkController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(host::Headless::isVisible(*editor->view()));
    tapView(editor->doneButton(), 3.0);
    ASSERT_EQ(top<DrinkController>(), drinks);
    EXPECT_EQ(drinks->drinkScrollView()->drinksArray().size(), 1u);
    expectCounterMatchesModel();
}

}  // namespace
