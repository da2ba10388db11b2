#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kit/TQBoldLabel.h"
#include "kit/TQLightLabel.h"
#include "kit/TQRegularLabel.h"
#include "kit/TQUltraLightLabel.h"
#include "screens/SetInformationController.h"
#include "tests/journey/JourneyPhone.h"
#include "tests/look/ScreenInk.h"

namespace {

using journey::kHour;
using journey::kMinute;
using looktest::ScreenInk;

// The real app at two pixels a point, where a text's ink is measured against what lies
// around it on the screen.
class TextInk : public journey::Journey {
protected:
    // A first start up to the profile entry, whose rulers show their names.
    SetInformationController* openProfileEntry() {
        launch(2);
        tapIdentifier("warning.done", 1.5);
        tapIdentifier("secondWarning.done", 1.5);
        return top<SetInformationController>();
    }

    // A phone set up earlier, with these drinks (minutes before now, type, cl, fraction)
    // in its running period.
    void launchWithDrinks(const std::vector<std::tuple<double, int, float, float>>& drinks) {
        storeCompletedFirstStart();
        fnd::UserDefaults::standard().setBool("kHasSeenTurnPhoneMessage", true);
        ASSERT_TRUE(store::setupDefaultStore());
        auto period = store::createEntity<User>();
        period->setMale(true);
        period->setWeight(80.0f);
        period->setHeight(1.8f);
        period->setAge(30.0f);
        period->setCreationDate(now() - 5 * kHour);
        for (const auto& [minutes, type, amount, content] : drinks) {
            auto drink = store::createEntity<Drink>();
            drink->setType(type);
            drink->setAmount(amount);
            drink->setAlcoholContent(content);
            drink->setDate(now() - minutes * kMinute);
            drink->setUser(period);
        }
        BACCalculator::updateSessionsUsingDrinkAlterationDate(period, fnd::Date::distantPast());
        ASSERT_TRUE(store::saveDefaultContext());
        store::closeDefaultStore();
        launch(2);
    }

    // The add button, and the editor for a new drink once its rulers have settled.
    AddDrinkController* openNewDrinkEditor() {
        tapIdentifier("addDrinkButton", 2.5);
        phone().runFor(1.0);
        return top<AddDrinkController>();
    }

    // The visible ruler of a type on the screen.
    std::shared_ptr<TQSideScrollView> ruler(int type) {
        for (auto& r : phone().findAll<TQSideScrollView>())
            if (r->type() == type && host::Headless::isVisible(*r)) return r;
        return nullptr;
    }

