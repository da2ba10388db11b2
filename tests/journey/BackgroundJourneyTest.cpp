/*
 * Sends the app to the background while the drink editor is still moving and checks what becomes
 * of the drink. Every gesture in the list at the end runs through two tests. One compares the
 * drink right after the home button with the drink 30 seconds later and after a relaunch; the
 * other returns to the editor and checks that carousel, ruler and drink agree. The fixture first
 * brings the app to an open editor with one stored drink.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/journey/JourneyPhone.h"

namespace {

using namespace journey;

// What the store keeps of a drink.
struct Kept {
    // Optional, so that an unset value stays distinct from zero when two copies are compared.
    std::optional<std::int32_t> type;
    std::optional<float> amount, alcoholContent;
    std::optional<fnd::Date> date;
    bool operator==(const Kept&) const = default;
};
// Copies the values out, so later writes to the live drink cannot change the copy it is compared
// with.
Kept kept(const Drink& drink) { return {drink.type(), drink.amount(), drink.alcoholContent(), drink.date()}; }
// GoogleTest finds this by its name and uses it in failure messages. Unset values are printed as
// -1.
void PrintTo(const Kept& k, std::ostream* os) {
    *os << "type " << k.type.value_or(-1) << ", " << k.amount.value_or(-1) << " cl, "
        << k.alcoholContent.value_or(-1) << ", date " << (k.date ? k.date->timeIntervalSinceReferenceDate() : -1);
}

struct Gesture {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // What the finger does on the editor just before the home button; it may still be down.
    std::function<void(host::Headless&, AddDrinkController&)> act;
};

class LeavingTheEditor : public Journey, public ::testing::WithParamInterface<Gesture> {
protected:
    void SetUp() override {
        Journey::SetUp();
        storeCompletedFirstStart();
        launch();
        // The drink is made through the editor, then opened again from the list, so the gestures
        // act on one that is already stored.
        drink = addDrinkThroughEditor();
        ASSERT_NE(drink, nullptr);
        auto* drinks = top<DrinkController>();
        ASSERT_NE(drinks, nullptr);
        tapView(drinks->drinkScrollView()->drinksArray().at(0), 2.0);
        editor = top<AddDrinkController>();
        ASSERT_NE(editor, nullptr);
        tapView(editor->editButton());
    }
    std::shared_ptr<Drink> drink;
    // Not owned. The tests use it only before a relaunch, which builds the screens anew.
    AddDrinkController* editor = nullptr;
};

// The drink in the editor is exactly what the trip to the background saved: nothing that
// was still moving writes into it while the app is away, so a kill there loses nothing.
TEST_P(LeavingTheEditor, NothingLandsInTheDrinkAfterTheBackgroundSave) {
    GetParam().act(phone(), *editor);
    phone().pressHome();
    // Read before the clock runs on, so it holds exactly what the home button left behind.
    const Kept atHome = kept(*drink);
    ASSERT_FALSE(store::defaultContext().hasChanges());

    phone().runFor(30);
    EXPECT_FALSE(store::defaultContext().hasChanges());
    EXPECT_EQ(kept(*drink), atHome);

    // The live object could still match by chance of memory; reading the drink back after a new
    // start shows what really reached the store.
    relaunch();
    auto stored = store::findAll<Drink>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(kept(*stored[0]), atHome);
}

// Back in front, the editor finishes what it was doing and the drink follows what it shows.
TEST_P(LeavingTheEditor, BackInFrontTheEditorEndsItsMovesAndTheDrinkFollowsThem) {
    GetParam().act(phone(), *editor);
    phone().pressHome();
    phone().runFor(30);
    phone().pressHome();
    phone().runFor(3);
    const float page = editor->scrollView()->bounds().width();
    const float offset = editor->scrollView()->contentOffset().x;
    EXPECT_EQ(std::fmod(offset, page), 0.0f) << "the carousel rests between two pictures";
    // The page number is the type: with pages 320 wide, an offset of 640 leaves no remainder and
    // gives type 2.
    EXPECT_EQ(drink->type(), static_cast<int>(offset / page));
    EXPECT_EQ(rulerText(*editor->amountSelectionView()),
              std::to_string(static_cast<int>(drink->amount().value_or(-1))) + " cl");
}

gfx::Rect frameOf(const ui::View& view) { return host::Headless::screenFrame(view); }

INSTANTIATE_TEST_SUITE_P(
    Gestures, LeavingTheEditor,
    ::testing::Values(
        Gesture{"TwoQuickTapsOnTheCarousel",
                [](host::Headless& phone, AddDrinkController& editor) {
                    const gfx::Rect area = frameOf(*editor.drinkScrollTapAreaView());
                    // The second once the first one's move is over; its own still runs.
                    phone.tap(area.maxX() - 20, area.midY());
                    phone.runFor(0.4);
                    phone.tap(area.maxX() - 20, area.midY());
                }},
        Gesture{"ACarouselFling",
                [](host::Headless& phone, AddDrinkController& editor) {
                    const gfx::Rect area = frameOf(*editor.drinkScrollTapAreaView());
                    // Covers nearly the whole width in 0.1 s, so the carousel is still gliding
                    // when the home button is pressed.
                    phone.drag({area.maxX() - 20, area.midY()}, {area.minX() + 20, area.midY()}, 0.1);
                }},
        Gesture{"ACarouselHeldHalfWay",
                [](host::Headless& phone, AddDrinkController& editor) {
                    const gfx::Rect area = frameOf(*editor.drinkScrollTapAreaView());
                    phone.touchDown(area.maxX() - 20, area.midY());
                    // Thirty steps of 6 points move the finger 180 points left in half a second.
                    // There is no release, so it is still down at the home button.
                    for (int i = 1; i <= 30; ++i) {
                        phone.runFor(1.0 / 60);
                        phone.touchMove(area.maxX() - 20 - 6.0f * i, area.midY());
                    }
                }},
        Gesture{"ARulerFling",
                [](host::Headless& phone, AddDrinkController& editor) {
                    const gfx::Rect ruler = frameOf(*editor.amountSelectionView());
                    phone.drag({ruler.maxX() - 40, ruler.midY()}, {ruler.minX() + 40, ruler.midY()}, 0.1);
                }},
        Gesture{"ARulerTappedTwice",
                [](host::Headless& phone, AddDrinkController& editor) {
                    const gfx::Rect ruler = frameOf(*editor.amountSelectionView());
                    phone.tap(ruler.maxX() - 40, ruler.midY());
                    // No time runs between the taps, so the second arrives before the ruler can
                    // have moved for the first.
                    phone.tap(ruler.maxX() - 40, ruler.midY());
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
