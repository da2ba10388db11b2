/*
 * Takes the per-mille screen through adding, viewing and deleting a drink, and checks what is
 * shown, heard and stored after each step. The tests drive one launched app with taps, and runFor
 * lets its animations play, so an expectation holds only at the moment reached by the taps and
 * waits before it. The usual road is openEditorForNewDrink, which ends with the editor on top of
 * the navigation stack, then tapDoneAndComeBack, which ends as the picture starts to fly. The
 * fixture's lookups lead from a stored drink to its item in the strip, and from that to the item's
 * icon and time label.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/AddDrinkController.h"
#include "screens/InformationContentController.h"
#include "tests/screens/DrinkControllerPhone.h"

namespace {

using gfx::Point;
using gfx::Rect;
using permilletest::kHour;
using permilletest::kMinute;
using Plays = std::vector<std::pair<std::string, float>>;

// Searches depth first, the view itself before its subviews, and returns the first button whose
// current title equals the text exactly. Null means that no button in the tree has it.
ui::Button* buttonTitled(ui::View& view, const std::string& title) {
    if (auto* button = dynamic_cast<ui::Button*>(&view); button && button->currentTitle() == title) return button;
    for (const auto& sub : view.subviews())
        if (auto* found = buttonTitled(*sub, title)) return found;
    return nullptr;
}

// Centres are compared rather than frames because the flying picture and the strip's icon need not
// have the same size.
Point centerOf(const Rect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

class AddRoad : public permilletest::PerMilleScreen {
protected:
    ui::NavigationController& navigation() { return *screen().navigationController(); }
    // The cast gives null when another controller is on top, so a null result also serves as the
    // check that no editor is showing.
    AddDrinkController* editor() { return dynamic_cast<AddDrinkController*>(navigation().topViewController()); }
    ui::Window& window() { return *delegate->window; }

    // The sounds asked for, without the pickers' clicks.
    Plays soundsWithoutClicks() const {
        Plays out = heard();
        // The remaining plays keep their order, so the result can be compared with an ordered list
        // of sounds.
        out.erase(std::remove_if(out.begin(), out.end(), [](const auto& p) { return p.first == "klick.caf"; }),
                  out.end());
        return out;
    }

    void tapAddButton() { host().tap(*screen().addDrinkButton()); }
    // The add button, the closing parts and the editor's slide in, and its first settling.
    AddDrinkController& openEditorForNewDrink() {
        tapAddButton();
        host().runFor(0.7 + 0.4 + 1.0);
        auto* e = editor();
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // Done on a new drink without a warning: the editor fades out in 0.4 s and pops; once
    // the pop's slide is over the per-mille screen has appeared and the fly-in begins.
    void tapDoneAndComeBack() {
        // The editor must already be on top here, because editor() is dereferenced without a
        // check.
        host().tap(*editor()->doneButton());
        host().runFor(0.4 + 0.4);
    }
    // The item of a strip drink, and its picture.
    std::shared_ptr<ui::View> itemOf(const std::shared_ptr<Drink>& drink) {
        const auto& strip = *screen().drinkScrollView();
        // The strip holds its drinks and their item views in two arrays with matching indices, so
        // the index of the drink is also that of its view.
        for (size_t i = 0; i < strip.drinkObjectsArray().size(); ++i)
            if (strip.drinkObjectsArray()[i] == drink) return strip.drinksArray()[i];
        return nullptr;
    }
    // Looks at the direct subviews only and knows the icon by its tag; null if the item has none.
    static std::shared_ptr<ui::View> iconOf(const ui::View& item) {
        for (const auto& sub : item.subviews())
            if (sub->tag() == TQDrinkScrollView::kIconTag) return sub;
        return nullptr;
    }
    static std::shared_ptr<ui::View> timeOf(const ui::View& item) {
        for (const auto& sub : item.subviews())
            if (sub->tag() == TQDrinkScrollView::kTimeLabelTag) return sub;
        return nullptr;
    }
    // Reads the drinks of the active period in date order and takes the last one; null while the
    // period is empty.
    std::shared_ptr<Drink> newestDrink() {
        auto drinks = User::updateActiveUser(now())->drinksSortedByDate();
        return drinks.empty() ? nullptr : drinks.back();
    }
    // The tops and alphas of the counter's parts, as the show and hide animation leaves them.
    void expectPartsAt(bool shown) {
        // Closing moves the upper parts up and the lower ones down by about 20 points: the header
        // goes from 167 to 147, the add label from 319 to 340.
        struct Part {
            std::shared_ptr<ui::View> view;
            float hiddenTop, shownTop;
        } parts[] = {
            {screen().turnPhoneLabel(), 308, 288},  {screen().promilleHeaderLabel(), 147, 167},
            {screen().promilleLabelView(), 9, 29},  {screen().promilleIndicatorLabel(), 9, 29},
            {screen().addDrinkLabel(), 340, 319},   {screen().arrowImage(), 311, 292},
            {screen().counterTextView(), -20, 0},
        };
        for (const auto& part : parts) {
            // The frame holds the end value as soon as an animation has been started, so this can
            // be asked right after a tap, before anything has visibly moved.
            EXPECT_EQ(part.view->frame().y(), shown ? part.shownTop : part.hiddenTop);
            // The over-limit text is left out because its alpha also depends on the per mille: it
            // stays at 0 after the parts return unless the value is over 0.79. Tests that care
            // check it themselves.
            if (part.view != screen().counterTextView()) {
                EXPECT_EQ(part.view->alpha(), shown ? 1.0f : 0.0f);
            }
        }
    }
};

// The tap sets the end values of the closing animation at once, but the editor is pushed only
// after the parts have finished moving. The test therefore looks at the tap, at half time and
// after the end.
TEST_F(AddRoad, TheAddButtonClosesThePartsAndThenPushesTheEditorForANewDrink) {
    tapAddButton();
    EXPECT_EQ(heard(), (Plays{{"plus.caf", 0.15f}}));
    EXPECT_TRUE(screen().addDrinkButton()->isSelected());
    expectPartsAt(false);
    EXPECT_EQ(screen().counterTextView()->alpha(), 0.0f);
    EXPECT_EQ(screen().drinkScrollView()->frame().y(), 307);
    EXPECT_EQ(screen().drinkScrollView()->alpha(), 0.0f);
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 1.0f);

    // The parts move for 0.7 s; the strip sinks from 287.
    host().runFor(0.35);
    // The presentation layer gives the position on screen during the animation. The position is
    // the layer's centre, so 50, half the strip's height, is taken off to get its top. The bounds
    // below show that it lies strictly between 287 and 307.
    const float stripShown = screen().drinkScrollView()->layer()->presentation().position.y - 50;
    EXPECT_GT(stripShown, 287.5f);
    EXPECT_LT(stripShown, 306.5f);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(screen().isOnScreen());

    // Now 0.75 s have passed since the tap, just over the 0.7 s of the closing.
    host().runFor(0.4);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->drink(), newestDrink());
    // The new drink is in the store as soon as the editor opens, before Done is tapped. Leaving
    // the editor by abort therefore has to remove it again.
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
    host().runFor(0.5);
    EXPECT_FALSE(screen().isOnScreen());
    EXPECT_EQ(screen().calculateAlcholTimer(), nullptr);
    // Deselected once the screen has gone.
    EXPECT_FALSE(screen().addDrinkButton()->isSelected());
    EXPECT_EQ(screen().animatedDrinkButton()->alpha(), 0.0f);
    EXPECT_EQ(soundsWithoutClicks(), (Plays{{"plus.caf", 0.15f}, {"dryckvyn_intro.caf", 0.15f}}));
}

TEST_F(AddRoad, TheFirstDrinkOfAPeriodFliesOntoTheFirstPlaceAndThePartsComeBackWithReady) {
    openEditorForNewDrink();
    sounds->clear();
    // Tapped here directly and not through tapDoneAndComeBack, because the window's lock has to be
    // seen right after the tap.
    host().tap(*editor()->doneButton());
    // The editor hands its picture to the window overlay: the window takes no touches.
    EXPECT_FALSE(window().isUserInteractionEnabled());
    host().runFor(0.4 + 0.4);

    ASSERT_EQ(navigation().topViewController(), &screen());
    const auto drink = newestDrink();
    ASSERT_NE(drink, nullptr);
    EXPECT_EQ(drink->type(), 1);
    // The overlay gave the picture back and the window its touches; the screen's own view
    // takes none while the picture flies.
    EXPECT_EQ(WindowOverlay::singleton().view()->superview(), nullptr);
    EXPECT_TRUE(window().isUserInteractionEnabled());
    EXPECT_FALSE(screen().view()->isUserInteractionEnabled());
    EXPECT_TRUE(screen().addDrinkButton()->isHidden());
    EXPECT_TRUE(screen().animatedDrinkButton()->isHidden());
    EXPECT_TRUE(host::Headless::isVisible(*screen().drinkView()));
    // A new drink starts as type 1, and the picture for that type is the beer.
    EXPECT_EQ(screen().drinkView()->image(), gfx::Image::named("beer"));
    // The invitation went with the first drink; the drink's item is there but invisible.
    EXPECT_TRUE(screen().addDrinkLabel()->isHidden());
    EXPECT_TRUE(screen().arrowImage()->isHidden());
    auto item = itemOf(drink);
    ASSERT_NE(item, nullptr);
    // The icon and the time stay unseen during the flight, so the drink is not shown twice.
    EXPECT_TRUE(iconOf(*item)->isHidden());
    EXPECT_EQ(timeOf(*item)->alpha(), 0.0f);
    EXPECT_EQ(screen().drinkScrollView()->nextAddViewXOrigin(), 24);

    // It shrinks to 0.55 and its centre lands on the item's icon.
    const auto target = screen().drinkView()->transform();
    // The first place starts at x 24 and the strip at y 287, so the move is 24 - 129 - 5 = -110
    // across and 287 - 66 - 8 = 213 down.
    EXPECT_EQ(target, (gfx::AffineTransform{0.55f, 0, 0, 0.55f, 24 - 129 - 5, 287 - 66 - 8}));
    // This compares the real positions on screen, so it fails if the layout moves and the numbers
    // in the transform do not follow.
    EXPECT_EQ(centerOf(host::Headless::screenFrame(*screen().drinkView())),
              centerOf(host::Headless::screenFrame(*iconOf(*item))));
    host().runFor(0.3);
    // The transform already holds its final 0.55, so the scale on the way has to be read from the
    // presentation layer. Without an animation it would be 0.55 here and fail the lower bound.
    const float midway = screen().drinkView()->layer()->presentation().transform.a;
    EXPECT_GT(midway, 0.56f);
    EXPECT_LT(midway, 0.99f);

    // At 0.65 s the flight is over: the strip's icon takes the place of the big picture, whose
    // transform goes back to identity for the next flight.
    host().runFor(0.35);
    EXPECT_TRUE(screen().drinkView()->isHidden());
    EXPECT_TRUE(screen().drinkView()->transform().isIdentity());
    EXPECT_FALSE(iconOf(*item)->isHidden());
    EXPECT_FALSE(screen().addDrinkButton()->isHidden());
    EXPECT_FALSE(screen().animatedDrinkButton()->isHidden());
    EXPECT_TRUE(screen().view()->isUserInteractionEnabled());
    expectPartsAt(true);
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 0.0f);
    EXPECT_EQ(soundsWithoutClicks(), (Plays{{"klar_ok.caf", 0.07f}, {"ev_glas_animeras-ner.caf", 0.5f}}));

    // The parts need 0.7 s to come back, and the ready sound is heard only after that. This is why
    // it is missing from the list above and present in the one below.
    host().runFor(0.75);
    EXPECT_EQ(soundsWithoutClicks(),
              (Plays{{"klar_ok.caf", 0.07f}, {"ev_glas_animeras-ner.caf", 0.5f}, {"ready.caf", 0.05f}}));
    EXPECT_EQ(timeOf(*item)->alpha(), 1.0f);
    EXPECT_NE(counterText(), "0,00");
}

TEST_F(AddRoad, TheTurnPhoneHintShowsAfterTheFirstDrinkEverAddedAndThenNeverAgain) {
    openEditorForNewDrink();
    tapDoneAndComeBack();
    EXPECT_TRUE(screen().turnPhoneLabel()->isHidden());
    host().runFor(0.65);
    // The hint is unhidden once the picture has landed, together with the returning parts, and not
    // when the screen appears.
    EXPECT_FALSE(screen().turnPhoneLabel()->isHidden());
    EXPECT_EQ(screen().turnPhoneLabel()->alpha(), 1.0f);
    EXPECT_TRUE(host::Headless::isVisible(*screen().turnPhoneLabel()));
    // Written to disk at once.
    fnd::UserDefaults onDisk(fnd::UserDefaults::standard().path());
    // A second UserDefaults object on the same path sees what is in the file, so a value held only
    // in the memory of the standard one would not pass.
    EXPECT_TRUE(onDisk.boolForKey(DrinkController::kHasSeenTurnPhoneMessageKey));
    host().runFor(1.0);

    // The next appearance hides it, and the next drink added does not bring it back.
    reappear();
    EXPECT_TRUE(screen().turnPhoneLabel()->isHidden());
    openEditorForNewDrink();
    tapDoneAndComeBack();
    // Long enough for the flight and the return of the parts, so a hint that came late would be
    // noticed too.
    host().runFor(2.0);
    EXPECT_TRUE(screen().turnPhoneLabel()->isHidden());
    EXPECT_EQ(store::findAll<Drink>().size(), 2u);
}

TEST_F(AddRoad, WithFiveDrinksShownTheNewOneFliesToTheNewestVisiblePlace) {
    // Drinks 60, 50, 40, 30 and 20 minutes old, one of each type from 0 to 4. The drink added
    // afterwards is the newest and comes last.
    for (int i = 0; i < 5; ++i) logDrink((60 - 10 * i) * kMinute, 2, 0.05f, i);
    reappear();
    openEditorForNewDrink();
    tapDoneAndComeBack();

    const auto drink = newestDrink();
    auto item = itemOf(drink);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(screen().drinkScrollView()->drinksArray().size(), 6u);
    EXPECT_EQ(screen().drinkScrollView()->nextAddViewXOrigin(), 246);
    // The same sum as for the first place, with 246 instead of 24: 246 - 129 - 5 = 112 to the
    // right.
    EXPECT_EQ(screen().drinkView()->transform().tx, 246 - 129 - 5);
    EXPECT_EQ(centerOf(host::Headless::screenFrame(*screen().drinkView())),
              centerOf(host::Headless::screenFrame(*iconOf(*item))));
    host().runFor(2.0);
    EXPECT_FALSE(iconOf(*item)->isHidden());
}

TEST_F(AddRoad, ThrowingTheNewDrinkAwayBringsThePartsBackWithoutAFlyInOrASound) {
    // Over 0.79: the over-limit text comes back with the parts.
    logDrink(40 * kMinute, 20, 0.4f, 0);
    reappear();
    // The text has to be visible beforehand, otherwise its return at the end would prove nothing.
    ASSERT_EQ(screen().counterTextView()->alpha(), 1.0f);
    openEditorForNewDrink();
    EXPECT_EQ(screen().counterTextView()->alpha(), 0.0f);
    sounds->clear();

    host().tap(*editor()->abortButton());
    // Aborting takes half the time of Done, which needs 0.4 s for the fade and 0.4 s for the
    // slide.
    host().runFor(0.4);
    ASSERT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(screen().drinkView()->isHidden());
    EXPECT_FALSE(screen().addDrinkButton()->isHidden());
    EXPECT_TRUE(screen().view()->isUserInteractionEnabled());
    // Only the logged drink is left; the one stored when the editor opened is gone.
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
    expectPartsAt(true);
    EXPECT_EQ(screen().counterTextView()->alpha(), 1.0f);
    EXPECT_EQ(screen().counterTextView()->frame().y(), 0);
    // Longer than the 0.7 s in which the parts return, so a ready sound at their end would be in
    // the list.
    host().runFor(1.0);
    EXPECT_EQ(soundsWithoutClicks(), (Plays{{"avbryt.caf", 0.1f}}));
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 0.0f);
    EXPECT_TRUE(screen().turnPhoneLabel()->isHidden());
}

TEST_F(AddRoad, NoTouchReachesTheScreenUntilThePictureHasLanded) {
    openEditorForNewDrink();
    host().tap(*editor()->doneButton());
    // Halfway through the editor's fade of 0.4 s, while the window takes no touches.
    host().runFor(0.2);
    // The editor is fading out: a tap on its abort button reaches nothing.
    host().tap(*editor()->abortButton());
    // With the 0.2 s above this makes 0.8 s, the moment at which the fly-in begins.
    host().runFor(0.6);
    ASSERT_EQ(navigation().topViewController(), &screen());
    // If the abort button had taken the tap, the new drink would no longer be in the store.
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);

    // While the picture flies the information button takes no tap.
    sounds->clear();
    host().tap(*host().findWithAccessibilityIdentifier("promilleInfoButton"));
    // The same tap and the same wait open the page further down, so it is the lock during the
    // flight that keeps it away here.
    host().runFor(0.5);
    EXPECT_EQ(navigation().topViewController(), &screen());
    EXPECT_EQ(soundsWithoutClicks(), Plays{});

    host().runFor(1.0);
    host().tap(*host().findWithAccessibilityIdentifier("promilleInfoButton"));
    host().runFor(0.5);
    EXPECT_NE(dynamic_cast<InformationContentController*>(navigation().topViewController()), nullptr);
}

TEST_F(AddRoad, TheInformationPageOpenedWhileThePartsCloseKeepsTheEditorAwayAndTheScreenUsable) {
    tapAddButton();
    host().runFor(0.3);
    host().tap(*host().findWithAccessibilityIdentifier("promilleInfoButton"));
    // The first 0.4 s complete the 0.7 s of the closing, when the editor would normally be pushed;
    // the extra second would reveal a late push.
    host().runFor(0.4 + 1.0);
    auto* page = dynamic_cast<InformationContentController*>(navigation().topViewController());
    ASSERT_NE(page, nullptr);
    // The screen and the information page. An editor pushed as well would make three.
    EXPECT_EQ(navigation().viewControllers().size(), 2u);
    // No drink may be left behind, since a new one is only stored when the editor really opens.
    EXPECT_TRUE(store::findAll<Drink>().empty());

    // Back on the screen its parts return and every touch works, the add button included.
    host().tap(*page->navigationItem().leftBarButtonItem()->customView());
    // The slide back, the return of the parts and a little slack.
    host().runFor(0.35 + 0.7 + 0.1);
    ASSERT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(window().isUserInteractionEnabled());
    expectPartsAt(true);
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 0.0f);
    // Going the whole road again shows that the interrupted attempt left no lock and no pending
    // push behind.
    openEditorForNewDrink();
    tapDoneAndComeBack();
    host().runFor(2.0);
    EXPECT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(window().isUserInteractionEnabled());
    EXPECT_TRUE(screen().view()->isUserInteractionEnabled());
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
}

TEST_F(AddRoad, AnotherTabChosenWhileThePartsCloseGetsItsBarBackAndNoEditorWaitsBehindIt) {
    tapAddButton();
    host().runFor(0.3);
    // A tap at x 120 in the tab bar chooses the second tab; x 40 is the per-mille tab.
    host().tap(120, 455);
    host().runFor(0.4 + 1.0);
    EXPECT_EQ(tabs().selectedIndex(), 1);
    // The add tap had set this foreground to alpha 1. It has to be cleared although the screen
    // that set it is no longer showing.
    EXPECT_EQ(tabs().customTabBar()->tabbarForeground()->alpha(), 0.0f);
    EXPECT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(store::findAll<Drink>().empty());

    // Back on the per-mille tab the parts return and the add button works as ever.
    host().tap(40, 455);
    // A change of tab has no slide to wait for, so the 0.7 s of the parts and a little slack are
    // enough.
    host().runFor(0.7 + 0.1);
    expectPartsAt(true);
    openEditorForNewDrink();
    tapDoneAndComeBack();
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
}

// ---- A drink of the strip

TEST_F(AddRoad, ATappedStripDrinkOpensInTheEditorAndBackRebuildsTheStrip) {
    auto wine = logDrink(30 * kMinute, 15, 0.12f, 2);
    store::saveDefaultContext();
    reappear();
    auto item = itemOf(wine);
    ASSERT_NE(item, nullptr);
    sounds->clear();
    host().tap(*iconOf(*item));
    EXPECT_EQ(heard(), (Plays{{"menyval.wav.caf", 0.02f}}));
    // The tap on the icon remembers the drink at once, even if the user goes on to do nothing but
    // look at it.
    EXPECT_EQ(screen().drinkToDelete(), wine);
    host().runFor(1.0);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->drink(), wine);
    EXPECT_TRUE(tabs().tabBar().isHidden());

    auto back = editor()->backButton();
    ASSERT_NE(back, nullptr);
    host().tap(*back);
    host().runFor(1.0);
    EXPECT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(screen().navigationController()->isNavigationBarHidden());
    ASSERT_EQ(screen().drinkScrollView()->drinkObjectsArray().size(), 1u);
    // An added drink has its icon hidden until the picture lands. Nothing flies after a viewed
    // drink, so the icon has to be visible straight away.
    EXPECT_FALSE(iconOf(*screen().drinkScrollView()->drinksArray()[0])->isHidden());
    // No fly-in after a viewed drink, and no ready sound.
    EXPECT_TRUE(screen().drinkView()->isHidden());
    for (const auto& play : heard()) EXPECT_NE(play.first, "ready.caf");
}

TEST_F(AddRoad, ADrinkDeletedInTheEditorLeavesTheStripAndTheInvitationComesBack) {
    auto wine = logDrink(30 * kMinute, 15, 0.12f, 2);
    store::saveDefaultContext();
    reappear();
    host().tap(*iconOf(*itemOf(wine)));
    host().runFor(1.0);
    ASSERT_NE(editor(), nullptr);
    host().tap(*editor()->editButton());
    host().runFor(0.5);
    // After the edit button, Done leads to the erase question instead of closing the editor.
    host().tap(*editor()->doneButton());
    host().runFor(0.5);
    auto* erase = buttonTitled(*editor()->eraseAlertView(), "TA BORT");
    ASSERT_NE(erase, nullptr);
    host().tap(*erase);
    host().runFor(1.0);

    EXPECT_EQ(navigation().topViewController(), &screen());
    EXPECT_TRUE(store::findAll<Drink>().empty());
    EXPECT_FALSE(screen().drinkScrollView()->hasDrinks());
    // The deleted drink was the only one of the period, so the strip is empty and the invitation
    // shows again.
    EXPECT_TRUE(host::Headless::isVisible(*screen().addDrinkLabel()));
    EXPECT_EQ(counterText(), "0,00");
}

TEST_F(AddRoad, TheAlertAnswerDeletesTheDrinkLastTappedWithoutSaving) {
    auto first = logDrink(50 * kMinute, 40, 0.05f, 1);
    auto second = logDrink(20 * kMinute, 4, 0.4f, 0);
    store::saveDefaultContext();
    reappear();
    host().tap(*iconOf(*itemOf(second)));
    host().runFor(1.0);
    host().tap(*editor()->backButton());
    host().runFor(1.0);
    // Going back from the editor does not forget the tapped drink, and the alert's answer below
    // relies on that.
    ASSERT_EQ(screen().drinkToDelete(), second);
    // Saved now so that the unsaved changes found at the end can only come from the deletion.
    store::saveDefaultContext();

    // Index 0 changes nothing and keeps the drink remembered. The alert itself is passed as null,
    // so the answer is judged by the index and the remembered drink.
    screen().alertViewClickedButtonAtIndex(nullptr, 0);
    EXPECT_EQ(store::findAll<Drink>().size(), 2u);
    EXPECT_EQ(screen().drinkToDelete(), second);

    // Index 1 deletes the remembered drink and forgets it, so a second answer cannot delete
    // anything more.
    screen().alertViewClickedButtonAtIndex(nullptr, 1);
    EXPECT_EQ(screen().drinkToDelete(), nullptr);
    EXPECT_EQ(store::findAll<Drink>(), std::vector<std::shared_ptr<Drink>>{first});
    ASSERT_EQ(screen().drinkScrollView()->drinkObjectsArray().size(), 1u);
    EXPECT_EQ(screen().drinkScrollView()->drinkObjectsArray()[0], first);
    // The sessions were rebuilt without it.
    ASSERT_NE(first->session(), nullptr);
    EXPECT_EQ(first->session()->drinks().size(), 1u);
    // The deletion is still pending in the context; the answer does not save it.
    EXPECT_TRUE(store::defaultContext().hasChanges());

    // With nothing remembered an answer only refreshes the strip.
    screen().alertViewClickedButtonAtIndex(nullptr, 1);
    EXPECT_EQ(store::findAll<Drink>().size(), 1u);
}

}  // namespace