    ScreenInk inkOf(ui::View& view) { return ScreenInk::of(phone(), view); }
};

// ---- The rulers' numbers

struct Shown {
    std::optional<int> value;  // none: the text the screen shows by itself
    const char* text;
};

struct RulerCase {
    const char* quantity;
    int type;
    // The texts that reach furthest up (Å, Ö, %) and down (g, the comma), and the widest.
    std::vector<Shown> shown;
};

std::ostream& operator<<(std::ostream& os, const RulerCase& c) { return os << c.quantity; }

class RulerNumberInk : public TextInk, public ::testing::WithParamInterface<RulerCase> {};

TEST_P(RulerNumberInk, StandsAboveTheRulerLineClearOfTheMarkerAndUncut) {
    const RulerCase& c = GetParam();
    // The profile's rulers on the first start's entry, the drink's on the new-drink editor.
    if (c.type <= 3) {
        ASSERT_NE(openProfileEntry(), nullptr);
    } else {
        launchWithDrinks({});
        ASSERT_NE(openNewDrinkEditor(), nullptr);
    }
    auto picker = ruler(c.type);
    ASSERT_NE(picker, nullptr);
    const gfx::Rect display = host::Headless::screenFrame(*picker->textViewLabel());
    const gfx::Rect line = host::Headless::screenFrame(*picker->baseLine());
    const gfx::Rect marker = host::Headless::screenFrame(*picker->selectionMarker());
    for (const Shown& shown : c.shown) {
        SCOPED_TRACE(shown.text);
        if (shown.value) picker->setScrollStartValue(*shown.value);
        phone().runFor(0.1);
        ASSERT_EQ(rulerText(*picker), shown.text);
        const ScreenInk ink = inkOf(*picker->textViewLabel());
        ASSERT_FALSE(ink.empty());
        EXPECT_LT(ink.bottom(), ink.pixelTop(line)) << ink << ", the line's top at " << line.y();
        // Not within a point of the centre marker.
        EXPECT_FALSE(ink.comesNear(marker, ink.scale())) << ink << ", the marker's top at " << marker.y();
        // A glyph cut at the display's edge would end on it.
        EXPECT_TRUE(ink.standsInside(display)) << ink;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, RulerNumberInk,
    ::testing::Values(RulerCase{"sex", 0, {{{}, "KÖN"}, {1, "KVINNA"}, {0, "MAN"}}},
                      RulerCase{"weight", 1, {{{}, "VIKT"}, {71, "71 kg"}, {220, "220 kg"}, {40, "40 kg"}}},
                      RulerCase{"height", 2, {{{}, "LÄNGD"}, {172, "172 cm"}, {220, "220 cm"}}},
                      RulerCase{"age", 3, {{{}, "ÅLDER"}, {18, "18 år"}, {120, "120 år"}}},
                      RulerCase{"amount", 4, {{40, "40 cl"}, {100, "100 cl"}, {4, "4 cl"}}},
                      RulerCase{"alcohol", 5, {{45, "4,5 %"}, {1000, "100,0 %"}, {400, "40,0 %"}}}),
    [](const auto& info) { return std::string(info.param.quantity); });

// ---- The drink editor's type titles

struct TitleCase {
    int type;
    const char* title;
};

std::ostream& operator<<(std::ostream& os, const TitleCase& c) { return os << c.title; }

class TypeTitleInk : public TextInk, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TypeTitleInk, StandsClearOfTheAmountUnderItAndUncut) {
    const TitleCase& c = GetParam();
    launchWithDrinks({});
    AddDrinkController* opened = openNewDrinkEditor();
    ASSERT_NE(opened, nullptr);
    AddDrinkController& editor = *opened;
    // A new phone's first drink opens as a beer. Taps on the carousel's halves step the
    // type; a step away and back shows the beer's title again.
    const gfx::Rect area = host::Headless::screenFrame(*editor.drinkScrollTapAreaView());
    auto step = [&](bool right) {
        phone().tap(area.x() + area.width() * (right ? 0.8f : 0.2f), area.midY());
        phone().runFor(1.0);
    };
    if (c.type == 1) step(true), step(false);
    for (int t = 1; t < c.type; ++t) step(true);
    if (c.type == 0) step(false);
    ASSERT_EQ(editor.drink()->type(), c.type);
    auto& title = *editor.drinkTypeLabel();
    ASSERT_EQ(title.text(), c.title);
    ASSERT_TRUE(host::Headless::isVisible(title));
    ASSERT_EQ(title.alpha(), 1.0f);

    const ScreenInk titleInk = inkOf(title);
    const ScreenInk amountInk = inkOf(*editor.amountSelectionView()->textViewLabel());
    ASSERT_FALSE(titleInk.empty());
    ASSERT_FALSE(amountInk.empty());
    // Two lines of title over a number: four points of black between them at the least, a
    // gap that still shows on a screen of one pixel a point.
    const int reach = 4 * titleInk.scale();
    EXPECT_FALSE(titleInk.meets(amountInk, reach))
        << "title " << titleInk << ", amount " << rulerText(*editor.amountSelectionView()) << " " << amountInk
        << ", " << titleInk.distanceTo(amountInk, reach) << " pixels apart";
    EXPECT_TRUE(titleInk.standsInside(host::Headless::screenFrame(title))) << titleInk;
}

INSTANTIATE_TEST_SUITE_P(EveryType, TypeTitleInk,
                         ::testing::Values(TitleCase{0, "SPRIT"}, TitleCase{1, "ÖL"}, TitleCase{2, "VIN"},
                                           TitleCase{3, "CIDER/\nBLANDDRYCK"}, TitleCase{4, "DRINK"}),
                         [](const auto& info) { return std::to_string(info.param.type); });

// ---- The per-mille counter

struct CounterCase {
    const char* name;
    std::vector<std::tuple<double, int, float, float>> drinks;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const CounterCase& c) { return os << c.name; }

class CounterInk : public TextInk, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterInk, FitsItsFrameAndMeetsNeitherItsSignNorItsHeading) {
    const CounterCase& c = GetParam();
    launchWithDrinks(c.drinks);
    auto* screen = top<DrinkController>();
    ASSERT_NE(screen, nullptr);
    phone().runFor(11.0);  // the counter's next round
    ASSERT_EQ(counterText(*screen), c.text);

