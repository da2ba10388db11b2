#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "tests/journey/JourneyPhone.h"

namespace {

using namespace journey;

// A drink added earlier is on the strip; then the add button opens the editor for a new
// one, whose amount is changed so that it is told apart. The app is then left in one way or
// another and started again on the same home: what the files hold decides what is found.
class UnconfirmedDrink : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        storeCompletedFirstStart();
        launch();
        kept = addDrinkThroughEditor();
        ASSERT_NE(kept, nullptr);
        keptDate = kept->date().value_or(fnd::Date{});
        phone().runFor(5 * kMinute);
    }

    // The add button and a few centilitres more on the amount ruler: 44 cl of beer.
    AddDrinkController* openEditorForANewDrink() {
        const size_t before = store::findAll<Drink>().size();
        tapIdentifier("addDrinkButton", 2.0);
        auto* editor = top<AddDrinkController>();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        stepRuler(*editor->amountSelectionView(), 4);
        phone().runFor(1.0);
        EXPECT_EQ(editor->drink()->amount(), 44.0f);
        EXPECT_EQ(store::findAll<Drink>().size(), before + 1);
        return editor;
    }

    // The drink's number as the defaults' file holds it now, read as another process would.
    static std::optional<fnd::Value> pendingOnDisk() {
        fnd::UserDefaults onDisk(fnd::UserDefaults::standard().path());
        return onDisk.objectForKey(AddDrinkController::kPendingNewDrinkKey);
    }

    // After the relaunch: the drinks the store holds, each with what it was given.
    struct Found {
        int type;
        float amount;
        fnd::Date date;
    };
    static std::vector<Found> storedDrinks() {
        std::vector<Found> found;
        for (auto& drink : store::findAll<Drink>())
            found.push_back({drink->type().value_or(-1), drink->amount().value_or(-1), drink->date().value_or(fnd::Date{})});
        return found;
    }

    // Only the drink added before: in the store, in one session of its own, on the strip
    // and in the counter, and nothing left under the pending key.
    void expectOnlyTheDrinkAddedBefore() {
        auto drinks = store::findAll<Drink>();
        ASSERT_EQ(drinks.size(), 1u);
        EXPECT_EQ(drinks[0]->amount(), 40.0f);
        EXPECT_EQ(drinks[0]->date(), std::optional<fnd::Date>(keptDate));
        auto sessions = store::findAll<Session>();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0]->startDate(), std::optional<fnd::Date>(keptDate));
        EXPECT_EQ(sessions[0]->drinks().size(), 1u);
        expectScreenShowsTheStore();
    }

    void expectScreenShowsTheStore() {
        EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(AddDrinkController::kPendingNewDrinkKey));
        auto* drinks = top<DrinkController>();
        ASSERT_NE(drinks, nullptr);
        auto period = activeUser();
        ASSERT_NE(period, nullptr);
        std::vector<std::string> times;
        for (auto& drink : period->drinksSortedByDate()) times.push_back(clockText(*drink->date()));
        EXPECT_EQ(stripTimes(*drinks->drinkScrollView()), times);
        // The counter is worked out every 10 seconds: it shows the model's value of one
        // moment in the last ten.
        std::set<std::string> shown;
        for (int ago = 0; ago <= 10; ++ago)
            shown.insert(DrinkController::counterDisplayForPerMille(
                             modelPerMille(period, period->drinksSortedByDate(), now() - ago))
                             .text);
        EXPECT_TRUE(shown.count(counterText(*drinks))) << counterText(*drinks);
    }

    std::shared_ptr<Drink> kept;
    fnd::Date keptDate;
};

TEST_F(UnconfirmedDrink, EndedWithTheEditorOpenTheNewDrinkIsNotKept) {
    ASSERT_NE(openEditorForANewDrink(), nullptr);
    phone().terminate();
    relaunch();
    expectOnlyTheDrinkAddedBefore();
}

TEST_F(UnconfirmedDrink, EndedInTheBackgroundWithTheEditorOpenTheNewDrinkIsNotKept) {
    auto* editor = openEditorForANewDrink();
    ASSERT_NE(editor, nullptr);
    const auto number = editor->drink()->objectID();
    phone().pressHome();
    // Saved on the way out, should the app come back to the editor, and marked as such.
    EXPECT_EQ(pendingOnDisk(), std::optional<fnd::Value>(fnd::Value(number)));
    EXPECT_FALSE(store::defaultContext().hasChanges());
    phone().terminate();
    relaunch();
    expectOnlyTheDrinkAddedBefore();
}

