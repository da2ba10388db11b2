/*
 * Follows a drinking period, held as a User with its drinks and sessions, from the running one to
 * a row in the history and out of the store again. The tests act through taps and simulated time,
 * then compare what the screens show with what the store holds. Where a relaunch comes in between,
 * the later checks see only what the app had saved. The profile and information tabs are walked
 * through in the same way.
 */
#include <gtest/gtest.h>

#include "graph/HistoryController.h"
#include "model/BACCalculator.h"
#include "graph/HistoryGraphController.h"
#include "platform/foundation/Log.h"
#include "screens/InformationCell.h"
#include "screens/InformationContentController.h"
#include "screens/InformationController.h"
#include "screens/MyProfileController.h"
#include "tests/journey/JourneyPhone.h"

namespace {

using namespace journey;

// Starts on the per-mille tab with a stored profile. The order matters: the base SetUp makes a
// fresh home and resets the defaults, so the profile must be written after it and before the
// launch that reads it.
class PeriodJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        storeCompletedFirstStart();
        launch();
    }
};

// A store that comes with two active periods: the newest is the running one, and the
// other one's drink is in the history instead of nowhere.
TEST_F(Journey, OfTwoActivePeriodsInTheStoreTheOlderIsInTheHistory) {
    storeCompletedFirstStart();
    ASSERT_TRUE(store::setupDefaultStore());
    // Answers the id, not the object, because the store is closed before the app opens it and only
    // ids can be compared across that. The active flag is not set here; the log line expected
    // below counts both periods as active.
    auto period = [](fnd::Date begun) {
        auto user = store::createEntity<User>();
        user->setCreationDate(begun);
        user->setMale(true);
        user->setWeight(80.0f);
        user->setHeight(1.8f);
        user->setAge(30.0f);
        auto drink = store::createEntity<Drink>();
        drink->setType(1);
        drink->setAmount(40.0f);
        drink->setAlcoholContent(0.05f);
        // Ten minutes into the period. For the newer one, begun 1800 s before the start, the drink
        // is 20 minutes old at launch, so the counter must be above zero.
        drink->setDate(begun + 600);
        drink->setUser(user);
        BACCalculator::updateSessions(user);
        return user->objectID();
    };
    const auto older = period(test::kStart - 2 * 86400.0);
    const auto newer = period(test::kStart - 1800.0);
    ASSERT_TRUE(store::saveDefaultContext());
    store::closeDefaultStore();

    // Has to exist before the launch, during which the message is logged.
    fnd::LogCapture log;
    launch();
    EXPECT_EQ(log.matching("the store held 2 active drinking periods").size(), 1u);
    auto active = store::findByAttribute<User>("active", true);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->objectID(), newer);
    EXPECT_NE(counterText(*top<DrinkController>()), "0,00");

    tapTab(1);
    auto* history = top<HistoryController>();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->users().size(), 1u);
    EXPECT_EQ(history->users()[0]->objectID(), older);
    EXPECT_NE(visibleText("ONSDAG 30 DECEMBER"), nullptr);
}

