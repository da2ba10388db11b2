#include <gtest/gtest.h>

#include "controls/TQSideScrollView.h"
#include "screens/DrinkController.h"
#include "screens/SecondWarningController.h"
#include "screens/SetInformationController.h"
#include "screens/WarningController.h"
#include "tests/journey/JourneyPhone.h"

namespace {

using namespace journey;

TEST_F(Journey, AFirstStartLeadsThroughBothWarningsAndTheProfileIntoThePerMilleTabAndStaysAway) {
    launch();
    ASSERT_NE(top<WarningController>(), nullptr);
    EXPECT_NE(visibleText("INNAN DU BÖRJAR"), nullptr);
    tapIdentifier("warning.done");
    ASSERT_NE(top<SecondWarningController>(), nullptr);
    EXPECT_NE(visibleText("HÅLL DIG UNDER\n0,6 PROMILLE"), nullptr);
    tapIdentifier("secondWarning.done");
    auto* entry = top<SetInformationController>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(rulerText(*entry->weightSelectionView()), "VIKT");

    // Done does nothing until every ruler has been chosen.
    tapIdentifier("profileEntry.done");
    EXPECT_EQ(top<SetInformationController>(), entry);
    stepRuler(*entry->genderSelectionView(), -1);
    stepRuler(*entry->weightSelectionView(), -8);
    stepRuler(*entry->lengthSelectionView(), -2);
    tapIdentifier("profileEntry.done");
    EXPECT_EQ(top<SetInformationController>(), entry);
    stepRuler(*entry->ageSelectionView(), 5);
    EXPECT_EQ(rulerText(*entry->genderSelectionView()), "KVINNA");
    EXPECT_EQ(rulerText(*entry->weightSelectionView()), "62 kg");
    EXPECT_EQ(rulerText(*entry->lengthSelectionView()), "168 cm");
    EXPECT_EQ(rulerText(*entry->ageSelectionView()), "30 år");
    tapIdentifier("profileEntry.done", 1.5);

    // The flow has gone: the per-mille tab, empty, green, inviting the first drink.
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    auto* drinks = top<DrinkController>();
    ASSERT_NE(drinks, nullptr);
    EXPECT_TRUE(host::Headless::isVisible(*drinks->view()));
    // Between the status bar and the tab bar, as its interface file is laid out.
    EXPECT_EQ(host::Headless::screenFrame(*drinks->view()), gfx::Rect(0, 20, 320, 411));
    EXPECT_EQ(counterText(*drinks), "0,00");
    EXPECT_EQ(counterColor(*drinks), tqGreenColor());
    EXPECT_TRUE(host::Headless::isVisible(*drinks->addDrinkLabel()));
    auto period = activeUser();
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->male(), false);
    EXPECT_EQ(period->weight(), 62.0f);
    EXPECT_EQ(period->height(), 1.68f);
    EXPECT_EQ(period->age(), 30.0f);

    // Home, and the system ends the app: the next start goes straight to the tabs, with
    // the same period and its profile.
    phone().pressHome();
    relaunch();
    EXPECT_EQ(tabs().modalViewController(), nullptr);
    EXPECT_NE(top<DrinkController>(), nullptr);
    auto again = activeUser();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->creationDate(), std::optional<fnd::Date>(test::kStart));
    EXPECT_EQ(again->male(), false);
    EXPECT_EQ(again->weight(), 62.0f);
    EXPECT_EQ(again->height(), 1.68f);
    EXPECT_EQ(again->age(), 30.0f);
}

// A quick second tap on "KLAR" lands where the tab bar's Information button lies under
// the closing flow; while the flip runs it must do nothing.
TEST_F(Journey, ASecondTapOnDoneWhileTheFlowFlipsAwayDoesNothingAndTheTabsWorkAfterIt) {
    gfx::Point done;
    for (double gap : {0.05, 0.1, 0.15}) {
        SCOPED_TRACE(gap);
        TearDown();
        SetUp();  // a new phone, out of the box
        launch();
        tapIdentifier("warning.done");
        tapIdentifier("secondWarning.done");
        auto* entry = top<SetInformationController>();
        ASSERT_NE(entry, nullptr);
        stepRuler(*entry->genderSelectionView(), -1);
        stepRuler(*entry->weightSelectionView(), -1);
        stepRuler(*entry->lengthSelectionView(), -1);
        stepRuler(*entry->ageSelectionView(), 1);
        auto button = phone().findWithAccessibilityIdentifier("profileEntry.done");
        ASSERT_NE(button, nullptr);
        const gfx::Rect f = host::Headless::screenFrame(*button);
        done = gfx::Point{f.midX(), f.midY()};

        phone().tap(done);  // down, 0.05 s, up: the flow starts to flip away
        phone().runFor(gap);
        phone().tap(done);
        phone().runFor(1.0);
        EXPECT_EQ(tabs().modalViewController(), nullptr);
        EXPECT_EQ(tabs().selectedIndex(), 0) << "the second tap reached the tab bar";
        EXPECT_NE(top<DrinkController>(), nullptr);
    }

    // After the flip the same place is the tab bar's Information button, and it works.
    phone().tap(done);
    phone().runFor(1.0);
    EXPECT_EQ(tabs().selectedIndex(), 2);
}

}  // namespace