TEST_F(UnconfirmedDrink, EndedUnaskedInTheBackgroundTheNextLaunchThrowsTheNewDrinkAwayWithOneLogLine) {
    ASSERT_NE(openEditorForANewDrink(), nullptr);
    phone().pressHome();
    fnd::LogCapture log;
    // No word reaches the app: only what it saved on its way to the background is found.
    relaunch();
    EXPECT_EQ(log.matching("new drink").size(), 1u);
    EXPECT_EQ(log.matching("44 cl of 5,0 %").size(), 1u);
    expectOnlyTheDrinkAddedBefore();
    EXPECT_FALSE(pendingOnDisk());
    // The deletion was saved at that launch: a second one finds the same.
    relaunch();
    expectOnlyTheDrinkAddedBefore();
}

TEST_F(UnconfirmedDrink, KilledWithTheEditorOpenAndNothingSavedSinceNothingAddedIsLost) {
    ASSERT_NE(openEditorForANewDrink(), nullptr);
    relaunch();
    expectOnlyTheDrinkAddedBefore();
}

TEST_F(UnconfirmedDrink, BackFromTheBackgroundAndAddedTheNewDrinkIsKeptOnce) {
    auto* editor = openEditorForANewDrink();
    ASSERT_NE(editor, nullptr);
    auto added = editor->drink();
    phone().pressHome();
    phone().runFor(60.0);
    phone().pressHome();
    phone().runFor(1.0);
    ASSERT_EQ(top<AddDrinkController>(), editor);
    tapView(editor->doneButton(), 3.0);
    ASSERT_NE(top<DrinkController>(), nullptr);
    // Nothing of it is left for a launch to throw away, even one after a kill right now.
    EXPECT_FALSE(pendingOnDisk());
    const fnd::Date addedDate = *added->date();
    relaunch();
    auto found = storedDrinks();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].amount, 40.0f);
    EXPECT_EQ(found[1].type, 1);
    EXPECT_EQ(found[1].amount, 44.0f);
    EXPECT_EQ(found[1].date, addedDate);
    auto sessions = store::findAll<Session>();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->drinks().size(), 2u);
    expectScreenShowsTheStore();
}

TEST_F(UnconfirmedDrink, BackFromTheBackgroundAndThrownAwayTheNewDrinkIsGone) {
    auto* editor = openEditorForANewDrink();
    ASSERT_NE(editor, nullptr);
    phone().pressHome();
    phone().pressHome();
    phone().runFor(1.0);
    tapView(editor->abortButton(), 2.0);
    ASSERT_NE(top<DrinkController>(), nullptr);
    EXPECT_FALSE(pendingOnDisk());
    relaunch();
    expectOnlyTheDrinkAddedBefore();
}

// Done above the limit saves the new drink while it asks whether to add it.
class UnconfirmedDrinkAboveTheLimit : public UnconfirmedDrink {
protected:
    void SetUp() override {
        UnconfirmedDrink::SetUp();
        // Three large spirits just now: with a beer on top the session's peak passes 0.6.
        auto period = activeUser();
        for (int i = 0; i < 3; ++i) {
            auto shot = store::createEntity<Drink>();
            shot->setType(0);
            shot->setAmount(8);
            shot->setAlcoholContent(0.4f);
            shot->setDate(now() - 60.0 * (3 - i));
            shot->setUser(period);
        }
        BACCalculator::updateSessions(period);
        store::saveDefaultContext();
    }
    void openAndAskToAdd() {
        editor = openEditorForANewDrink();
        ASSERT_NE(editor, nullptr);
        tapView(editor->doneButton(), 1.0);
        ASSERT_NE(visibleText("LÄGG TILL"), nullptr);
        ASSERT_EQ(top<AddDrinkController>(), editor);
    }
    AddDrinkController* editor = nullptr;
};

TEST_F(UnconfirmedDrinkAboveTheLimit, KilledWhileTheWarningAsksTheNewDrinkIsNotKept) {
    openAndAskToAdd();
    EXPECT_EQ(pendingOnDisk(), std::optional<fnd::Value>(fnd::Value(editor->drink()->objectID())));
    relaunch();
    EXPECT_EQ(store::findAll<Drink>().size(), 4u);
    for (auto& drink : store::findAll<Drink>()) EXPECT_NE(drink->amount(), 44.0f);
    expectScreenShowsTheStore();
}

TEST_F(UnconfirmedDrinkAboveTheLimit, AddedDespiteTheWarningTheNewDrinkIsKept) {
    openAndAskToAdd();
    tapView(visibleText("LÄGG TILL"), 3.0);
    ASSERT_NE(top<DrinkController>(), nullptr);
    EXPECT_FALSE(pendingOnDisk());
    relaunch();
    auto found = storedDrinks();
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found.back().amount, 44.0f);
    expectScreenShowsTheStore();
}

}  // namespace
