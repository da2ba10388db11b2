/*
 * Drives the drink editor screen through a headless host and checks what the user, the store and
 * the opening screen would notice. A typical test opens the editor on a new or a saved drink, lets
 * simulated time run, taps real screen positions, then compares the sounds, alerts, button alphas,
 * navigation stack and stored drinks. The tests share the fixture's state: the recorded sounds and
 * completions pile up until a test clears them. Time moves when a test calls runFor, so the
 * lengths given there decide whether a check falls before, during or after a fade. Tests about
 * saving drop the editor and reopen the store, so that just the saved data remains to be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/UIViewTornsval.h"
#include "kit/WindowOverlay.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "screens/AddDrinkController.h"
#include "screens/InformationContentController.h"
#include "tests/screens/EditorPhone.h"

namespace {

using editortest::Completion;
using editortest::kContentTop;
using editortest::Plays;

// The button with this title inside a view (the alerts' buttons).
ui::Button* buttonTitled(ui::View& view, const std::string& title) {
    // The view itself is tried before its subviews, depth first, so the first match in subview
    // order wins when a title occurs twice. Null comes back when nothing matches, and the callers
    // below dereference the result at once: a changed alert title shows up as a crash, not as a
    // failed expectation.
    if (auto* button = dynamic_cast<ui::Button*>(&view); button && button->currentTitle() == title) return button;
    for (const auto& sub : view.subviews())
        if (auto* found = buttonTitled(*sub, title)) return found;
    return nullptr;
}

// Fixture for the tests below. It adds drinks in known states and wraps the gestures several tests
// repeat; the host, the navigation stack, the editor and the recorded events come from the base
// class.
class Editor : public editortest::EditorTest {
protected:
    // Three shots a few minutes ago: with a beer on top the session's peak passes 0.6.
    void drinkThreeShots() {
        auto user = activeUser();
        // The shots lie 300, 240 and 180 seconds back, so they come before a drink dated now. The
        // helper itself neither updates the sessions nor saves, unlike savedWine.
        for (int i = 0; i < 3; ++i) addDrink(user, now() - 300 + 60 * i, 4, 0.4f, 0);
    }
    // An existing drink of the active period, a while ago, saved.
    std::shared_ptr<Drink> savedWine(double ago = 1800) {
        // With the default of 1800 seconds the wine is half an hour old. Its values (type 2,
        // amount 15, strength 0.12) are the baseline that the abort tests expect to get back.
        auto wine = addDrink(activeUser(), now() - ago, 15, 0.12f, 2);
        BACCalculator::updateSessions(wine->user());
        // Saving here leaves the context without pending changes, so a change found after opening
        // the editor comes from the editor and not from this setup.
        store::saveDefaultContext();
        return wine;
    }
    // An alert counts as shown while it is a direct child of the editor's view, whatever its
    // alpha, so it still counts during its fade out. An alert that does not exist yet counts as
    // not shown.
    bool alertShown(const std::shared_ptr<ui::View>& alert) const {
        return alert && alert->superview() == editor->view().get();
    }
    // The tap goes through the host at the button's place on the screen instead of calling its
    // handler, so an invisible button or a window with touches off lets nothing through. Several
    // tests depend on that.
    void tapDone() { host.tap(*editor->doneButton()); }
    // Taps a step up on a ruler (its right half).
    void stepUp(TQSideScrollView& ruler) {
        // The tap point is worked out in screen coordinates: a ruler at x 0 with width 100 is
        // tapped at x 80. The half second afterwards lets the ruler come to rest before the caller
        // reads the drink.
        gfx::Rect frame = host::Headless::screenFrame(ruler);
        host.tap(frame.x() + frame.width() * 0.8f, frame.y() + frame.height() / 2);
        host.runFor(0.5);
    }
};

TEST_F(Editor, ANewDrinkIsInsertedAtOnceDatedNowInTheActivePeriod) {
    // The time is taken before the controller is made and later compared for exact equality, so
    // this relies on the simulated clock standing still between the two calls.
    const fnd::Date madeAt = now();
    auto made = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink({}, {}, nullptr);
    const auto drinks = store::findAll<Drink>();
    // A fatal check, because the next line reads the first element.
    ASSERT_EQ(drinks.size(), 1u);
    EXPECT_EQ(drinks[0], made->drink());
    EXPECT_EQ(made->drink()->date(), madeAt);
    EXPECT_EQ(made->drink()->user(), activeUser());
    EXPECT_EQ(made->drink()->type(), std::nullopt);
    EXPECT_EQ(made->bacCalulator().user(), activeUser());
    EXPECT_TRUE(made->hidesBottomBarWhenPushed());
    EXPECT_FALSE(made->isInHistoryMode());
}

TEST_F(Editor, EachModeHasItsOwnBarButtonsAndDoneButton) {
    // One row per mode: how to open the editor, then what its bar and Done button must look like.
    // Left and leftSize describe the left bar button, edit says whether there is a right one, and
    // header whether the title view is the editor's header.
    struct Case {
        const char* name;
        bool existing, history;
        const char* left;
        gfx::Size leftSize;
        bool edit, header;
        float doneAlpha;
        const char* doneImage;
    } cases[] = {
        {"new drink", false, false, "abort_button", {76, 40}, false, true, 1, "done_button"},
        {"existing drink", true, false, "promille_backbutton", {110, 40}, true, false, 0, "delete_button"},
        {"history mode", true, true, "generic_backbutton", {110, 40}, false, false, 0, "delete_button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null drink asks for a new one. The rounds share one store, so drinks of earlier rounds
        // are still there; the checks here look at buttons and do not count drinks.
        open(c.existing ? savedWine() : nullptr, c.history);
        ui::Button* left = leftBarButton();
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->imageForState(ui::ControlStateNormal), gfx::Image::named(c.left));
        EXPECT_EQ(left->frame().size, c.leftSize);
        EXPECT_EQ(left->imageEdgeInsets(), (gfx::EdgeInsets{0, 8, 0, 0}));
        ui::Button* right = rightBarButton();
        EXPECT_EQ(right != nullptr, c.edit);
        if (right) {
            EXPECT_EQ(right->imageForState(ui::ControlStateNormal), gfx::Image::named("edit_button"));
            EXPECT_EQ(right->frame().size, (gfx::Size{78, 40}));
        }
        // Both title checks are needed. This one alone would accept some other title view in the
        // modes without a header; the next one demands that there is none at all.
        EXPECT_EQ(editor->navigationItem().titleView() == editor->navHeaderView(), c.header);
        EXPECT_EQ(editor->navigationItem().titleView() != nullptr, c.header);
        EXPECT_EQ(editor->doneButton()->alpha(), c.doneAlpha);
        EXPECT_EQ(editor->doneButton()->currentImage(), gfx::Image::named(c.doneImage));
        // The bar is shown for the editor, over a screen that keeps it hidden.
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_TRUE(host::Headless::isVisible(*left));
        // Popping without animation puts the opener back on top, so the next row starts from the
        // same stack.
        nav->popViewControllerAnimated(false);
        host.runFor(0.1);
    }
}

TEST_F(Editor, DoneBelowTheLimitCarriesThePictureOverTheWindowAndReportsTheDrinkAsTheScreenPops) {
    const fnd::Date opened = now();
    open();
    host.runFor(1.0);
    // Drops what was played while the screen opened, so that the next comparison can cover the
    // whole list of sounds.
    sounds.clear();
    tapDone();
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    EXPECT_FALSE(store::defaultContext().hasChanges());
    // The beer's picture over the window, whose touches are off until the per-mille
    // screen takes it back.
    auto& overlay = WindowOverlay::singleton();
    ASSERT_NE(overlay.view()->superview(), nullptr);
    EXPECT_EQ(overlay.drinkView()->image(), gfx::Image::named("beer"));
    EXPECT_FALSE(window->isUserInteractionEnabled());
    // The alphas read 0 right after the tap although the fade still runs: the property holds the
    // end value of an animation, not what is on the screen at that moment.
    EXPECT_EQ(editor->view()->alpha(), 0.0f);
    EXPECT_EQ(editor->abortButton()->alpha(), 0.0f);
    EXPECT_EQ(editor->navHeaderView()->alpha(), 0.0f);

    // Done again during the fade reaches nothing.
    host.runFor(0.2);
    tapDone();
    EXPECT_EQ(plays().size(), 1u);
    EXPECT_TRUE(completions.empty());

    // Now 0.45 seconds have passed since Done. Nothing was reported at 0.2 seconds, so the report
    // falls between the two, once the fade is over.
    host.runFor(0.25);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].drink, editor->drink());
    EXPECT_EQ(completions[0].stackDepth, 2u);  // before the pop
    EXPECT_EQ(nav->topViewController(), opener.get());
    host.runFor(0.5);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(aborts, 0);

    const auto drink = editor->drink();
    // The controller is let go before the store is reopened, as it holds a drink of the old
    // context. What is found afterwards must have been saved by Done itself.
    editor.reset();
    reopenWithoutSaving();
    const auto stored = store::findAll<Drink>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->type(), 1);
    EXPECT_EQ(stored[0]->amount(), 40.0f);
    // The drink keeps the time at which the editor was opened. Done came one second later and must
    // not move it.
    EXPECT_EQ(stored[0]->date(), opened);
}

TEST_F(Editor, AboveTheLimitDoneWarnsWithTheDrinkSavedAndAnAbortedWarningLeavesItOnTheScreen) {
    drinkThreeShots();
    open();
    host.runFor(1.0);
    sounds.clear();
    tapDone();
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    EXPECT_TRUE(alertShown(editor->promilleAlertView()));
    EXPECT_EQ(WindowOverlay::singleton().view()->superview(), nullptr);
    // The save happens before the warning is answered. That is why aborting the warning leaves
    // four stored drinks, three shots and the beer, and why the abort button later has to save its
    // deletion.
    EXPECT_FALSE(store::defaultContext().hasChanges());
    host.runFor(0.5);
    // The bar's views are dimmed and take no touches.
    EXPECT_FLOAT_EQ(editor->abortButton()->alpha(), 0.2f);
    EXPECT_FLOAT_EQ(editor->navHeaderView()->alpha(), 0.2f);
    sounds.clear();
    // The bar lies outside the editor's view, so the alert does not cover it. This tap proves that
    // the button is blocked as well as dimmed: no sound, no pop.
    host.tap(*editor->abortButton());
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(nav->topViewController(), editor.get());

    host.tap(*buttonTitled(*editor->promilleAlertView(), "AVBRYT"));
    EXPECT_EQ(plays(), (Plays{{"avbryt.caf", 0.1f}}));
    host.runFor(0.5);
    EXPECT_FALSE(alertShown(editor->promilleAlertView()));
    EXPECT_EQ(editor->abortButton()->alpha(), 1.0f);
    EXPECT_EQ(nav->topViewController(), editor.get());
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(store::findAll<Drink>().size(), 4u);

    // The abort button now throws the stored drink away, and saves again.
    sounds.clear();
    host.tap(*editor->abortButton());
    EXPECT_EQ(plays(), (Plays{{"avbryt.caf", 0.1f}}));
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_TRUE(completions.empty());
    editor.reset();
    reopenWithoutSaving();
    EXPECT_EQ(store::findAll<Drink>().size(), 3u);
}

TEST_F(Editor, DoneWarnsFromAPeakOfExactlyTheFloatLimitButAddsJustBelowIt) {
    for (const bool atLimit : {true, false}) {
        SCOPED_TRACE(atLimit ? "peak equal to 0.6 as a float" : "peak one step below");
        // The second round starts from an empty store; a drink left from the first one would add
        // to the peak.
        for (const auto& drink : store::findAll<Drink>()) store::deleteObject(drink);
        auto shot = addDrink(activeUser(), now() - 300, 4, 0.4f, 0);
        open();
        host.runFor(1.0);
        // The shot's amount that lifts the new beer's session peak to 0.6 as a float, and
        // the largest one below it.
        auto peakWith = [&](float amount) {
            shot->setAmount(amount);
            BACCalculator::updateSessions(shot->user());
            return sessionPeak(*editor->drink());
        };
        // These two bracket the limit, and the search keeps it so: the peak at the lower amount
        // stays under 0.6f, the peak at the upper one reaches it.
        float below = 0, at = 30;
        ASSERT_LT(peakWith(below), 0.6f);
        ASSERT_GE(peakWith(at), 0.6f);
        // Bisection down to neighbouring floats. The first middle is 15, the next 7.5 or 22.5, and
        // so on, until no float is left between the ends and the middle rounds to one of them.
        // Comparing with the ends instead of a tolerance is what makes the loop stop at one float
        // step.
        for (float mid = below + (at - below) / 2; mid > below && mid < at; mid = below + (at - below) / 2)
            (peakWith(mid) < 0.6f ? below : at) = mid;
        // The smallest amount that reaches the limit must hit 0.6f exactly, otherwise the first
        // round would test a peak above the limit instead of one equal to it. As a float 0.6 is
        // about 0.60000002, slightly more than the decimal.
        ASSERT_EQ(peakWith(at), 0.6f);
        peakWith(atLimit ? at : below);

        tapDone();
        EXPECT_EQ(alertShown(editor->promilleAlertView()), atLimit);
        EXPECT_EQ(WindowOverlay::singleton().view()->superview() != nullptr, !atLimit);
        host.runFor(1.0);
        EXPECT_EQ(completions.size(), atLimit ? 0u : 1u);
        // At the limit the alert is still waiting and the editor is on the stack, so it has to be
        // popped here. Below the limit the editor has popped itself.
        if (atLimit) nav->popViewControllerAnimated(false);
        // No per-mille screen takes the picture back in this test, so it is removed by hand. Left
        // on the window, it would spoil the overlay check of a following round or test.
        WindowOverlay::singleton().removeDrinkView();
        host.runFor(0.5);
        completions.clear();
    }
}

TEST_F(Editor, AConfirmedWarningAddsTheDrinkOnceTheAlertHasFaded) {
    drinkThreeShots();
    open();
    host.runFor(1.0);
    tapDone();
    host.runFor(0.5);
    sounds.clear();
    host.tap(*buttonTitled(*editor->promilleAlertView(), "LÄGG TILL"));
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    EXPECT_EQ(WindowOverlay::singleton().view()->superview(), nullptr);
    // The steps run one after the other: first the alert fades, within 0.3 seconds, then the
    // picture goes over the window and the editor fades, and the completion follows by 0.75
    // seconds after the tap.
    host.runFor(0.3);
    EXPECT_FALSE(alertShown(editor->promilleAlertView()));
    EXPECT_NE(WindowOverlay::singleton().view()->superview(), nullptr);
    EXPECT_EQ(editor->view()->alpha(), 0.0f);
    EXPECT_TRUE(completions.empty());
    host.runFor(0.45);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].drink, editor->drink());
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_EQ(fnd::UserDefaults::standard().dictionaryForKey("kLastAddedDrinkDefaultsKey")->at("kLastAddedDrinkType"),
              fnd::Value(1));
}

TEST_F(Editor, AbortingANewDrinkDeletesItAndRebuildsItsPeriodsSessionsBeforeSaving) {
    auto earlier = addDrink(activeUser(), now() - 600, 40, 0.05f, 1);
    // The earlier beer needs its session before the editor opens, so that the new drink has one to
    // join.
    BACCalculator::updateSessions(earlier->user());
    open();
    host.runFor(1.0);
    // The new beer joined the earlier one's session.
    ASSERT_NE(editor->drink()->session(), nullptr);
    EXPECT_EQ(editor->drink()->session(), earlier->session());
    sounds.clear();
    host.tap(*leftBarButton());
    EXPECT_EQ(plays(), (Plays{{"avbryt.caf", 0.1f}}));
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_TRUE(completions.empty());
    editor.reset();
    // The test makes no save of its own, so the remaining beer and its session are there because
    // the abort saved them. One drink in one session shows that the deleted drink left neither a
    // stale member nor an empty session behind.
    reopenWithoutSaving();
    const auto drinks = store::findAll<Drink>();
    ASSERT_EQ(drinks.size(), 1u);
    ASSERT_NE(drinks[0]->session(), nullptr);
    EXPECT_EQ(drinks[0]->session()->drinks().size(), 1u);
    EXPECT_EQ(store::findAll<Session>().size(), 1u);
}

TEST_F(Editor, BackFromAViewedDrinkReportsNilBeforeThePopAndSavesNothing) {
    auto wine = savedWine();
    open(wine);
    host.runFor(1.0);
    sounds.clear();
    host.tap(*leftBarButton());
    EXPECT_EQ(plays(), (Plays{{"back.wav.caf", 0.02f}}));
    // Unlike Done, back reports without waiting for a fade: the completion is there as soon as the
    // tap returns, with the editor still on the stack (depth 2).
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].drink, nullptr);
    EXPECT_EQ(completions[0].stackDepth, 2u);
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_EQ(completions.size(), 1u);
    // Its values were written back on opening, and wait unsaved for the next save.
    EXPECT_TRUE(store::defaultContext().hasChanges());
}

TEST_F(Editor, TheCompletionBlockHearsOnlyOnceWhenBackArrivesTwice) {
    open(savedWine());
    host.runFor(1.0);
    // The handler is called directly because a second tap might not reach the button once the pop
    // is under way. The second call must neither report nor pop again.
    editor->backButtonPushed(nullptr);
    editor->backButtonPushed(nullptr);
    host.runFor(0.5);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(nav->topViewController(), opener.get());
}

TEST_F(Editor, TheDeleteButtonOfAViewedDrinkIsInvisibleAndTakesNoTaps) {
    open(savedWine());
    host.runFor(1.0);
    sounds.clear();
    tapDone();
    EXPECT_TRUE(plays().empty());
    EXPECT_FALSE(alertShown(editor->eraseAlertView()));
}

TEST_F(Editor, EditModeUnlocksThePickersAndSwapsInTheAbortButton) {
    open(savedWine());
    host.runFor(1.0);
    EXPECT_FALSE(editor->scrollView()->isUserInteractionEnabled());
    EXPECT_FALSE(editor->amountSelectionView()->isUserInteractionEnabled());
    EXPECT_FALSE(editor->clockView()->isUserInteractionEnabled());
    EXPECT_EQ(editor->leftArrow()->alpha(), 0.0f);

    sounds.clear();
    host.tap(*rightBarButton());
    EXPECT_EQ(plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    EXPECT_TRUE(editor->hasSetViewInEditMode());
    EXPECT_EQ(rightBarButton()->currentImage(), gfx::Image::named("edit_done_button"));
    EXPECT_EQ(leftBarButton(), editor->abortButton().get());
    EXPECT_EQ(editor->doneButton()->alpha(), 1.0f);
    EXPECT_EQ(editor->leftArrow()->alpha(), 1.0f);
    EXPECT_TRUE(editor->scrollView()->isUserInteractionEnabled());
    EXPECT_TRUE(editor->amountSelectionView()->isUserInteractionEnabled());
    EXPECT_TRUE(editor->procentSelectionView()->isUserInteractionEnabled());
    EXPECT_TRUE(editor->clockView()->isUserInteractionEnabled());
    EXPECT_TRUE(editor->clockView()->isEditable());
    EXPECT_TRUE(editor->clockView()->clockEditingAllowed());
}

TEST_F(Editor, AbortingAnEditReturnsTheDrinkToWhatTheLastKeptEditLeft) {
    // The wine passes through these states: 15 at the start, 16 after the kept edit, type 3 with
    // 33 during the second edit, then type 2 with 16 again. Keeping an edit thus moves the point
    // that a later abort returns to.
    auto wine = savedWine();
    const auto opened = *wine->date();
    open(wine);
    host.runFor(1.0);

    // First edit: one centilitre more, kept with the edit button.
    host.tap(*rightBarButton());
    stepUp(*editor->amountSelectionView());
    EXPECT_EQ(wine->amount(), 16.0f);
    sounds.clear();
    host.tap(*rightBarButton());
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    EXPECT_FALSE(editor->hasSetViewInEditMode());
    EXPECT_EQ(leftBarButton(), editor->backButton().get());

    // Second edit: another type (which brings its own amount and strength), then abort.
    host.tap(*rightBarButton());
    host.tap(260, kContentTop + 75);
    host.runFor(1.0);
    EXPECT_EQ(wine->type(), 3);
    EXPECT_EQ(wine->amount(), 33.0f);
    sounds.clear();
    host.tap(*leftBarButton());
    // Just the first sound is compared, since the pickers moving back may play more after it.
    EXPECT_EQ(plays().front(), (std::pair<std::string, float>{"avbryt.caf", 0.1f}));
    EXPECT_EQ(wine->type(), 2);
    EXPECT_EQ(wine->amount(), 16.0f);
    EXPECT_FLOAT_EQ(*wine->alcoholContent(), 0.12f);
    EXPECT_EQ(wine->date(), opened);
    EXPECT_FALSE(editor->hasSetViewInEditMode());
    EXPECT_EQ(leftBarButton(), editor->backButton().get());
    EXPECT_EQ(nav->topViewController(), editor.get());
    // The pickers move back, animated, to the restored values.
    host.runFor(1.0);
    EXPECT_EQ(editor->scrollView()->contentOffset().x, 640.0f);
    // The ruler's index counts down from its maximum, so the amount is the maximum minus the
    // index.
    EXPECT_EQ(editor->amountSelectionView()->max() - editor->amountSelectionView()->currentIndex(), 16);
    // Checked again after the animation, because a picker passing other values on its way back
    // must not write them into the drink.
    EXPECT_EQ(wine->amount(), 16.0f);
    EXPECT_TRUE(completions.empty());
}

TEST_F(Editor, AfterAnAbortedEditTheDialAndTheMarkerShowTheTimeTheDrinkWentBackTo) {
    // 17 seconds off the picker's minutes, so the tick it opens at is not the drink's time.
    auto wine = savedWine(1800 + 17);
    const fnd::Date opened = *wine->date();
    open(wine);
    host.runFor(1.0);
    auto& clock = *editor->clockView();
    const gfx::Rect frame = host::Headless::screenFrame(clock);
    const float y = frame.y() + 40;
    // A finger on the picker, moved by dx and held still before it lifts, so nothing coasts.
    auto dragClock = [&](float dx) {
        host.touchDown(200, y);
        for (int i = 1; i <= 20; ++i) {
            host.runFor(1.0 / 60);
            host.touchMove(200 + dx * static_cast<float>(i) / 20, y);
        }
        host.runFor(0.3);
        host.touchUp(200 + dx, y);
        host.runFor(1.0);
    };
    // The one taller tick, and the time it stands for.
    auto markerTime = [&]() -> std::optional<fnd::Date> {
        std::optional<fnd::Date> found;
        const auto& ticks = clock.containerView().subviews();
        for (size_t k = 0; k < ticks.size(); ++k)
            if (ticks[k]->frame().height() == 20) {
                EXPECT_FALSE(found) << "one marker only";
                // Tick 0 stands for the end date and each further one for ten minutes earlier, so
                // tick 3 means 1800 seconds before the end.
                found = clock.endDate() - 600.0 * static_cast<double>(k);
            }
        return found;
    };
    // The drink, the selection, the dial and the label must agree to the second. The marker can
    // only stand on a tick, so it may be up to ten minutes later than the date, but not earlier.
    auto expectShowing = [&](fnd::Date date) {
        EXPECT_EQ(wine->date(), date);
        EXPECT_EQ(clock.currentSelectedDate(), date);
        EXPECT_EQ(clock.clockView().currentDate(), date);
        EXPECT_EQ(clock.dateLabel().text(), editortest::hhmm(date));
        const auto marker = markerTime();
        ASSERT_TRUE(marker);
        EXPECT_GE(*marker, date);
        EXPECT_LT(*marker, date + 600);
        // The offset is the distance from the end date in minutes: a marker on tick 3 gives 30.
        EXPECT_EQ(clock.markerOffset(), fnd::saturatingCast((clock.endDate() - *marker) / 60));
    };

    // An edit of the time thrown away: back to the drink's own time, not the tick's.
    host.tap(*rightBarButton());
    dragClock(-40);
    EXPECT_GT((opened - *wine->date()) / 60, 20);
    host.tap(*leftBarButton());
    host.runFor(1.0);
    expectShowing(opened);
    // Guards the test itself: the dial and the marker must differ here, or a dial wrongly set to
    // the tick's time would go unnoticed.
    EXPECT_NE(clock.clockView().currentDate(), markerTime());

    // A time edit kept, then another edit aborted: back to the kept time.
    host.tap(*rightBarButton());
    dragClock(-60);
    const fnd::Date kept = *wine->date();
    EXPECT_GT((opened - kept) / 60, 40);
    host.tap(*rightBarButton());
    EXPECT_FALSE(editor->hasSetViewInEditMode());
    expectShowing(kept);
    host.tap(*rightBarButton());
    dragClock(100);
    EXPECT_GT(*wine->date() - kept, 60 * 60);
    sounds.clear();
    host.tap(*leftBarButton());
    EXPECT_EQ(plays().front(), (std::pair<std::string, float>{"avbryt.caf", 0.1f}));
    host.runFor(1.0);
    EXPECT_FALSE(editor->hasSetViewInEditMode());
    expectShowing(kept);
    // At rest: the dial alone, the badge and the ticks faded out.
    EXPECT_EQ(clock.badgeView().layer()->presentation().opacity, 0.0f);
    EXPECT_EQ(clock.containerView().layer()->presentation().opacity, 0.0f);
    EXPECT_TRUE(completions.empty());
}

TEST_F(Editor, AConfirmedDeleteRemovesTheDrinkReportsNilRebuildsTheSessionsPopsAndSaves) {
    auto wine = savedWine(1800);
    auto later = addDrink(activeUser(), now() - 600, 40, 0.05f, 1);
    BACCalculator::updateSessions(later->user());
    store::saveDefaultContext();
    // Both drinks must share a session, or deleting the wine would not touch the later beer's
    // session and the last check would prove nothing.
    ASSERT_EQ(later->session(), wine->session());
    open(wine);
    host.runFor(1.0);
    host.tap(*rightBarButton());
    host.runFor(0.3);

    // An aborted question leaves drink and mode as they were.
    sounds.clear();
    tapDone();
    EXPECT_EQ(plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    ASSERT_TRUE(alertShown(editor->eraseAlertView()));
    host.runFor(0.5);
    host.tap(*buttonTitled(*editor->eraseAlertView(), "AVBRYT"));
    host.runFor(0.5);
    EXPECT_FALSE(alertShown(editor->eraseAlertView()));
    EXPECT_TRUE(editor->hasSetViewInEditMode());
    EXPECT_EQ(store::findAll<Drink>().size(), 2u);

    tapDone();
    host.runFor(0.5);
    host.tap(*buttonTitled(*editor->eraseAlertView(), "TA BORT"));
    // The completion waits for the alert to fade. It arrives within 0.3 seconds and before the
    // pop, as the depth of 2 shows.
    EXPECT_TRUE(completions.empty());
    host.runFor(0.3);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].drink, nullptr);
    EXPECT_EQ(completions[0].stackDepth, 2u);
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_EQ(completions.size(), 1u);

    editor.reset();
    reopenWithoutSaving();
    const auto drinks = store::findAll<Drink>();
    ASSERT_EQ(drinks.size(), 1u);
    ASSERT_NE(drinks[0]->session(), nullptr);
    // The session was rebuilt from the deleted drink's date: it starts with the beer now.
    EXPECT_EQ(drinks[0]->session()->startDate(), drinks[0]->date());
}

TEST_F(Editor, HistoryModeOnlyShowsTheDrinkAndBackReportsNil) {
    open(savedWine(), true);
    host.runFor(1.0);
    EXPECT_EQ(rightBarButton(), nullptr);
    EXPECT_FALSE(editor->amountSelectionView()->isUserInteractionEnabled());
    EXPECT_FALSE(editor->scrollView()->isUserInteractionEnabled());
    sounds.clear();
    host.tap(*leftBarButton());
    EXPECT_EQ(plays(), (Plays{{"back.wav.caf", 0.02f}}));
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].drink, nullptr);
}

TEST_F(Editor, TheInfoButtonOpensTheRisksPageAndTheBarIsBackWhenItCloses) {
    open();
    host.runFor(1.0);
    sounds.clear();
    host.tap(*editor->navButton());
    EXPECT_EQ(plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    host.runFor(0.5);
    auto* page = dynamic_cast<InformationContentController*>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectedPage(), 2);
    EXPECT_TRUE(page->pushedAsInfoView());
    // Closes the page through its own handler. The editor must survive this as the same object,
    // with its bar visible and nothing reported to the opener.
    page->backButtonPushed(nullptr);
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), editor.get());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(completions.empty());
}

TEST_F(Editor, PopControllerFadesTheBarViewsOutThenPops) {
    open(savedWine());
    host.runFor(1.0);
    // Called directly, so what shows here is the pop alone: the fade ends within 0.35 seconds, and
    // the completion block hears nothing. Code that wants to report a result has to do so apart
    // from this call.
    editor->popController();
    EXPECT_EQ(editor->backButton()->alpha(), 0.0f);
    EXPECT_EQ(editor->abortButton()->alpha(), 0.0f);
    EXPECT_EQ(nav->topViewController(), editor.get());
    host.runFor(0.35);
    EXPECT_NE(nav->topViewController(), editor.get());
    host.runFor(0.5);
    EXPECT_EQ(nav->topViewController(), opener.get());
    EXPECT_TRUE(completions.empty());
}

TEST_F(Editor, TheInterfaceFileLoadsWithTheEditorsNames) {
    // The classes are registered before the load, so that the loader can find the ones the
    // interface file names.
    AddDrinkController::registerInterfaceClasses();
    // This constructor makes a bare owner for the loader to fill. The loader gets a raw pointer,
    // so the shared pointer here keeps the owner alive during the load and the checks.
    auto owner = std::make_shared<AddDrinkController>(AddDrinkController::FromInterfaceFile{});
    EXPECT_NO_THROW(ui::InterfaceLoader::loadOrThrow(AddDrinkController::kInterfaceName, owner.get()));
    EXPECT_NE(owner->scrollView(), nullptr);
    EXPECT_NE(owner->promilleAlertView(), nullptr);
    EXPECT_NE(owner->eraseAlertView(), nullptr);
    EXPECT_NE(owner->navHeaderLabel(), nullptr);
    // The interface file's own owner makes nothing in the store.
    EXPECT_TRUE(store::findAll<Drink>().empty());
    // The check returns a list of strings, and an empty one means that it found nothing to report.
    // Comparing with an empty list, not just its size, prints the entries on failure.
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
