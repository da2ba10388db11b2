/*
 * Tests the base ViewController on a simulated phone: its overlay alert, the swap between content
 * and loading view, the back button and its notifications, and then the layout of the two
 * replacement views. The alert tests show or answer the alert, read the model values, which change
 * at once, then run the phone's time on and read the presentation values and the animation ends
 * that AlertScreen has recorded. BaseScreen puts that screen in the window, and Replacement adds
 * helpers for loading items. The window overlay is a singleton, so the tests that use it first
 * give it their own window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/KitInterfaceClasses.h"
#include "kit/LoadingItem.h"
#include "kit/LoadingView.h"
#include "kit/NetworkErrorView.h"
#include "kit/TQRegularLabel.h"
#include "kit/UIViewTornsval.h"
#include "kit/ViewController.h"
#include "kit/WindowOverlay.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "tests/kit/KitPhone.h"

namespace {

using gfx::Rect;

// A screen that uses the overlay alert the way the app's screens do: its interface file
// gives it an alert with a confirm and an abort button over some content, and it acts
// on a confirmation once the alert has gone.
class AlertScreen : public ViewController {
public:
    AlertScreen() : ViewController("KitAlertScreen") {
        // A static local is initialised on the first construction only, so the action is
        // registered once however many tests make a screen.
        static const bool registered = [] {
            ui::InterfaceRegistry::shared().registerAction<AlertScreen>("contentButtonPushed:",
                                                                        &AlertScreen::contentButtonPushed);
            return true;
        }();
        (void)registered;
    }

    int actions = 0;
    int contentPushes = 0;
    int reachabilityChanges = 0;
    // Each animation end as it arrived: whether it finished, and alertViewShowing then.
    std::vector<std::pair<bool, bool>> stops;

    void contentButtonPushed(fnd::Object*) { ++contentPushes; }
    void reachabilityChanged(const fnd::Notification& n) override {
        ViewController::reachabilityChanged(n);
        ++reachabilityChanges;
    }
    // Called at the end of the fade-in as well as of the fade-out; alertViewShowing tells which
    // matters. While the alert is up nothing is done. Once it has been answered, the first end to
    // arrive removes it and acts, and clearing confirmedAlert keeps a second end from acting
    // again.
    void animationDidStopFinished(ui::Animation&, bool finished) override {
        stops.emplace_back(finished, alertViewShowing());
        if (alertViewShowing()) return;
        if (auto alert = overlayAlertView()) alert->removeFromSuperview();
        if (confirmedAlert()) {
            ++actions;
            setConfirmedAlert(false);
        }
    }

    // Looks through the screen's view first, then through the alert, which is outside that view
    // until it is shown. The exception makes a mistyped title fail the test by name.
    ui::Button& button(const char* title) {
        for (auto* root : {view().get(), overlayAlertView().get()})
            for (auto* found : buttonsIn(*root))
                if (found->currentTitle() == title) return *found;
        throw std::runtime_error(std::string("no button ") + title);
    }

private:
    // Goes depth first, the view itself before its subviews. The pointers are borrowed from the
    // view tree and last no longer than it does.
    static std::vector<ui::Button*> buttonsIn(ui::View& view) {
        std::vector<ui::Button*> out;
        if (auto* b = dynamic_cast<ui::Button*>(&view)) out.push_back(b);
        for (auto& sub : view.subviews())
            for (auto* b : buttonsIn(*sub)) out.push_back(b);
        return out;
    }
};

class BaseScreen : public ::testing::Test {
protected:
    kittest::BundleWithTestInterfaces bundle;
    kittest::KitPhone phone;
    std::shared_ptr<AlertScreen> screen = std::make_shared<AlertScreen>();
    audio::SoundRecorder sounds;

    // The short run after the screen becomes the root lets the window finish placing it before a
    // test looks at frames or taps.
    void SetUp() override { phone.window().setRootViewController(screen); phone.phone.runFor(0.1); }

    void tapButton(const char* title) { phone.phone.tap(screen->button(title)); }
    // File name and volume in the order played, so that comparing the whole list also catches a
    // sound too many or one missing.
    std::vector<std::pair<std::string, float>> heard() const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& play : sounds.heard()) out.emplace_back(play.fileName, play.volume);
        return out;
    }
    ui::View& alert() { return *screen->overlayAlertView(); }
    ui::View& backdrop() { return *screen->overlayBackground(); }
    // Asks where the alert hangs, not whether it can be seen: after an answer its alpha is 0 at
    // once, but it counts as shown until it is taken out of the view.
    bool alertShown() { return alert().superview() == screen->view().get(); }
};

// The order of the subviews is the order of drawing, back to front. The backdrop comes last, so
// that it covers both containers when it dims.
TEST_F(BaseScreen, LayersTheFilesContentUnderTheReplacementContainerAndTheBackdrop) {
    const auto& root = *screen->view();
    ASSERT_EQ(root.subviews().size(), 3u);
    EXPECT_EQ(root.subviews()[0], screen->mainViewContainer());
    EXPECT_EQ(root.subviews()[1], screen->replacementViewContainer());
    EXPECT_EQ(root.subviews()[2], screen->overlayBackground());
    EXPECT_EQ(root.backgroundColor(), gfx::Color::clear());

    const auto& content = screen->mainViewContainer()->subviews();
    ASSERT_EQ(content.size(), 2u);
    auto title = std::dynamic_pointer_cast<TQRegularLabel>(content[0]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->frame(), Rect(20, 20, 280, 30));
    EXPECT_EQ(title->font()->fontName(), "DINNextLTPro-Regular");
    EXPECT_EQ(content[1]->frame(), Rect(20, 380, 100, 40));

    EXPECT_FALSE(screen->mainViewContainer()->isHidden());
    EXPECT_TRUE(screen->replacementViewContainer()->isHidden());
    EXPECT_EQ(screen->replacementView(), nullptr);
    // The view's frame when it loaded (the file's), not its bounds; the window moves the
    // view below the status bar only later.
    EXPECT_EQ(backdrop().frame(), Rect(0, 0, 320, 460));
    EXPECT_EQ(root.frame(), Rect(0, 20, 320, 460));
    EXPECT_EQ(backdrop().backgroundColor(), gfx::Color::black());
    EXPECT_EQ(backdrop().alpha(), 0.0f);
    EXPECT_FALSE(screen->alertViewShowing());
    EXPECT_FALSE(screen->confirmedAlert());
}

// The model values stand at their end as soon as the call returns, so the movement can be seen in
// the presentation layer alone.
TEST_F(BaseScreen, ShowingDimsTheScreenAndFadesTheAlertInCentredAndRaised) {
    screen->showOverlayAlert();
    EXPECT_TRUE(screen->alertViewShowing());
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(screen->view()->subviews().back().get(), &alert());
    // Centred in 320 × 460, then 20 points up.
    EXPECT_EQ(alert().frame(), Rect(40, 140, 240, 140));
    EXPECT_EQ(alert().alpha(), 1.0f);
    EXPECT_EQ(backdrop().alpha(), 0.8f);
    ASSERT_NE(alert().layer()->animationForKey("fadeInAnimation"), nullptr);
    EXPECT_TRUE(screen->stops.empty());  // never from inside the call

    // Half of the fade-in's 0.25 s. The bounds leave the curve free but shut out both a jump to
    // the end and a fade that has not begun.
    phone.phone.runFor(0.125);
    auto midway = alert().layer()->presentation();
    EXPECT_GT(midway.opacity, 0.5f);  // eased out: past half at half time
    EXPECT_LT(midway.opacity, 1.0f);
    EXPECT_GT(midway.transform.a, 0.8f);
    EXPECT_LT(midway.transform.a, 1.0f);
    EXPECT_GT(backdrop().layer()->presentation().opacity, 0.0f);
    EXPECT_LT(backdrop().layer()->presentation().opacity, 0.8f);

    // Now 0.425 s after showing, past the end of the fade-in. The pair says that it finished with
    // the alert still up, so the alert stays.
    phone.phone.runFor(0.3);
    EXPECT_EQ(screen->stops, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(alertShown());
    EXPECT_FLOAT_EQ(backdrop().layer()->presentation().opacity, 0.8f);
    EXPECT_TRUE(heard().empty());
}

TEST_F(BaseScreen, AnswersAfterTheFadeInPlayTheirSoundAndActOnlyOnConfirmation) {
    struct Case {
        const char* button;
        std::pair<std::string, float> sound;
        int actions;
    } cases[] = {
        {"Nej", {"avbryt.caf", 0.1f}, 0},
        {"Ja", {"klar_ok.caf", 0.07f}, 1},
    };
    // Both answers go through the same screen, so the second pass also shows that an alert once
    // removed can be raised again. The counters are cleared first, or the first pass would be
    // counted in the second.
    for (const auto& c : cases) {
        screen->actions = 0;
        screen->stops.clear();
        sounds.clear();
        screen->showOverlayAlert();
        phone.phone.runFor(0.5);
        tapButton(c.button);
        EXPECT_FALSE(screen->alertViewShowing()) << c.button;
        EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{c.sound})) << c.button;
        // The model values drop to 0 inside the tap, while the alert stays in the view for its
        // fade-out to be seen.
        EXPECT_EQ(backdrop().alpha(), 0.0f);
        EXPECT_EQ(alert().alpha(), 0.0f);
        EXPECT_TRUE(alertShown()) << c.button;  // until the fade-out ends
        phone.phone.runFor(0.3);
        EXPECT_FALSE(alertShown()) << c.button;
        EXPECT_EQ(screen->actions, c.actions) << c.button;
        EXPECT_FALSE(screen->confirmedAlert());
        // The first pair is the fade-in's end with the alert up, the second the fade-out's end
        // after the answer.
        EXPECT_EQ(screen->stops, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}})) << c.button;
        phone.phone.runFor(0.5);
        EXPECT_EQ(backdrop().layer()->presentation().opacity, 0.0f);
    }
}

TEST_F(BaseScreen, AConfirmationDuringTheFadeInActsExactlyOnceWhenTheFadeInEnds) {
    screen->showOverlayAlert();
    phone.phone.runFor(0.1);
    // Answered 0.1 s into the fade-in, so that two animations run at once under different keys.
    // The fade-out does not replace the fade-in, and both ends will be delivered.
    screen->alertViewConfirmed(nullptr);
    EXPECT_TRUE(screen->stops.empty());  // nothing arrives inside the answer
    EXPECT_EQ(screen->actions, 0);
    ASSERT_NE(alert().layer()->animationForKey("fadeInAnimation"), nullptr);
    ASSERT_NE(alert().layer()->animationForKey("fadeOutAnimation"), nullptr);

    // 0.27 s after showing. The fade-in ends as finished, but finds the alert no longer showing:
    // that is enough to remove it and act, before the fade-out is through.
    phone.phone.runFor(0.17);  // the fade-in's end, 0.25 s after showing
    ASSERT_FALSE(screen->stops.empty());
    EXPECT_EQ(screen->stops.front(), (std::pair<bool, bool>{true, false}));
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(screen->actions, 1);

    phone.phone.runFor(1.0);
    // The fade-out's end still arrives, and finds nothing left to do.
    EXPECT_EQ(screen->stops, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
    EXPECT_EQ(screen->actions, 1);
    EXPECT_FALSE(screen->confirmedAlert());
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"klar_ok.caf", 0.07f}}));
}

TEST_F(BaseScreen, ShowingTwiceRaisesOnceAndRestartsTheFadeIn) {
    screen->showOverlayAlert();
    phone.phone.runFor(0.1);
    // What the eye sees of the backdrop at this moment; the second showing must go on from here
    // instead of starting again at 0.
    const float backdropNow = backdrop().layer()->presentation().opacity;
    phone.window().addSubview(std::make_shared<ui::View>(Rect(0, 0, 5, 5)));
    // Lies above the alert until the second showing brings the alert to the front again.
    screen->view()->addSubview(std::make_shared<ui::View>(Rect(0, 0, 5, 5)));
    screen->showOverlayAlert();
    EXPECT_EQ(alert().frame(), Rect(40, 140, 240, 140));  // 20 up from the centre, not 40
    EXPECT_EQ(screen->view()->subviews().back().get(), &alert());
    EXPECT_NEAR(backdrop().layer()->presentation().opacity, backdropNow, 0.02f);  // from where it stands

    phone.phone.runFor(0.01);
    // The replaced group hears finished = NO, while the alert is showing: nothing happens.
    EXPECT_EQ(screen->stops, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The second fade-in has run its course. Its end is the one that counts as finished, and
    // without an answer nothing is acted on.
    phone.phone.runFor(0.5);
    EXPECT_EQ(screen->stops, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(screen->actions, 0);
}

TEST_F(BaseScreen, TheDimmedBackdropTakesTheTouchesMeantForTheContent) {
    tapButton("Innehåll");
    EXPECT_EQ(screen->contentPushes, 1);
    const gfx::Rect button = host::Headless::screenFrame(screen->button("Innehåll"));
    const float x = button.x() + 3, y = button.y() + 3;
    // 0xA0 is 160, so the green is about 0.63 of full here, and a fifth of that, about 0.13, once
    // the backdrop is at 0.8. The tolerance of 0.03 is some 8 steps of 255.
    EXPECT_NEAR(phone.phone.pixel(x, y).greenComponent(), 0xA0 / 255.0f, 0.03f);

    screen->showOverlayAlert();
    phone.phone.runFor(0.5);
    ASSERT_EQ(backdrop().alpha(), 0.8f);
    // The tap goes to the button's place on the screen, where the backdrop now lies on top; the
    // count stays at 1.
    tapButton("Innehåll");
    EXPECT_EQ(screen->contentPushes, 1);
    // The picture shows it too: the content button's green under 80 % black.
    EXPECT_NEAR(phone.phone.pixel(x, y).greenComponent(), 0.2f * 0xA0 / 255.0f, 0.03f);

    tapButton("Nej");
    phone.phone.runFor(0.5);
    // At alpha 0 the backdrop lets touches through again, as it did before the first showing.
    ASSERT_EQ(backdrop().alpha(), 0.0f);
    tapButton("Innehåll");
    EXPECT_EQ(screen->contentPushes, 2);
}

// With no alert there is no fade whose end could be reported, so stops stays empty. The second
// abort has nothing left to hide but plays its sound again.
TEST_F(BaseScreen, ShowingWithoutAnAlertViewOnlyDimsAndAnswersStillSoundAndHide) {
    screen->setOverlayAlertView(nullptr);
    screen->showOverlayAlert();
    EXPECT_TRUE(screen->alertViewShowing());
    EXPECT_EQ(backdrop().alpha(), 0.8f);
    screen->alertViewAborted(nullptr);
    screen->alertViewAborted(nullptr);
    EXPECT_FALSE(screen->alertViewShowing());
    EXPECT_EQ(backdrop().alpha(), 0.0f);
    phone.phone.runFor(1.0);
    EXPECT_TRUE(screen->stops.empty());
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"avbryt.caf", 0.1f}, {"avbryt.caf", 0.1f}}));
}

TEST_F(BaseScreen, ShowingAGivenAlertViewReplacesTheFilesOne) {
    // The odd height puts the centred top on a half point: (460 - 51) / 2 is 204.5, which becomes
    // 205 and, raised by 20, 185.
    auto own = std::make_shared<ui::View>(Rect(0, 0, 100, 51));
    // Held here so that the old alert outlives its replacement and can still be asked for its
    // superview.
    auto fromFile = screen->overlayAlertView();
    screen->showOverlayAlertWithAlertView(own);
    EXPECT_EQ(screen->overlayAlertView(), own);
    EXPECT_EQ(fromFile->superview(), nullptr);
    EXPECT_EQ(own->frame(), Rect(110, 185, 100, 51));  // round(204.5) − 20
}

TEST_F(BaseScreen, BackPlaysItsSoundAndPopsButNotTheRoot) {
    auto root = std::make_shared<ViewController>();
    auto pushed = std::make_shared<ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(root);
    phone.window().setRootViewController(navigation);
    phone.phone.runFor(0.1);
    navigation->pushViewControllerAnimated(pushed, false);
    phone.phone.runFor(0.1);

    pushed->backButtonPushed(nullptr);
    phone.phone.runFor(0.5);
    EXPECT_EQ(navigation->topViewController(), root.get());
    // On the root the button still plays its sound, but there is nothing beneath to go back to, so
    // the stack keeps its one screen.
    root->backButtonPushed(nullptr);
    phone.phone.runFor(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(heard(), (std::vector<std::pair<std::string, float>>{{"back.wav.caf", 0.02f}, {"back.wav.caf", 0.02f}}));
}

TEST_F(BaseScreen, ListensForReachabilityChangesUntilItGoes) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.postNotification(services::kReachabilityChangedNotification, this);
    EXPECT_EQ(screen->reachabilityChanges, 1);
    // The window holds the screen too. It must let go first, or the reset below would not destroy
    // it; the observers are counted after that, so that the difference is the screen's own.
    phone.window().setRootViewController(nullptr);
    const size_t before = center.observerCount();
    screen.reset();
    EXPECT_EQ(center.observerCount(), before - 5);
    // If a registration had outlived the screen, this post would call into a destroyed object.
    center.postNotification(services::kReachabilityChangedNotification, this);
}

// ---- Replacement views and loading items

class Replacement : public BaseScreen {
protected:
    std::shared_ptr<LoadingItem> inScreen(const char* text) { return LoadingItem::itemWithText(text); }
    // Three things must agree: the loading view is the replacement, the content is hidden and the
    // container that holds the replacement is not. A swap done by halves satisfies neither this
    // nor showsContent.
    bool showsLoading() {
        return screen->replacementView() == screen->loadingView() && screen->mainViewContainer()->isHidden() &&
               !screen->replacementViewContainer()->isHidden();
    }
    bool showsContent() {
        return !screen->replacementView() && !screen->mainViewContainer()->isHidden() &&
               screen->replacementViewContainer()->isHidden();
    }
};

// Adding a newer item leaves the text alone. Removing the older one moves on to the newer without
// the content showing in between, and removing the last takes the loading view out of its
// container.
TEST_F(Replacement, TheLoadingViewShowsTheOldestInScreenItemUntilNoneIsLeft) {
    auto older = inScreen("Laddar äldre"), newer = inScreen("Laddar nyare");
    screen->addLoadingItem(older);
    EXPECT_TRUE(showsLoading());
    EXPECT_EQ(screen->loadingView()->superview(), screen->replacementViewContainer().get());
    EXPECT_EQ(screen->loadingView()->frame(), screen->replacementViewContainer()->bounds());
    EXPECT_EQ(screen->loadingView()->label()->text(), "Laddar äldre");
    screen->addLoadingItem(newer);
    EXPECT_EQ(screen->loadingView()->label()->text(), "Laddar äldre");
    screen->removeLoadingItem(older);
    EXPECT_EQ(screen->loadingView()->label()->text(), "Laddar nyare");
    EXPECT_TRUE(showsLoading());
    screen->removeLoadingItem(newer);
    EXPECT_TRUE(showsContent());
    EXPECT_EQ(screen->loadingView()->superview(), nullptr);
}

TEST_F(Replacement, ItemsOfOtherStylesAndMissingItems) {
    WindowOverlay::setWindow(phone.delegate->window);
    auto wide = LoadingItem::itemWithTextStyle("Fönster", LoadingItem::WindowWide);
    auto odd = LoadingItem::itemWithTextStyle("Udda", 2);

    // A window-wide item goes to the overlay; an in-screen item behind it is only listed.
    screen->addLoadingItem(wide);
    // The wide item is the oldest in the list, and the in-screen one added next does not bring up
    // the loading view by itself.
    EXPECT_EQ(WindowOverlay::singleton().activeItem(), wide);
    screen->addLoadingItem(inScreen("Bakom"));
    EXPECT_TRUE(showsContent());
    // An item of another style is kept and shows nothing; no item only refreshes.
    screen->addLoadingItem(odd);
    // Removing nothing looks through the list again and now finds "Bakom", the oldest in-screen
    // item. All three items stay listed.
    screen->removeLoadingItem(nullptr);
    EXPECT_TRUE(showsLoading());
    EXPECT_EQ(screen->loadingView()->label()->text(), "Bakom");
    EXPECT_EQ(screen->loadingItems().size(), 3u);

    // A window-wide item that another screen registered still leaves the overlay.
    auto other = std::make_shared<ViewController>();
    // The other screen never listed this item. The overlay drops it all the same, while the first
    // screen's list still has its three.
    other->removeLoadingItem(wide);
    EXPECT_EQ(WindowOverlay::singleton().activeItem(), nullptr);
    EXPECT_EQ(screen->loadingItems().size(), 3u);
}

TEST_F(Replacement, PendingItemsOutliveAnUnloadAndLeaveTheOverlayWithTheScreen) {
    WindowOverlay::setWindow(phone.delegate->window);
    auto plain = std::make_shared<ViewController>();
    auto item = inScreen("Laddar");
    auto wide = LoadingItem::itemWithTextStyle("Fönster", LoadingItem::WindowWide);
    // Asks for the view so that it is loaded; the memory warning below then has something to
    // unload.
    plain->view();
    plain->addLoadingItem(item);
    plain->addLoadingItem(wide);
    plain->simulateMemoryWarning();
    EXPECT_FALSE(plain->isViewLoaded());
    EXPECT_EQ(plain->loadingView(), nullptr);
    EXPECT_EQ(plain->mainViewContainer(), nullptr);
    // The view is built anew from the items still listed: the loading view is back with its text
    // though no item was added again.
    plain->view();
    EXPECT_EQ(plain->replacementView(), plain->loadingView());
    EXPECT_EQ(plain->loadingView()->label()->text(), "Laddar");

    EXPECT_EQ(WindowOverlay::singleton().activeItem(), wide);
    // The test still holds the wide item itself, so it is the end of the screen that takes it off
    // the overlay.
    plain.reset();
    EXPECT_EQ(WindowOverlay::singleton().activeItem(), nullptr);
}

TEST(ReplacementViews, LoadingViewPlacesSpinnerAndTextLeftOfAndAboveTheMiddle) {
    auto loading = std::make_shared<LoadingView>(Rect(0, 0, 320, 460));
    // Frames are set during layout, so it is forced before they are read; no window is there to do
    // it.
    loading->layoutIfNeeded();
    EXPECT_EQ(loading->label()->text(), "Laddar...");
    EXPECT_TRUE(loading->activityView()->isAnimating());
    EXPECT_EQ(loading->activityView()->frame(), Rect(0, 0, 20, 20));
    const auto& label = *loading->label();
    // The spinner's 20 points and a gap of 10.
    EXPECT_EQ(label.frame().origin, (gfx::Point{30, 0}));
    const auto& container = *loading->containerView();
    // The container is as wide as the label alone, though its contents reach 30 points further.
    // With a label of 70 the span is 100, its middle is at 157, and the container starts at 107.
    EXPECT_EQ(width(container), width(label));
    EXPECT_EQ(height(container), std::max(20.0f, height(label)));
    // Spinner, gap and label span the label's width + 30; their middle is 3 points left
    // of the view's, the container's middle 10 points above it (within the rounding).
    const float spanMiddle = left(container) + (width(label) + 30) / 2;
    EXPECT_NEAR(spanMiddle, 160 - 3, 0.5f);
    EXPECT_NEAR(top(container) + height(container) / 2, 230 - 10, 0.5f);
    EXPECT_EQ(loading->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(label.textColor(), gfx::Color::white(0.4f, 1.0f));
    EXPECT_EQ(label.shadowColor(), gfx::Color::white(0.95f, 1.0f));
    EXPECT_EQ(label.shadowOffset(), (gfx::Size{0, 1}));
    EXPECT_EQ(loading->subviews().front()->frame(), Rect(0, 0, 320, 480));  // the grain, at its size
}

// The container has no size and marks a point, so the label is centred by a negative origin: a
// width of 201 gives -100.5, which std::round takes away from zero to -101.
TEST(ReplacementViews, NetworkErrorViewCentresItsMessageInTheZeroSizedContainer) {
    auto error = std::make_shared<NetworkErrorView>(Rect(0, 0, 320, 460));
    error->layoutIfNeeded();
    const auto& label = *error->label();
    EXPECT_EQ(label.text(),
              "Kunde inte ansluta till servern.\n\nKontrollera din internetanslutning\noch försök igen.");
    // Two lines of advice, the first sentence and the blank line between them make four.
    EXPECT_EQ(label.numberOfLines(), 4);
    EXPECT_EQ(label.textAlignment(), gfx::TextAlignment::Center);
    EXPECT_EQ(size(*error->containerView()), (gfx::Size{0, 0}));
    EXPECT_EQ(label.frame().origin, (gfx::Point{std::round(-width(label) / 2), std::round(-height(label) / 2)}));
    // More than three line heights, so the fourth line has not been cut off.
    EXPECT_GT(height(label), 3 * label.font()->lineHeight());
    EXPECT_FALSE(error->backgroundColor().has_value());
}

}  // namespace