    auto& counter = *screen->promilleLabelView();
    const ScreenInk number = inkOf(counter);
    const ScreenInk sign = inkOf(*screen->promilleIndicatorLabel());
    const ScreenInk heading = inkOf(*screen->promilleHeaderLabel());
    ASSERT_FALSE(sign.empty());
    ASSERT_FALSE(heading.empty());
    EXPECT_TRUE(number.standsInside(host::Headless::screenFrame(counter))) << number;
    EXPECT_TRUE(sign.standsInside(host::Headless::screenFrame(*screen->promilleIndicatorLabel()))) << sign;
    EXPECT_FALSE(number.meets(sign, number.scale())) << number << ", ‰ " << sign;
    EXPECT_FALSE(number.meets(heading, number.scale())) << number << ", heading " << heading;
}

INSTANTIATE_TEST_SUITE_P(
    ZeroAndOverTheTop, CounterInk,
    ::testing::Values(CounterCase{"zero", {}, "0,00"},
                      CounterCase{"over0_8",
                                  {{150, 1, 50, 0.05f}, {100, 2, 20, 0.12f}, {60, 1, 50, 0.05f}, {25, 2, 20, 0.12f}},
                                  ">0,8"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The editor's header

struct HeaderCase {
    const char* name;
    int beers;  // half litres at 5 %, over the last days
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.name; }

class WeekCountInk : public TextInk, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(WeekCountInk, KeepsClearOfTheAbortButtonAndItsInformationButton) {
    const HeaderCase& c = GetParam();
    std::vector<std::tuple<double, int, float, float>> drinks;
    for (int i = 0; i < c.beers; ++i) drinks.emplace_back(240 - 20 * i, 1, 50.0f, 0.05f);
    launchWithDrinks(drinks);
    AddDrinkController* opened = openNewDrinkEditor();
    ASSERT_NE(opened, nullptr);
    AddDrinkController& editor = *opened;
    auto& count = *editor.navHeaderLabel();
    ASSERT_EQ(count.text(), c.text);

    const ScreenInk countInk = inkOf(count);
    const ScreenInk abortInk = inkOf(*editor.abortButton());
    const ScreenInk infoInk = inkOf(*editor.navButton());
    ASSERT_FALSE(abortInk.empty());
    ASSERT_FALSE(infoInk.empty());
    // A clear gap of some points after the button's edge, as between any two controls.
    EXPECT_GE(countInk.left() - abortInk.right(), 6 * countInk.scale()) << countInk << ", abort " << abortInk;
    EXPECT_FALSE(countInk.meets(infoInk, countInk.scale())) << countInk << ", information " << infoInk;
    // The label is as wide as its text; above and below it has room, and nothing is cut.
    const gfx::Rect frame = host::Headless::screenFrame(count);
    EXPECT_GT(countInk.top(), countInk.pixelTop(frame)) << countInk;
    EXPECT_LT(countInk.bottom(), countInk.pixelBottom(frame)) << countInk;
}

INSTANTIATE_TEST_SUITE_P(NoneAndMany, WeekCountInk,
                         ::testing::Values(HeaderCase{"none", 0, "0 ENHETER SENASTE VECKAN"},
                                           HeaderCase{"twelve_beers", 12, "19 ENHETER SENASTE VECKAN"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
