/*
 * Checks the per-mille screen on its own: the counter's text and colour, the refresh timer, the
 * strip and invitation, the add button's cover, and the view's unloading and reloading. The
 * counter's rules are first tested as a plain function over a table of values, and the screen
 * tests then use that function with the model's per mille to work out the text they expect. Drinks
 * are logged straight into the store, which the screen does not notice by itself, so a test either
 * lets it appear again or waits for the ten-second refresh. Tests that need the view unloaded
 * first cover it with the information page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/UIColorTQ.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/InterfaceLoader.h"
#include "screens/InformationContentController.h"
#include "tests/screens/DrinkControllerPhone.h"

namespace {

using gfx::Rect;
using permilletest::kHour;
using permilletest::kMinute;
using permilletest::PerMilleScreen;

// ---- The counter's text, colour and over-limit text for a per mille

TEST(PerMilleCounter, ShowsTwoDecimalsWithACommaGreenUpTo0595AndMarksOver079) {
    // NaN answers false to every ordering comparison, so range checks alone could let it through
    // to the text; it has to show as zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 32-bit 0.005 lies just below 0.005 and would print as "0,00" with plain rounding, yet
    // "0,01" is expected. The 32-bit 0.79 lies just above the 64-bit 0.79, so it already counts as
    // over the limit. From there on the text is ">0,8" whatever the value.
    struct Case {
        float perMille;
        const char* text;
        bool red, overLimit;
    } cases[] = {
        {-0.3f, "0,00", false, false},
        {0.0f, "0,00", false, false},
        {-0.0f, "0,00", false, false},
        {nan, "0,00", false, false},
        {0.005f, "0,01", false, false},
        // The 32-bit 0.01 lies just below the 64-bit 0.01: the second rule gives "0,01".
        {0.01f, "0,01", false, false},
        {0.0149f, "0,01", false, false},
        {0.127f, "0,13", false, false},
        {0.5949f, "0,59", false, false},
        // The 32-bit 0.595 lies above the 64-bit 0.595.
        {0.595f, "0,60", true, false},
        {0.789f, "0,79", true, false},
        {0.79f, ">0,8", true, true},
        {2.5f, ">0,8", true, true},
    };
    for (const auto& c : cases) {
        // Names the value in a failure message, since all the cases share one expectation.
        SCOPED_TRACE(c.perMille);
        EXPECT_EQ(DrinkController::counterDisplayForPerMille(c.perMille),
                  (DrinkController::CounterDisplay{c.text, c.red, c.overLimit}));
    }
}

// ---- The screen

TEST_F(PerMilleScreen, IsTheFirstTabWithItsItemAndShowsZeroInGreenWithoutABar) {
    const auto& item = screen().customTabBarItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), "Promille");
    EXPECT_EQ(item->image(), gfx::Image::named("glass"));
    EXPECT_EQ(item->selectedImage(), gfx::Image::named("glass_selected"));
    // The tab bar shows the item's title in capitals.
    EXPECT_EQ(tabs().customTabBar()->labels()[0]->text(), "PROMILLE");

    EXPECT_TRUE(screen().isOnScreen());
    EXPECT_TRUE(screen().navigationController()->isNavigationBarHidden());
    EXPECT_EQ(counterText(), "0,00");
    EXPECT_EQ(counterColor(), tqGreenColor());
    EXPECT_EQ(screen().counterTextView()->alpha(), 0.0f);
    // The view ends at y 20 + 411 = 431, above the tab bar, which the tests tap at y 455.
    EXPECT_EQ(host::Headless::screenFrame(*screen().view()), Rect(0, 20, 320, 411));

    // The active period was asked for as the screen came into view.
    EXPECT_EQ(store::findAll<User>().size(), 1u);

    // Upright portrait is the one orientation accepted; even portrait upside down is refused.
    for (auto o : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::PortraitUpsideDown,
                   ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight})
        EXPECT_EQ(screen().shouldAutorotateToInterfaceOrientation(o), o == ui::InterfaceOrientation::Portrait);
}

TEST_F(PerMilleScreen, ItsInterfaceFileLoadsWithEveryOutlet) {
    // The check returns a list of problems, so an empty list means that the interface files it
    // covers load properly.
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
    // An outlet without its connection would stay null, and other tests that use it would then
    // crash instead of failing with a clear message.
    auto& s = screen();
    EXPECT_NE(s.addDrinkButton(), nullptr);
    EXPECT_NE(s.promilleIndicatorLabel(), nullptr);
    EXPECT_NE(s.promilleHeaderLabel(), nullptr);
    EXPECT_NE(s.addDrinkLabel(), nullptr);
    EXPECT_NE(s.arrowImage(), nullptr);
    EXPECT_NE(s.drinkScrollView(), nullptr);
    EXPECT_NE(s.promilleLabelView(), nullptr);
    EXPECT_NE(s.turnPhoneLabel(), nullptr);
    EXPECT_NE(s.counterTextView(), nullptr);
    EXPECT_NE(s.drinkView(), nullptr);
}

// Measures the texts in the layer's own font and size, so a change of either in the interface file
// is covered as well.
TEST_F(PerMilleScreen, TheNumberFitsOnTheScreenAtItsWidestText) {
    const auto& layer = *screen().promilleLabelView()->textLayer();
    ASSERT_NE(layer.font(), nullptr);
    gfx::TextStyle style;
    // The layer keeps its font and its font size apart, so the two have to be joined before
    // measuring.
    style.font = layer.font()->withSize(layer.fontSize());
    for (const char* text : {"0,00", "0,88", ">0,8"}) {
        auto layout = gfx::TextLayout::makeUncached(text, style);
        EXPECT_EQ(layout->lineCount(), 1) << text;
        EXPECT_LE(layout->size().width, screen().promilleLabelView()->frame().width()) << text;
        // The font needs glyphs for the digits, the comma and the greater-than sign.
        EXPECT_EQ(layout->unknownGlyphCount(), 0) << text;
    }
}

TEST_F(PerMilleScreen, CountsTheLatestSessionNowAndRefreshesEveryTenSeconds) {
    // An earlier session, long gone, and the latest one with two beers.
    logDrink(9 * kHour);
    auto first = logDrink(40 * kMinute);
    auto second = logDrink(20 * kMinute);
    reappear();

    // The expected value comes from the two recent beers alone; the drink of nine hours ago
    // belongs to an earlier session and must not count.
    const float latest = perMilleOf({first, second});
    EXPECT_EQ(counterText(), DrinkController::counterDisplayForPerMille(latest).text);
    EXPECT_NE(counterText(), "0,00");
    // Shows that counting all three drinks would give another text, so the match above really
    // tells the two ways apart.
    EXPECT_NE(counterText(), DrinkController::counterDisplayForPerMille(perMilleOf(store::findAll<Drink>())).text);
    EXPECT_EQ(counterColor(), tqGreenColor());

    // A strong drink logged now (drunk half an hour ago) shows at the next refresh, 10 s
    // after the one at the appearance, 1 s ago.
    const std::string before = counterText();
    // The screen does not appear again after this, so only its timer can bring the new value.
    logDrink(30 * kMinute, 20, 0.4f, 0);
    // With the 1 s since the appearance this makes 9.5 s, just before the refresh; the next second
    // takes it to 10.5 s, just after.
    host().runFor(8.5);
    EXPECT_EQ(counterText(), before);
    host().runFor(1.0);
    EXPECT_EQ(counterText(), ">0,8");
    EXPECT_EQ(counterColor(), tqRedColor());
    EXPECT_EQ(screen().counterTextView()->alpha(), 1.0f);
    EXPECT_TRUE(screen().overLimit());
}

TEST_F(PerMilleScreen, ShowsRedAbove0595WithoutTheOverLimitText) {
    // A strong drink an hour ago: between 0.595 and 0.79 for this man.
    logDrink(kHour, 14, 0.4f, 0);
    reappear();
    const float v = perMilleOf(store::findAll<Drink>());
    // If the model ever gave a value outside this band, the test would stop here instead of
    // blaming the colour or the text.
    ASSERT_GT(v, 0.595f);
    ASSERT_LE(v, 0.79f);
    EXPECT_EQ(counterText(), DrinkController::counterDisplayForPerMille(v).text);
    EXPECT_EQ(counterColor(), tqRedColor());
    // Red begins above 0.595 but the text only above 0.79, so between them the number is red and
    // the text stays invisible.
    EXPECT_EQ(screen().counterTextView()->alpha(), 0.0f);
}

TEST_F(PerMilleScreen, TheCounterRunsOnlyWhileTheScreenIsVisible) {
    host().tap(120, 455);  // the history tab
    host().runFor(0.5);
    // Leaving the screen drops the timer altogether, it is not merely paused.
    EXPECT_EQ(screen().calculateAlcholTimer(), nullptr);
    logDrink(30 * kMinute, 50, 0.4f, 0);
    // Time for six refreshes. The strong drink would show as ">0,8" if one of them still ran.
    host().runFor(60);
    EXPECT_EQ(counterText(), "0,00");

    host().tap(40, 455);
    // Far less than ten seconds, so the value must have been counted on appearing and not by the
    // first tick of the new timer.
    host().runFor(0.1);
    EXPECT_EQ(counterText(), ">0,8");
    ASSERT_NE(screen().calculateAlcholTimer(), nullptr);
    EXPECT_TRUE(screen().calculateAlcholTimer()->isValid());
}

TEST_F(PerMilleScreen, AppearingTwiceLeavesOneCounterTimerRunning) {
    // Holding the first timer keeps it alive, so it can still be asked whether it was stopped
    // after the screen has replaced it.
    auto firstTimer = screen().calculateAlcholTimer();
    ASSERT_NE(firstTimer, nullptr);
    // Called a second time with no disappearance in between. If the old timer were not
    // invalidated, two would refresh the counter side by side.
    screen().viewWillAppear(false);
    EXPECT_FALSE(firstTimer->isValid());
    ASSERT_NE(screen().calculateAlcholTimer(), nullptr);
    EXPECT_TRUE(screen().calculateAlcholTimer()->isValid());
}

TEST_F(PerMilleScreen, AnEmptyPeriodShowsTheInvitationAndAnEmptyStrip) {
    EXPECT_FALSE(screen().drinkScrollView()->hasDrinks());
    EXPECT_TRUE(host::Headless::isVisible(*screen().addDrinkLabel()));
    EXPECT_TRUE(host::Headless::isVisible(*screen().arrowImage()));

    // The older drink has type 2 and the newer one type 0, so the types read from the strip below
    // prove that it runs from oldest to newest.
    logDrink(30 * kMinute, 40, 0.05f, 2);
    logDrink(10 * kMinute, 4, 0.4f, 0);
    reappear();
    EXPECT_TRUE(screen().addDrinkLabel()->isHidden());
    EXPECT_TRUE(screen().arrowImage()->isHidden());
    const auto& strip = *screen().drinkScrollView();
    ASSERT_EQ(strip.drinkObjectsArray().size(), 2u);
    EXPECT_EQ(strip.drinkObjectsArray()[0]->type(), 2);
    EXPECT_EQ(strip.drinkObjectsArray()[1]->type(), 0);
    EXPECT_FALSE(strip.isHidden());
    EXPECT_EQ(strip.frame().y(), DrinkController::kStripTop);
    EXPECT_EQ(strip.alpha(), 1.0f);

    // The drinks are gone from the period: the next appearance empties the strip again.
    for (auto& drink : store::findAll<Drink>()) store::deleteObject(drink);
    // Deleting from the store does not tell the screen, so it takes an appearance to empty the
    // strip and bring the invitation back.
    reappear();
    EXPECT_FALSE(screen().drinkScrollView()->hasDrinks());
    EXPECT_FALSE(screen().addDrinkLabel()->isHidden());
    EXPECT_FALSE(screen().arrowImage()->isHidden());
}

TEST_F(PerMilleScreen, ItsPartsComeBackInSevenTenthsOfASecondWithoutASound) {
    // Waits 1 s after the return, which is more than the 0.7 s the parts need.
    reappear();
    struct Part {
        std::shared_ptr<ui::View> view;
        float shownTop;
    } parts[] = {
        {screen().promilleHeaderLabel(), 167}, {screen().promilleLabelView(), 29},
        {screen().promilleIndicatorLabel(), 29}, {screen().addDrinkLabel(), 319},
        {screen().arrowImage(), 292},           {screen().turnPhoneLabel(), 288},
        {screen().counterTextView(), 0},
    };
    // These are the same shown tops that the add button's closing animation moves the parts away
    // from.
    for (const auto& part : parts) EXPECT_EQ(part.view->frame().y(), part.shownTop);
    EXPECT_EQ(screen().promilleHeaderLabel()->alpha(), 1.0f);
    EXPECT_EQ(screen().promilleLabelView()->alpha(), 1.0f);
    // The hint stays invisible while it is hidden; the over-limit text only shows over 0.79.
    EXPECT_TRUE(screen().turnPhoneLabel()->isHidden());
    EXPECT_EQ(screen().counterTextView()->alpha(), 0.0f);
    // Only the two tab changes are heard.
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"menyval.wav.caf", 0.02f},
                                                                   {"menyval.wav.caf", 0.02f}}));
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 0.0f);
}

TEST_F(PerMilleScreen, LeavingHidesTheAddButtonCoverAndDeselectsTheButton) {
    auto cover = screen().animatedDrinkButton();
    ASSERT_NE(cover, nullptr);
    // The cover lies exactly on the add button and takes no touches, so a tap there still reaches
    // the button.
    EXPECT_EQ(cover->frame(), screen().addDrinkButton()->frame());
    EXPECT_FALSE(cover->isUserInteractionEnabled());
    EXPECT_EQ(cover->alpha(), 1.0f);
    // Just below the big picture, which flies over it.
    const auto& siblings = screen().drinkView()->superview()->subviews();
    ASSERT_GE(siblings.size(), 2u);
    // Subviews are ordered from back to front: the last is the big picture on top, and the one
    // before it is the cover.
    EXPECT_EQ(siblings[siblings.size() - 2], cover);
    EXPECT_EQ(siblings.back(), screen().drinkView());

    // Selected by hand, so that leaving the screen has something to undo.
    screen().addDrinkButton()->setSelected(true);
    host().tap(120, 455);
    host().runFor(0.5);
    EXPECT_EQ(cover->alpha(), 0.0f);
    EXPECT_FALSE(screen().addDrinkButton()->isSelected());
    host().tap(40, 455);
    host().runFor(0.1);
    EXPECT_EQ(cover->alpha(), 1.0f);
}

TEST_F(PerMilleScreen, GivesTheBigPictureOfEachDrinkType) {
    // The position in this list is the drink type, so type 0 is the shot and type 4 the drink.
    const char* names[] = {"shot", "beer", "wine", "bottle", "drink"};
    for (int type = 0; type < 5; ++type) {
        // Checked first because two missing images would both be null and would pass the
        // comparison below.
        ASSERT_NE(DrinkController::getImageForType(type), nullptr) << type;
        EXPECT_EQ(DrinkController::getImageForType(type), gfx::Image::named(names[type]));
    }
    // The values just outside the range from 0 to 4 give no picture.
    EXPECT_EQ(DrinkController::getImageForType(-1), nullptr);
    EXPECT_EQ(DrinkController::getImageForType(5), nullptr);
}

}  // namespace

namespace {

TEST_F(PerMilleScreen, TheInformationButtonOpensTheCalculationPageWithItsBarUntilItIsLeft) {
    auto info = host().findWithAccessibilityIdentifier("promilleInfoButton");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(host::Headless::isVisible(*info));
    host().tap(*info);
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"menyval.wav.caf", 0.02f}}));
    host().runFor(0.5);

    auto* navigation = screen().navigationController();
    auto* page = dynamic_cast<InformationContentController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    // The button opens the page at this index and marks it as pushed for information.
    EXPECT_EQ(page->selectedPage(), 3);
    EXPECT_TRUE(page->pushedAsInfoView());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // The push takes the screen out of view, which also ends its counter timer.
    EXPECT_FALSE(screen().isOnScreen());
    EXPECT_EQ(screen().calculateAlcholTimer(), nullptr);
    // The way back is a custom view inside the left bar button item, so the view is fetched here
    // and tapped itself.
    auto back = page->navigationItem().leftBarButtonItem()->customView();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size, (gfx::Size{110, 40}));

    sounds->clear();
    host().tap(*back);
    host().runFor(0.5);
    EXPECT_EQ(navigation->topViewController(), &screen());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(screen().isOnScreen());
    // Coming back by a pop starts a timer again, just as a change of tab does.
    ASSERT_NE(screen().calculateAlcholTimer(), nullptr);
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"back.wav.caf", 0.02f}}));
}

}  // namespace

namespace {

TEST_F(PerMilleScreen, AnUnloadedViewComesBackWithANewCoverAndItsCounter) {
    // Logged without an appearance, so the old view still shows zero, and the ">0,8" at the end
    // must have been counted for the new view.
    logDrink(30 * kMinute, 20, 0.4f, 0);
    // Keeping the old cover alive also means that the new one cannot be given the same address, so
    // comparing the two pointers is meaningful.
    auto oldCover = screen().animatedDrinkButton();
    // Covered by the information page, the view goes with a memory warning.
    host().tap(*host().findWithAccessibilityIdentifier("promilleInfoButton"));
    host().runFor(0.5);
    screen().simulateMemoryWarning();
    ASSERT_FALSE(screen().isViewLoaded());
    // The outlets are cleared along with the view, so code that runs while the screen is covered
    // has to expect null.
    EXPECT_EQ(screen().promilleLabelView(), nullptr);
    EXPECT_EQ(screen().drinkScrollView(), nullptr);
    EXPECT_EQ(screen().addDrinkButton(), nullptr);
    EXPECT_EQ(screen().drinkView(), nullptr);

    // Popping brings the screen back into view, and this makes it load its view anew.
    screen().navigationController()->popViewControllerAnimated(true);
    host().runFor(1.0);
    ASSERT_TRUE(screen().isViewLoaded());
    ASSERT_NE(screen().animatedDrinkButton(), nullptr);
    EXPECT_NE(screen().animatedDrinkButton(), oldCover);
    // The cover has to be built again for every loaded view and placed on the new add button.
    EXPECT_EQ(screen().animatedDrinkButton()->frame(), screen().addDrinkButton()->frame());
    EXPECT_EQ(counterText(), ">0,8");
    EXPECT_EQ(counterColor(), tqRedColor());
    // The strip is filled again from the stored drinks, since its old view and the arrays in it
    // are gone.
    EXPECT_EQ(screen().drinkScrollView()->drinkObjectsArray().size(), 1u);
    // The new strip names the screen as its delegate.
    EXPECT_EQ(screen().drinkScrollView()->delegate().get(),
              static_cast<TQDrinkScrollViewDelegate*>(&screen()));
}

}  // namespace

namespace {

// Where a view stands on screen while it animates, in its superview.
float shownTop(const ui::View& view) {
    // The position is the layer's centre, so half the height is taken off: a layer 100 high with
    // its centre at y 337 has its top at 287.
    const auto p = view.layer()->presentation();
    return p.position.y - p.bounds.height() / 2;
}

TEST_F(PerMilleScreen, AFreshlyLoadedViewShowsItsPartsInPlaceWithoutMovingThem) {
    // Covered by the information page, the view goes with a memory warning; coming back it
    // loads from its file and the show animation runs over it.
    host().tap(*host().findWithAccessibilityIdentifier("promilleInfoButton"));
    host().runFor(0.5);
    screen().simulateMemoryWarning();
    ASSERT_FALSE(screen().isViewLoaded());
    screen().navigationController()->popViewControllerAnimated(true);
    host().runFor(0.35 + 0.3);  // the slide back, and the show animation halfway

    // Taken after the reload, so the pointers belong to the new view. The turn-phone hint is not
    // part of this table.
    struct Part {
        std::shared_ptr<ui::View> view;
        float top;
    } parts[] = {
        {screen().promilleHeaderLabel(), 167}, {screen().promilleLabelView(), 29},
        {screen().promilleIndicatorLabel(), 29}, {screen().addDrinkLabel(), 319},
        {screen().arrowImage(), 292},           {screen().counterTextView(), 0},
    };
    for (const auto& part : parts) {
        ASSERT_NE(part.view, nullptr);
        // Halfway through the animation a header sliding in from its hidden top of 147 would still
        // be short of 167. Exact equality on the presentation layer shows that nothing moves.
        EXPECT_EQ(shownTop(*part.view), part.top);
        // The frame alone would not do, because it holds the end value even while a part is still
        // moving.
        EXPECT_EQ(part.view->frame().y(), part.top);
    }
}

}  // namespace