TEST_F(PeriodJourney, APeriodEndedBySixSoberHoursIsInTheHistoryWhereItsCurveAndDrinkShowAndItCanBeCleared) {
    auto drink = addDrinkThroughEditor();
    ASSERT_NE(drink, nullptr);
    // Kept from the drink, since activeUser() finds only active periods and could not answer this
    // one once it is retired.
    auto period = drink->user();

    // Half a day later the counter is back at zero and the period has been retired.
    phone().runFor(12 * kHour);
    auto* drinks = top<DrinkController>();
    ASSERT_NE(drinks, nullptr);
    EXPECT_EQ(counterText(*drinks), "0,00");
    EXPECT_EQ(period->active(), false);

    tapTab(1);
    auto* history = top<HistoryController>();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->users().size(), 1u);
    // One row, the day the period began, green: its peak stayed under the limit.
    std::shared_ptr<InformationCell> row;
    // Cells that are not visible are passed over; without a match the row stays null and the
    // assertion below stops the test.
    for (auto& cell : phone().findAll<InformationCell>())
        if (host::Headless::isVisible(*cell) && cell->cellLabel()->text() == "FREDAG 01 JANUARI") row = cell;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cellLabel()->textColor(), tqGreenColor());

    // Its graph: the day as heading, the drink in the strip, opened read-only.
    tapView(visibleText("FREDAG 01 JANUARI"), 1.5);
    auto* graph = top<HistoryGraphController>();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->dateLabel()->text(), "FREDAG 01 JANUARI");
    EXPECT_EQ(stripTimes(*graph->drinkScrollView()), std::vector<std::string>{"13:00"});
    tapView(graph->drinkScrollView()->drinksArray().at(0), 2.0);
    auto* viewed = top<AddDrinkController>();
    ASSERT_NE(viewed, nullptr);
    EXPECT_EQ(rulerText(*viewed->amountSelectionView()), "40 cl");
    // With no edit button there is no way into edit mode, so a drink of a past period cannot be
    // changed.
    EXPECT_EQ(viewed->editButton(), nullptr);
    tapView(viewed->backButton(), 1.5);
    EXPECT_EQ(top<HistoryGraphController>(), graph);
    phone().tap(50, 42);  // the history back button
    phone().runFor(1.5);
    ASSERT_EQ(top<HistoryController>(), history);

    // Cleared after the question: the list says there is nothing yet.
    tapView(visibleText("RENSA HISTORIKEN"), 1.5);
    tapView(visibleText("RENSA"), 1.5);
    EXPECT_NE(visibleText("INGEN HISTORIK ÄNNU"), nullptr);
    EXPECT_EQ(visibleText("FREDAG 01 JANUARI"), nullptr);

    phone().pressHome();
    relaunch();
    EXPECT_TRUE(store::findAll<Drink>().empty());
    EXPECT_TRUE(store::findAll<Session>().empty());
    auto users = store::findAll<User>();
    // Clearing took the retired period with its drink and session; the one left is the active
    // period, which carries the same 80 kg profile.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->active(), true);
    EXPECT_EQ(users[0]->weight(), 80.0f);
}

TEST_F(PeriodJourney, AWeightChangedOnTheProfileTabReachesTheActivePeriodWhenTheTabIsLeft) {
    tapTab(3);
    auto* profile = top<MyProfileController>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(rulerText(*profile->genderSelectionView()), "MAN");
    EXPECT_EQ(rulerText(*profile->weightSelectionView()), "80 kg");
    EXPECT_EQ(rulerText(*profile->lengthSelectionView()), "180 cm");
    EXPECT_EQ(rulerText(*profile->ageSelectionView()), "30 år");
    stepRuler(*profile->weightSelectionView(), 3);
    EXPECT_EQ(rulerText(*profile->weightSelectionView()), "83 kg");
    // Three taps moved the ruler from 80 to 83, but the period keeps its old weight until the tab
    // is left.
    EXPECT_EQ(activeUser()->weight(), 80.0f);

    tapTab(0);
    EXPECT_EQ(activeUser()->weight(), 83.0f);
    phone().pressHome();
    relaunch();
    EXPECT_EQ(activeUser()->weight(), 83.0f);
    tapTab(3);
    EXPECT_EQ(rulerText(*top<MyProfileController>()->weightSelectionView()), "83 kg");
}

TEST_F(PeriodJourney, AnInformationPageOpensFromTheListAndItsBackButtonLeadsBack) {
    tapTab(2);
    auto* list = top<InformationController>();
    ASSERT_NE(list, nullptr);
    const char* heading = "OM PROMILLEBERÄKNINGEN";
    tapView(visibleText(heading), 1.5);
    auto* page = top<InformationContentController>();
    ASSERT_NE(page, nullptr);
    // The list shows the same heading, so this text alone does not prove that the page opened; the
    // type of the top screen does.
    EXPECT_NE(visibleText(heading), nullptr);
    EXPECT_TRUE(host::Headless::isVisible(tabs().tabBar()));
    phone().tap(40, 42);  // the bar's back button
    phone().runFor(1.5);
    EXPECT_EQ(top<InformationController>(), list);
    EXPECT_NE(visibleText(heading), nullptr);
}

}  // namespace
